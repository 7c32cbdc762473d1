/*
 * Turns OK and Cancel presses into notifications, provided the style has that button; otherwise
 * the press returns false and no subscriber is called.
 */
#include "KOVDlgDialog.h"

KOVDlgDialog::KOVDlgDialog(KOVDialog* iParent, const KOVString& iName, int iStyle)
    : KOVDlgWindow(iParent, iName, iStyle) {}

KOVDlgDialog::~KOVDlgDialog() = default;

bool KOVDlgDialog::UserPressOK() {
    if (!(GetStyle() & OKButton))
        return false;
    SendNotification(&_okNotification);
    return true;
}

bool KOVDlgDialog::UserPressCancel() {
    if (!(GetStyle() & CancelButton))
        return false;
    SendNotification(&_cancelNotification);
    return true;
}
