#pragma once

#include "KOVDialog.h"
#include "KOVNotification.h"

// A box the user ticks or unticks.
class KOV_PLATFORM_API KOVDlgCheckButton : public KOVDialog {
public:
    static constexpr int Unchecked = 0;
    static constexpr int Checked = 0x40000;

    KOVDlgCheckButton(KOVDialog* iParent, const KOVString& iName, int iStyle);

    // iNotify 1 sends the modify notification as if the user had clicked.
    void SetState(int iState, int iNotify);
    int GetState() const { return _state; }

    KOVNotification* GetChkBModifyNotification() { return &_modifyNotification; }

    // The user ticks (iTicked true) or unticks the box.
    void UserSetState(bool iTicked);

private:
    int _state = Unchecked;
    KOVNotification _modifyNotification{"ChkBModify"};
};
