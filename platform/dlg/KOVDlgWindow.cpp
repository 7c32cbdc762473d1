/*
 * Closing only notifies subscribers; the window lives on until RequestDelayedDestruction, which
 * deletes it at once when nothing is being dispatched, so it must come from new.
 */
#include "KOVDlgWindow.h"

#include "KOVNotificationDispatch.h"

KOVDlgWindow::KOVDlgWindow(KOVDialog* iParent, const KOVString& iName, int iStyle)
    : KOVDialog(iParent, iName, iStyle) {}

KOVDlgWindow::~KOVDlgWindow() = default;

void KOVDlgWindow::RequestDelayedDestruction() {
    KOVNotificationDispatch::RequestDestruction(this);
}

bool KOVDlgWindow::IsDestructionRequested() const {
    return KOVNotificationDispatch::IsDestructionPending(this);
}

void KOVDlgWindow::UserPressClose() {
    SendNotification(&_closeNotification);
}
