#pragma once

// Drives a dialog box as a user would, through the toolkit's user entry points, and watches it:
// the notifications its controls send (a spy subscribed after the box, so it hears of one once
// the box's own handler and all it set off have run) and the order of every control change.

#include "KOVCommand.h"
#include "KOVDlgCheckButton.h"
#include "KOVDlgCombo.h"
#include "KOVDlgDialog.h"
#include "KOVDlgEditor.h"
#include "KOVDlgSlider.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// What a control is expected to show after a step.
struct ControlCheck {
    std::string control;
    std::string field; // "value" (editor, slider), "min", "max" (slider), "select" (combo), "state" (box)
    double expected;
};

// Whether the control `c` names, under `root`, holds the expected value.
inline void ExpectControlHolds(KOVDialog& root, const ControlCheck& c) {
    SCOPED_TRACE(c.control + "." + c.field);
    KOVDialog* control = root.FindChild(c.control);
    ASSERT_NE(control, nullptr);
    if (auto* editor = dynamic_cast<KOVDlgEditor*>(control)) {
        ASSERT_EQ(c.field, "value");
        if (editor->IsDecimal())
            EXPECT_FLOAT_EQ(editor->GetFloatValue(), static_cast<float>(c.expected));
        else
            EXPECT_EQ(editor->GetIntegerValue(), static_cast<int>(c.expected));
    } else if (auto* slider = dynamic_cast<KOVDlgSlider*>(control)) {
        const float actual = c.field == "min"   ? slider->GetMinimum()
                             : c.field == "max" ? slider->GetMaximum()
                                                : slider->GetCurrentValue();
        EXPECT_FLOAT_EQ(actual, static_cast<float>(c.expected));
    } else if (auto* combo = dynamic_cast<KOVDlgCombo*>(control)) {
        EXPECT_EQ(combo->GetSelect(), static_cast<int>(c.expected));
    } else if (auto* box = dynamic_cast<KOVDlgCheckButton*>(control)) {
        EXPECT_EQ(box->GetState(), static_cast<int>(c.expected));
    } else {
        ADD_FAILURE() << "not a control with a value";
    }
}

// One user action of a session.
struct UserAction {
    enum Kind { Type, Drag, Select, Check, PressOK, PressCancel, Close } kind;
    std::string control;
    std::string text; // Type
    float value = 0;  // Drag; the line for Select; 1 or 0 for Check

    static UserAction TypeInto(const std::string& c, const std::string& t) { return {Type, c, t, 0}; }
    static UserAction DragTo(const std::string& c, float v) { return {Drag, c, "", v}; }
    static UserAction Choose(const std::string& c, int line) { return {Select, c, "", float(line)}; }
    static UserAction Tick(bool on) { return {Check, "Save As Default", "", on ? 1.0f : 0.0f}; }
    static UserAction OK() { return {PressOK, "", "", 0}; }
    static UserAction Cancel() { return {PressCancel, "", "", 0}; }
    static UserAction CloseWindow() { return {Close, "", "", 0}; }

    bool Ends() const { return kind == PressOK || kind == PressCancel || kind == Close; }
};

class NotificationSpy : public KOVCommand {
public:
    void Watch(KOVDialog* iNode) {
        for (KOVDialog* child : iNode->GetChildren()) {
            if (auto* e = dynamic_cast<KOVDlgEditor*>(child))
                Listen(e, e->GetEditModifyNotification());
            else if (auto* s = dynamic_cast<KOVDlgSlider*>(child))
                Listen(s, s->GetSliderDragNotification());
            else if (auto* c = dynamic_cast<KOVDlgCombo*>(child))
                Listen(c, c->GetComboSelectNotification());
            else if (auto* b = dynamic_cast<KOVDlgCheckButton*>(child))
                Listen(b, b->GetChkBModifyNotification());
            Watch(child);
        }
    }
    std::vector<std::string> heard;

private:
    void Listen(KOVDialog* iControl, KOVNotification* iNotification) {
        AddAnalyseNotificationCB(iControl, iNotification, &NotificationSpy::cb_heard, iControl);
    }
    void cb_heard(KOVCommand*, KOVNotification*, void* iData) {
        heard.push_back(static_cast<KOVDialog*>(iData)->GetName().str());
    }
};

// What an action changed, "control.what" in order, as DialogUserSession::changes records it.
using Changes = std::vector<std::string>;

