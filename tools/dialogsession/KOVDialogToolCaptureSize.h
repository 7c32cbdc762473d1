#pragma once

class KOVDialogToolArgs;
class KOVDialogToolVariables;

// The constructor inputs shared by the capture size dialog and its reduced form, read from
// --args: iXPixel, iYPixel, iDpi, iMaxPixel and the optional ioPercent.
struct KOVDialogToolCaptureSizeInputs {
    int iXPixel;
    int iYPixel;
    float iDpi;
    int iMaxPixel;
    int* oXPixel;
    int* oYPixel;
    float* oDpi;
    int* ioPercent; // null when --args has none

    static KOVDialogToolCaptureSizeInputs Read(const KOVDialogToolArgs& iArgs,
                                               KOVDialogToolVariables& ioVariables);
    static const char* ArgsHelp();
};
