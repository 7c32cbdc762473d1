// kovdialog size: the full capture size dialog.

#include "KOVDialogToolCaptureSize.h"
#include "KOVDialogToolCommand.h"

#include "KOVMMediaCaptureSizeDialog.h"

namespace {

// The input pixels and resolution come first, then the three output addresses, then the pixel
// limit and ioPercent, which may be null. The caller's iParent becomes the dialog's parent.
KOVDlgDialog* BuildSizeDialog(const KOVDialogToolArgs& iArgs, KOVDialog* iParent,
                              KOVDialogToolVariables& ioVariables) {
    const auto in = KOVDialogToolCaptureSizeInputs::Read(iArgs, ioVariables);
    return new KOVMMediaCaptureSizeDialog(iParent, in.iXPixel, in.iYPixel, in.iDpi, in.oXPixel, in.oYPixel,
                                          in.oDpi, in.iMaxPixel, in.ioPercent);
}

// The builder's address is stored with the name, so finding "size" in the list is enough to build
// this dialog.
const bool kRegistered = KOVDialogToolCommand::Register(
    {"size", "the capture size dialog: pixels, percentage, physical size and resolution",
     KOVDialogToolCaptureSizeInputs::ArgsHelp(), &BuildSizeDialog});

} // namespace
