#pragma once

// Builds the capture size box with a resolution per axis under a stand-in main window and drives
// it as a user would, through the toolkit's user entry points. The caller's variables start
// with marker values so that any write shows, and a spy hears every notification the controls
// send, so a test can tell a handler's silent writes from the user's own action.

#include "KOVCommand.h"
#include "KOVDlgCheckButton.h"
#include "KOVDlgCombo.h"
#include "KOVDlgDialog.h"
#include "KOVDlgEditor.h"
#include "KOVDlgSlider.h"
#include "KOVMMediaCaptureSizeTabAreaSelectionDialog.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

struct TabAreaArgs {
    int iXPixel = 1000;
    int iYPixel = 500;
    float iDefaultDpi = 72.0f;
    float ioXDpi = 100.0f;
    float ioYDpi = 0.0f;
    int iMaxPixel = 4096;
    std::optional<int> ioPercent = 100; // nullopt: the dialog gets a null address
};

// One user action.
struct TabAreaAction {
    enum Kind { Type, Drag, Select, Check, PressOK, PressCancel, Close } kind;
    std::string control;
    std::string text; // Type
    float value = 0;  // Drag; the line for Select; 1 or 0 for Check

    static TabAreaAction TypeInto(const std::string& c, const std::string& t) { return {Type, c, t, 0}; }
    static TabAreaAction DragTo(const std::string& c, float v) { return {Drag, c, "", v}; }
    static TabAreaAction Choose(const std::string& c, int line) { return {Select, c, "", float(line)}; }
    static TabAreaAction Tick(bool on) { return {Check, "Save As Default", "", on ? 1.0f : 0.0f}; }
    static TabAreaAction OK() { return {PressOK, "", "", 0}; }
    static TabAreaAction Cancel() { return {PressCancel, "", "", 0}; }
    static TabAreaAction CloseWindow() { return {Close, "", "", 0}; }

    bool Ends() const { return kind == PressOK || kind == PressCancel || kind == Close; }
};

// Subscribed after the dialog, so for one notification it hears of it once the dialog's own
// handler (and whatever that handler set off) has run.
class TabAreaSpy : public KOVCommand {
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
        AddAnalyseNotificationCB(iControl, iNotification, &TabAreaSpy::cb_heard, iControl);
    }
    void cb_heard(KOVCommand*, KOVNotification*, void* iData) {
        heard.push_back(static_cast<KOVDialog*>(iData)->GetName().str());
    }
};

class TabAreaHarness {
public:
    static constexpr int kUnwrittenInt = INT_MIN;

    explicit TabAreaHarness(const TabAreaArgs& iArgs) : _mainWindow(nullptr, "host", 0) {
        ioXDpi = iArgs.ioXDpi;
        ioYDpi = iArgs.ioYDpi;
        hasPercent = iArgs.ioPercent.has_value();
        percent = iArgs.ioPercent.value_or(kUnwrittenInt);
        dialog = new KOVMMediaCaptureSizeTabAreaSelectionDialog(&_mainWindow, iArgs.iXPixel, iArgs.iYPixel, 0, 0,
                                                                iArgs.iDefaultDpi, &oXPixel, &oYPixel, &ioXDpi,
                                                                &ioYDpi, iArgs.iMaxPixel,
                                                                hasPercent ? &percent : nullptr);
        _spy.Watch(dialog);
    }

    bool IsDestroyed() const { return _mainWindow.GetChildren().empty(); }

    template <class Control>
    Control* Find(const std::string& iName) const {
        auto* control = dynamic_cast<Control*>(dialog->FindChild(iName));
        EXPECT_NE(control, nullptr) << "no control " << iName;
        return control;
    }
    KOVDlgEditor* Editor(const std::string& n) const { return Find<KOVDlgEditor>(n); }
    KOVDlgSlider* Slider(const std::string& n) const { return Find<KOVDlgSlider>(n); }
    KOVDlgCombo* Combo(const std::string& n) const { return Find<KOVDlgCombo>(n); }
    KOVDlgCheckButton* SaveBox() const { return Find<KOVDlgCheckButton>("Save As Default"); }

    // Runs one action; Heard() then holds the notifications it caused.
    void Act(const TabAreaAction& iAction) {
        _spy.heard.clear();
        switch (iAction.kind) {
        case TabAreaAction::Type:
            EXPECT_TRUE(Editor(iAction.control)->UserTypeText(iAction.text)) << iAction.text;
            break;
        case TabAreaAction::Drag:
            Slider(iAction.control)->UserDragSlider(iAction.value);
            break;
        case TabAreaAction::Select:
            EXPECT_TRUE(Combo(iAction.control)->UserSelectLine(static_cast<int>(iAction.value)));
            break;
        case TabAreaAction::Check:
            SaveBox()->UserSetState(iAction.value != 0);
            break;
        case TabAreaAction::PressOK:
            EXPECT_TRUE(dialog->UserPressOK());
            break;
        case TabAreaAction::PressCancel:
            EXPECT_TRUE(dialog->UserPressCancel());
            break;
        case TabAreaAction::Close:
            dialog->UserPressClose();
            break;
        }
    }
    void Play(const std::vector<TabAreaAction>& iActions) {
        for (const TabAreaAction& action : iActions)
            Act(action);
    }

    const std::vector<std::string>& Heard() const { return _spy.heard; }

    int oXPixel = kUnwrittenInt;
    int oYPixel = kUnwrittenInt;
    float ioXDpi = 0;
    float ioYDpi = 0;
    int percent = kUnwrittenInt;
    bool hasPercent = false;
    KOVMMediaCaptureSizeTabAreaSelectionDialog* dialog = nullptr; // dangles once destroyed

private:
    TabAreaSpy _spy; // outlives the dialog's controls: declared before the window
    KOVDialog _mainWindow;
};
