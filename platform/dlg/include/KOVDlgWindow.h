#pragma once

#include "KOVDialog.h"
#include "KOVNotification.h"

// A top-level window: it can be closed by the user and can ask for its own deletion.
class KOV_PLATFORM_API KOVDlgWindow : public KOVDialog {
public:
    KOVDlgWindow(KOVDialog* iParent, const KOVString& iName, int iStyle);
    ~KOVDlgWindow() override;

    KOVNotification* GetWindCloseNotification() { return &_closeNotification; }

    // Deletes the window and its controls once the outermost notification being dispatched has
    // returned (at once when none is), so a handler may request it and keep running.
    void RequestDelayedDestruction();
    bool IsDestructionRequested() const;

    // The user closes the window (title bar button, Escape...).
    void UserPressClose();

private:
    KOVNotification _closeNotification{"WindClose"};
};
