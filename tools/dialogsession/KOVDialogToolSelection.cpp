// kovdialog selection: the reduced capture size dialog (percentage and resolution).

#include "KOVDialogToolCaptureSize.h"
#include "KOVDialogToolCommand.h"

#include "KOVMMediaCaptureSizeSelectionDialog.h"

namespace {

// Read comes before the dialog is created, so a bad argument throws with nothing allocated. The
// output addresses it returns belong to ioVariables, which must outlive the dialog.
KOVDlgDialog* BuildSelectionDialog(const KOVDialogToolArgs& iArgs, KOVDialog* iParent,
                                   KOVDialogToolVariables& ioVariables) {
    const auto in = KOVDialogToolCaptureSizeInputs::Read(iArgs, ioVariables);
    return new KOVMMediaCaptureSizeSelectionDialog(iParent, in.iXPixel, in.iYPixel, in.iDpi, in.oXPixel,
                                                   in.oYPixel, in.oDpi, in.iMaxPixel, in.ioPercent);
}

// Initialising this constant is what adds the command to the list at program start.
const bool kRegistered =
    KOVDialogToolCommand::Register({"selection", "the reduced capture size dialog: percentage and resolution",
                                    KOVDialogToolCaptureSizeInputs::ArgsHelp(), &BuildSelectionDialog});

} // namespace
