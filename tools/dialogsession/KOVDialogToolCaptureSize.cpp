/*
 * Turns the --args object of a capture size command into the values and addresses that a dialog
 * constructor takes. Read parses every input before it adds the first variable, and the order of
 * its Add calls becomes the order of the names in the reported outputs.
 */
#include "KOVDialogToolCaptureSize.h"

#include "KOVDialogToolArgs.h"
#include "KOVDialogToolVariables.h"

KOVDialogToolCaptureSizeInputs KOVDialogToolCaptureSizeInputs::Read(const KOVDialogToolArgs& iArgs,
                                                                    KOVDialogToolVariables& ioVariables) {
    iArgs.AcceptOnly({"iXPixel", "iYPixel", "iDpi", "iMaxPixel", "ioPercent"});
    KOVDialogToolCaptureSizeInputs in{};
    in.iXPixel = iArgs.Int("iXPixel");
    in.iYPixel = iArgs.Int("iYPixel");
    in.iDpi = iArgs.Float("iDpi");
    in.iMaxPixel = iArgs.Int("iMaxPixel");
    const bool hasPercent = iArgs.Has("ioPercent");
    const int percent = hasPercent ? iArgs.Int("ioPercent") : 0;
    in.oXPixel = ioVariables.AddOutputInt("oXPixel");
    in.oYPixel = ioVariables.AddOutputInt("oYPixel");
    in.oDpi = ioVariables.AddOutputFloat("oDpi");
    // Without the key, in.ioPercent stays null from the value initialisation above, while the name
    // is still listed in the outputs.
    if (hasPercent)
        in.ioPercent = ioVariables.AddInOutInt("ioPercent", percent);
    else
        ioVariables.AddAbsent("ioPercent");
    return in;
}

const char* KOVDialogToolCaptureSizeInputs::ArgsHelp() {
    return "iXPixel, iYPixel (int), iDpi (pixels per inch), iMaxPixel (int), ioPercent (int, optional)";
}
