/*
 * Builds one dialog under a main window, applies scripted actions to it and reports its state as
 * JSON. Apply parses a line and passes it to ApplyAction, which checks the keys, finds the target
 * control and calls the toolkit's matching User method. State walks the control tree and adds the
 * variables whose addresses the dialog was given. An action can close the dialog, after which
 * _dialog must not be used, so the code that reaches through it asks IsDestroyed first.
 */
#include "KOVDialogToolSession.h"

#include "KOVDialogToolArgs.h"
#include "KOVDialogToolCommand.h"
#include "KOVDialogToolError.h"
#include "KOVDialogToolJson.h"
#include "KOVDialogToolJsonText.h"

#include "KOVDlgCheckButton.h"
#include "KOVDlgCombo.h"
#include "KOVDlgDialog.h"
#include "KOVDlgEditor.h"
#include "KOVDlgSlider.h"

#include <cmath>

namespace {

std::string LinePrefix(int iLineNumber) {
    return "script line " + std::to_string(iLineNumber) + ": ";
}

[[noreturn]] void Fail(int iLineNumber, const std::string& iMessage) {
    throw KOVDialogToolError(LinePrefix(iLineNumber) + iMessage);
}

// Tries the control types in turn and fills the members of the first that fits. For a control of
// another type it returns an empty object and clears oReported, which tells the caller to leave it
// out.
nlohmann::ordered_json ControlState(KOVDialog* iControl, bool& oReported) {
    oReported = true;
    nlohmann::ordered_json state = nlohmann::ordered_json::object();
    if (auto* editor = dynamic_cast<KOVDlgEditor*>(iControl)) {
        // The JSON number follows the editor's kind: a decimal one goes through the nine-digit
        // float conversion, the other reports an integer.
        if (editor->IsDecimal())
            state["value"] = KOVDialogToolFloat(editor->GetFloatValue());
        else
            state["value"] = editor->GetIntegerValue();
        state["text"] = editor->GetText();
    } else if (auto* slider = dynamic_cast<KOVDlgSlider*>(iControl)) {
        state["min"] = KOVDialogToolFloat(slider->GetMinimum());
        state["max"] = KOVDialogToolFloat(slider->GetMaximum());
        state["value"] = KOVDialogToolFloat(slider->GetCurrentValue());
    } else if (auto* combo = dynamic_cast<KOVDlgCombo*>(iControl)) {
        state["select"] = combo->GetSelect();
    } else if (auto* check = dynamic_cast<KOVDlgCheckButton*>(iControl)) {
        state["state"] = check->GetState();
    } else {
        oReported = false; // frames and labels hold no value
    }
    return state;
}

// Walks the tree depth first into one flat object. A control that reports nothing is still
// descended into, since its children may hold values. Names are the keys, so a later control with
// the same name replaces the state of an earlier one.
void CollectControls(const KOVDialog* iNode, nlohmann::ordered_json& ioControls) {
    for (KOVDialog* child : iNode->GetChildren()) {
        bool reported = false;
        nlohmann::ordered_json state = ControlState(child, reported);
        if (reported)
            ioControls[child->GetName().str()] = std::move(state);
        CollectControls(child, ioControls);
    }
}

// The one string member iKey of iAction, else a failure naming the line.
std::string StringMember(const nlohmann::json& iAction, const char* iKey, int iLineNumber) {
    if (!iAction.contains(iKey) || !iAction[iKey].is_string())
        Fail(iLineNumber, std::string("\"") + iKey + "\" must be a string in " + KOVDialogToolQuote(iAction));
    return iAction[iKey].get<std::string>();
}

double NumberMember(const nlohmann::json& iAction, const char* iKey, int iLineNumber) {
    if (!iAction.contains(iKey) || !iAction[iKey].is_number())
        Fail(iLineNumber, std::string("\"") + iKey + "\" must be a number in " + KOVDialogToolQuote(iAction));
    return iAction[iKey].get<double>();
}

int IntegerMember(const nlohmann::json& iAction, const char* iKey, int iLineNumber) {
    const double value = NumberMember(iAction, iKey, iLineNumber);
    // The range is tested on the double because casting one that does not fit into int is
    // undefined. So 3 and 3.0 both give 3, while 2.5 and 2147483648 are refused.
    if (value != std::floor(value) || value < -2147483648.0 || value > 2147483647.0)
        Fail(iLineNumber,
             std::string("\"") + iKey + "\" must be an integer in " + KOVDialogToolQuote(iAction));
    return static_cast<int>(value);
}

// Refuses keys other than the two given, so a misspelt one is reported instead of ignored. A null
// iValueKey means the action takes no second key. A missing value key is not noticed here but by
// the member readers.
void ExpectKeys(const nlohmann::json& iAction, const char* iActionKey, const char* iValueKey,
                int iLineNumber) {
    for (const auto& item : iAction.items())
        if (item.key() != iActionKey && (!iValueKey || item.key() != iValueKey))
            Fail(iLineNumber, "unexpected key \"" + KOVDialogToolQuote(item.key()) + "\" in " +
                                  KOVDialogToolQuote(iAction));
}

} // namespace

KOVDialogToolSession::KOVDialogToolSession(const KOVDialogToolCommand& iCommand,
                                           const KOVDialogToolArgs& iArgs)
    : _mainWindow(std::make_unique<KOVDialog>(nullptr, "kovdialog", 0)) {
    // Runs in the body, when _variables and _mainWindow are already constructed, because the
    // builder needs both. If it throws, those members are destroyed again.
    _dialog = iCommand.build(iArgs, _mainWindow.get(), _variables);
}

// Deleting the main window deletes a dialog still open, which then writes nothing.
KOVDialogToolSession::~KOVDialogToolSession() = default;

