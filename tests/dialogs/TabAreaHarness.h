#pragma once

// Builds the capture size box with a resolution per axis under a stand-in main window and drives
// it as a user would, through the toolkit's user entry points. The caller's variables start
// with marker values so that any write shows, and a spy hears every notification the controls
// send, so a test can tell a handler's silent writes from the user's own action.

#include "DialogUserSession.h"
#include "KOVMMediaCaptureSizeTabAreaSelectionDialog.h"

#include <optional>

struct TabAreaArgs {
    int iXPixel = 1000;
    int iYPixel = 500;
    float iDefaultDpi = 72.0f;
    float ioXDpi = 100.0f;
    float ioYDpi = 0.0f;
    int iMaxPixel = 4096;
    std::optional<int> ioPercent = 100; // nullopt: the dialog gets a null address
};

using TabAreaAction = UserAction;

class TabAreaHarness : public DialogUserSession {
public:
    explicit TabAreaHarness(const TabAreaArgs& iArgs) {
        ioXDpi = iArgs.ioXDpi;
        ioYDpi = iArgs.ioYDpi;
        hasPercent = iArgs.ioPercent.has_value();
        percent = iArgs.ioPercent.value_or(kUnwrittenInt);
        dialog = new KOVMMediaCaptureSizeTabAreaSelectionDialog(
            MainWindow(), iArgs.iXPixel, iArgs.iYPixel, 0, 0, iArgs.iDefaultDpi, &oXPixel, &oYPixel, &ioXDpi,
            &ioYDpi, iArgs.iMaxPixel, hasPercent ? &percent : nullptr);
        Drive(dialog);
    }

    int oXPixel = kUnwrittenInt;
    int oYPixel = kUnwrittenInt;
    float ioXDpi = 0;
    float ioYDpi = 0;
    int percent = kUnwrittenInt;
    bool hasPercent = false;
    KOVMMediaCaptureSizeTabAreaSelectionDialog* dialog = nullptr; // dangles once destroyed
};
