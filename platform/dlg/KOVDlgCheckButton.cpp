/*
 * Holds a tick state; a user's click goes through SetState with notification on, while program
 * code may change it without notifying subscribers.
 */
#include "KOVDlgCheckButton.h"

KOVDlgCheckButton::KOVDlgCheckButton(KOVDialog* iParent, const KOVString& iName, int iStyle)
    : KOVDialog(iParent, iName, iStyle) {}

void KOVDlgCheckButton::SetState(int iState, int iNotify) {
    _state = iState;
    ReportChange("state");
    if (iNotify)
        SendNotification(&_modifyNotification);
}

void KOVDlgCheckButton::UserSetState(bool iTicked) {
    SetState(iTicked ? Checked : Unchecked, 1);
}