// The changes of several steps, one after the other.
inline Changes Concat(std::initializer_list<Changes> iParts) {
    Changes all;
    for (const Changes& part : iParts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The editor a slider types into, in any of the capture size boxes.
inline std::string EditorOfSlider(const std::string& iSlider) {
    static const std::pair<const char*, const char*> editors[] = {
        {"XpixelSlider", "XpixelEdt"}, {"YpixelSlider", "YpixelEdt"}, {"percentSlider", "percentEdt"},
        {"widthSlider", "WidthEdt"},   {"heightSlider", "HeightEdt"}, {"dpiSlider", "DpiEdt"},
        {"XdpiSlider", "XDpiEdt"},     {"YdpiSlider", "YDpiEdt"}};
    for (const auto& [slider, editor] : editors)
        if (iSlider == slider)
            return editor;
    return {};
}

// The stand-in main window a box is built under, the spy and the user's hands. A harness
// builds its box under MainWindow() and hands it to Drive().
class DialogUserSession {
public:
    static constexpr int kUnwrittenInt = INT_MIN;

    DialogUserSession() : _mainWindow(nullptr, "host", 0) {
        _mainWindow.SetChangeListener(
            [this](KOVDialog* c, const char* what) { changes.push_back(c->GetName().str() + "." + what); });
    }

    bool IsDestroyed() const { return _mainWindow.GetChildren().empty(); }

    template <class Control> Control* Find(const std::string& iName) const {
        auto* control = dynamic_cast<Control*>(_driven->FindChild(iName));
        EXPECT_NE(control, nullptr) << "no control " << iName;
        return control;
    }
    KOVDlgEditor* Editor(const std::string& n) const { return Find<KOVDlgEditor>(n); }
    KOVDlgSlider* Slider(const std::string& n) const { return Find<KOVDlgSlider>(n); }
    KOVDlgCombo* Combo(const std::string& n) const { return Find<KOVDlgCombo>(n); }
    KOVDlgCheckButton* SaveBox() const { return Find<KOVDlgCheckButton>("Save As Default"); }

    // Runs one action; the notifications and changes it caused replace the previous ones.
    void Act(const UserAction& iAction) {
        changes.clear();
        _spy.heard.clear();
        switch (iAction.kind) {
        case UserAction::Type:
            EXPECT_TRUE(Editor(iAction.control)->UserTypeText(iAction.text)) << iAction.text;
            break;
        case UserAction::Drag:
            Slider(iAction.control)->UserDragSlider(iAction.value);
            break;
        case UserAction::Select:
            EXPECT_TRUE(Combo(iAction.control)->UserSelectLine(static_cast<int>(iAction.value)));
            break;
        case UserAction::Check:
            SaveBox()->UserSetState(iAction.value != 0);
            break;
        case UserAction::PressOK:
            EXPECT_TRUE(_driven->UserPressOK());
            break;
        case UserAction::PressCancel:
            EXPECT_TRUE(_driven->UserPressCancel());
            break;
        case UserAction::Close:
            _driven->UserPressClose();
            break;
        }
    }
    void Play(const std::vector<UserAction>& iActions) {
        for (const UserAction& action : iActions)
            Act(action);
    }

    const std::vector<std::string>& Heard() const { return _spy.heard; }

    // Plays a session's actions and holds the box to two promises after each: its handlers
    // write silently (only the control the user touched notifies, and the editor a slider types
    // into), and until OK, Cancel or the close the caller's variables stay as they were
    // (iExpectUntouched checks them). The controls are checked just before the closing action,
    // or at the end when none closes. Gives whether the box was closed.
    template <class ExpectUntouched>
    bool PlayChecked(const std::vector<UserAction>& iActions, const std::vector<ControlCheck>& iControls,
                     ExpectUntouched iExpectUntouched) {
        bool closed = false;
        for (size_t i = 0; i < iActions.size(); ++i) {
            const UserAction& a = iActions[i];
            SCOPED_TRACE("action " + std::to_string(i) + " on " + a.control);
            if (closed) {
                ADD_FAILURE() << "no action can follow the closing one";
                return closed;
            }
            closed = a.Ends();
            if (closed)
                for (const ControlCheck& check : iControls)
                    ExpectControl(check);
            Act(a);
            std::vector<std::string> expectedHeard;
            if (a.kind == UserAction::Drag)
                expectedHeard = {EditorOfSlider(a.control), a.control};
            else if (!closed)
                expectedHeard = {a.control};
            EXPECT_EQ(Heard(), expectedHeard);
            EXPECT_EQ(IsDestroyed(), closed);
            if (!closed)
                iExpectUntouched();
        }
        if (!closed)
            for (const ControlCheck& check : iControls)
                ExpectControl(check);
        return closed;
    }

    void ExpectControl(const ControlCheck& c) const { ExpectControlHolds(*_driven, c); }

    std::vector<std::string> changes; // "control.what", in order

protected:
    KOVDialog* MainWindow() { return &_mainWindow; }
    // Watches the box just built; what its construction changed is not counted.
    void Drive(KOVDlgDialog* iDialog) {
        _driven = iDialog;
        _spy.Watch(iDialog);
        changes.clear();
    }

private:
    KOVDlgDialog* _driven = nullptr; // dangles once destroyed
    NotificationSpy _spy;            // outlives the box's controls: declared before the window
    KOVDialog _mainWindow;
};
