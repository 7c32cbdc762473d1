#pragma once

// A capture size dialog driven as a user would; the caller's variables start with marker
// values so that any write shows.

#include "DialogUserSession.h"

#include <cmath>
#include <optional>

struct CaptureSizeArgs {
    int iXPixel = 1000;
    int iYPixel = 500;
    float iDpi = 100.0f;
    int iMaxPixel = 4000;
    std::optional<int> ioPercent; // absent: the dialog gets a null address
};

template <class Dialog> class CaptureSizeHarness : public DialogUserSession {
public:
    explicit CaptureSizeHarness(const CaptureSizeArgs& iArgs) {
        if (iArgs.ioPercent) {
            percentVariable = *iArgs.ioPercent;
            hasPercent = true;
        }
        dialog = new Dialog(MainWindow(), iArgs.iXPixel, iArgs.iYPixel, iArgs.iDpi, &oXPixel, &oYPixel, &oDpi,
                            iArgs.iMaxPixel, hasPercent ? &percentVariable : nullptr);
        Drive(dialog);
    }

    // The caller's variables as still untouched by the dialog.
    bool OutputsUntouched() const {
        return oXPixel == kUnwrittenInt && oYPixel == kUnwrittenInt && std::isnan(oDpi);
    }

    int oXPixel = kUnwrittenInt;
    int oYPixel = kUnwrittenInt;
    float oDpi = NAN;
    int percentVariable = kUnwrittenInt;
    bool hasPercent = false;
    Dialog* dialog = nullptr; // dangles once destroyed
};
