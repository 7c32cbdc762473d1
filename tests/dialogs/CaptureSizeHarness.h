#pragma once

// Drives a capture size dialog as a user would, through the toolkit's user entry points, and
// watches it: the notifications its controls send, the order of every control change, and the
// caller's variables, which start with marker values so that any write shows.

#include "KOVCommand.h"
#include "KOVDlgCombo.h"
#include "KOVDlgDialog.h"
#include "KOVDlgEditor.h"
#include "KOVDlgSlider.h"
#include "KOVNotificationDispatch.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct CaptureSizeArgs {
    int iXPixel = 1000;
    int iYPixel = 500;
    float iDpi = 100.0f;
    int iMaxPixel = 4000;
    std::optional<int> ioPercent; // absent: the dialog gets a null address
};

// One user action of a session.
struct UserAction {
    enum Kind { Type, Drag, Select, PressOK, PressCancel, Close } kind;
    std::string control;
    std::string text; // Type
    float value = 0;  // Drag; Select uses it as the line

    static UserAction TypeInto(const std::string& c, const std::string& t) { return {Type, c, t, 0}; }
    static UserAction DragTo(const std::string& c, float v) { return {Drag, c, "", v}; }
    static UserAction Choose(const std::string& c, int line) { return {Select, c, "", float(line)}; }
    static UserAction OK() { return {PressOK, "", "", 0}; }
    static UserAction Cancel() { return {PressCancel, "", "", 0}; }
    static UserAction CloseWindow() { return {Close, "", "", 0}; }
};

// Subscribes after the dialog, so for one notification it hears of it once the dialog's own
// handler (and everything that handler set off) has run.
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

template <class Dialog> class CaptureSizeHarness {
public:
    static constexpr int kUnwrittenInt = INT_MIN;

    explicit CaptureSizeHarness(const CaptureSizeArgs& iArgs) : _mainWindow(nullptr, "host", 0) {
        if (iArgs.ioPercent) {
            percentVariable = *iArgs.ioPercent;
            hasPercent = true;
        }
        _mainWindow.SetChangeListener(
            [this](KOVDialog* c, const char* what) { changes.push_back(c->GetName().str() + "." + what); });
        dialog = new Dialog(&_mainWindow, iArgs.iXPixel, iArgs.iYPixel, iArgs.iDpi, &oXPixel, &oYPixel, &oDpi,
                            iArgs.iMaxPixel, hasPercent ? &percentVariable : nullptr);
        _spy.Watch(dialog);
        changes.clear();
    }

    bool IsDestroyed() const { return _mainWindow.GetChildren().empty(); }

    template <class Control> Control* Find(const std::string& iName) const {
        auto* control = dynamic_cast<Control*>(dialog->FindChild(iName));
        EXPECT_NE(control, nullptr) << "no control " << iName;
        return control;
    }
    KOVDlgEditor* Editor(const std::string& n) const { return Find<KOVDlgEditor>(n); }
    KOVDlgSlider* Slider(const std::string& n) const { return Find<KOVDlgSlider>(n); }
    KOVDlgCombo* Combo(const std::string& n) const { return Find<KOVDlgCombo>(n); }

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
        case UserAction::PressOK:
            EXPECT_TRUE(dialog->UserPressOK());
            break;
        case UserAction::PressCancel:
            EXPECT_TRUE(dialog->UserPressCancel());
            break;
        case UserAction::Close:
            dialog->UserPressClose();
            break;
        }
    }

    // The caller's variables as still untouched by the dialog.
    bool OutputsUntouched() const {
        return oXPixel == kUnwrittenInt && oYPixel == kUnwrittenInt && std::isnan(oDpi);
    }

    const std::vector<std::string>& Heard() const { return _spy.heard; }

    int oXPixel = kUnwrittenInt;
    int oYPixel = kUnwrittenInt;
    float oDpi = NAN;
    int percentVariable = kUnwrittenInt;
    bool hasPercent = false;
    Dialog* dialog = nullptr;
    std::vector<std::string> changes; // "control.what", in order

private:
    NotificationSpy _spy; // outlives the dialog's controls: declared before the window
    KOVDialog _mainWindow;
};
