#pragma once

#include "KOVDlgWindow.h"

// A dialog box. Its style selects the standard buttons it shows; the OK and Cancel buttons
// send their notifications when pressed.
class KOV_PLATFORM_API KOVDlgDialog : public KOVDlgWindow {
public:
    static constexpr int OKButton = 0x200;
    static constexpr int CancelButton = 0x400;
    static constexpr int Resizable = 0x800;
    static constexpr int Modeless = 0x40000;
    static constexpr int TitleBar = 0x80000;

    KOVDlgDialog(KOVDialog* iParent, const KOVString& iName, int iStyle);
    ~KOVDlgDialog() override;

    // Index of the button that Enter presses (0: OK).
    void SetDefaultButton(int iButton) { _defaultButton = iButton; }
    int GetDefaultButton() const { return _defaultButton; }

    KOVNotification* GetDiaOKNotification() { return &_okNotification; }
    KOVNotification* GetDiaCANCELNotification() { return &_cancelNotification; }

    // The user presses a button; false (and nothing sent) when the box has no such button.
    bool UserPressOK();
    bool UserPressCancel();

private:
    int _defaultButton = -1;
    KOVNotification _okNotification{"DiaOK"};
    KOVNotification _cancelNotification{"DiaCANCEL"};
};