// The dialog is the main window's child, so an empty child list means it is gone. _dialog itself
// is not reset and cannot be tested for this.
bool KOVDialogToolSession::IsDestroyed() const {
    return _mainWindow->GetChildren().empty();
}

nlohmann::ordered_json KOVDialogToolSession::State() const {
    nlohmann::ordered_json state = nlohmann::ordered_json::object();
    state["step"] = _step;
    const bool destroyed = IsDestroyed();
    // A closed dialog has no controls to walk, so the "controls" member is left out altogether;
    // the outputs outlive it and are still reported.
    if (!destroyed) {
        nlohmann::ordered_json controls = nlohmann::ordered_json::object();
        CollectControls(_dialog, controls);
        state["controls"] = std::move(controls);
    }
    state["outputs"] = _variables.ToJson();
    // Only a dialog with saved defaults that has closed says what became of them.
    if (nlohmann::ordered_json defaults = _variables.DefaultsJson(); !defaults.is_null())
        state["defaults"] = std::move(defaults);
    state["destroyed"] = destroyed;
    return state;
}

// Looks up a control by name and requires it to be of the type Control. A name that does not exist
// and a control of another type fail alike, since dynamic_cast gives null for both; iKind only
// words the message.
template <class Control>
Control* KOVDialogToolSession::FindControl(const nlohmann::json& iName, const char* iKind,
                                           int iLineNumber) const {
    if (!iName.is_string())
        Fail(iLineNumber,
             std::string("the ") + iKind + " must be named by a string, got " + KOVDialogToolQuote(iName));
    const std::string name = iName.get<std::string>();
    // Must come before FindChild, which would otherwise be called on a deleted dialog.
    if (IsDestroyed())
        Fail(iLineNumber,
             "unknown control \"" + KOVDialogToolQuote(name) + "\": the dialog is already closed");
    auto* control = dynamic_cast<Control*>(_dialog->FindChild(name));
    if (!control)
        Fail(iLineNumber,
             "unknown control \"" + KOVDialogToolQuote(name) + "\" (no " + iKind + " of that name)");
    return control;
}

void KOVDialogToolSession::Apply(const std::string& iLine, int iLineNumber) {
    const nlohmann::json action = KOVDialogToolParse(iLine, LinePrefix(iLineNumber) + "bad JSON:");
    if (!action.is_object())
        Fail(iLineNumber, "an action must be a JSON object, got " + KOVDialogToolQuote(action));
    ApplyAction(action, iLineNumber);
    // Reached only when nothing threw, so a refused line does not count as a step.
    ++_step;
}

// The first key found in the order type, drag, select, check, press decides the action. An object
// with both "type" and "drag" is therefore taken as "type", and ExpectKeys then refuses "drag".
// The contains test also has to precede each iAction[...], because reading a missing key of a
// const object is undefined.
void KOVDialogToolSession::ApplyAction(const nlohmann::json& iAction, int iLineNumber) {
    if (iAction.contains("type")) {
        ExpectKeys(iAction, "type", "text", iLineNumber);
        auto* editor = FindControl<KOVDlgEditor>(iAction["type"], "editor", iLineNumber);
        // Refused text (not a number of the editor's kind) leaves the editor as it was.
        editor->UserTypeText(StringMember(iAction, "text", iLineNumber));
    } else if (iAction.contains("drag")) {
        ExpectKeys(iAction, "drag", "value", iLineNumber);
        auto* slider = FindControl<KOVDlgSlider>(iAction["drag"], "slider", iLineNumber);
        slider->UserDragSlider(static_cast<float>(NumberMember(iAction, "value", iLineNumber)));
    } else if (iAction.contains("select")) {
        ExpectKeys(iAction, "select", "line", iLineNumber);
        auto* combo = FindControl<KOVDlgCombo>(iAction["select"], "combo", iLineNumber);
        // The control is looked up before the value is read, so when both are wrong the message is
        // about the control.
        const int line = IntegerMember(iAction, "line", iLineNumber);
        if (!combo->UserSelectLine(line))
            Fail(iLineNumber, "\"" + combo->GetName().str() + "\" has no line " + std::to_string(line) +
                                  " (it has " + std::to_string(combo->GetLineCount()) + ")");
    } else if (iAction.contains("check")) {
        ExpectKeys(iAction, "check", "state", iLineNumber);
        auto* check = FindControl<KOVDlgCheckButton>(iAction["check"], "check button", iLineNumber);
        const int state = IntegerMember(iAction, "state", iLineNumber);
        if (state != 0 && state != 1 && state != KOVDlgCheckButton::Checked)
            Fail(iLineNumber, "\"state\" must be 0 or 1 (or 262144), got " + std::to_string(state));
        // Both accepted nonzero values, 1 and KOVDlgCheckButton::Checked, tick the button; 0
        // clears it.
        check->UserSetState(state != 0);
    } else if (iAction.contains("press")) {
        ExpectKeys(iAction, "press", nullptr, iLineNumber);
        const std::string button = StringMember(iAction, "press", iLineNumber);
        if (button != "OK" && button != "Cancel" && button != "Close")
            Fail(iLineNumber,
                 "unknown action: press \"" + KOVDialogToolQuote(button) + "\" (OK, Cancel or Close)");
        // A press does not go through FindControl, so it needs its own test before _dialog is
        // used.
        if (IsDestroyed())
            Fail(iLineNumber,
                 "cannot press \"" + KOVDialogToolQuote(button) + "\": the dialog is already closed");
        if (button == "OK")
            _dialog->UserPressOK();
        else if (button == "Cancel")
            _dialog->UserPressCancel();
        else
            _dialog->UserPressClose();
    } else {
        Fail(iLineNumber,
             "unknown action " + KOVDialogToolQuote(iAction) + " (type, drag, select, check or press)");
    }
}
