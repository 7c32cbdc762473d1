// kovdialog tabarea: the capture size dialog with a resolution per axis and saved defaults.

#include "KOVDialogToolArgs.h"
#include "KOVDialogToolCommand.h"
#include "KOVDialogToolVariables.h"

#include "KOVMMediaCaptureSizeTabAreaSelectionDialog.h"
#include "KOVSettingRepository.h"

#include <iostream>

namespace {

// The dialog says nothing about a settings file it cannot read; a user running the tool should
// know why the saved defaults are not there, and that the file is kept.
void WarnAboutTheSettingsFile() {
    const KOVSettingRepository* repository = KOVSettingRepository::GetRepository("Capture", 0, 0, nullptr);
    if (!repository)
        std::cerr << "kovdialog: no config directory (XDG_CONFIG_HOME and HOME unset): no saved defaults\n";
    else if (repository->HasUnreadableFile())
        std::cerr
            << "kovdialog: " << repository->GetFilePath()
            << " is not a readable settings file; starting without saved defaults. The next save keeps it as "
            << repository->GetFilePath() << ".corrupt-<time>\n";
}

KOVDlgDialog* BuildTabAreaDialog(const KOVDialogToolArgs& iArgs, KOVDialog* iParent,
                                 KOVDialogToolVariables& ioVariables) {
    iArgs.AcceptOnly({"iXPixel", "iYPixel", "iDefaultDpi", "ioXDpi", "ioYDpi", "iMaxPixel", "ioPercent"});
    const int xPixel = iArgs.Int("iXPixel");
    const int yPixel = iArgs.Int("iYPixel");
    const float defaultDpi = iArgs.Float("iDefaultDpi");
    const float xDpi = iArgs.Float("ioXDpi");
    const float yDpi = iArgs.Float("ioYDpi");
    const int maxPixel = iArgs.Int("iMaxPixel");
    const bool hasPercent = iArgs.Has("ioPercent");
    const int percent = hasPercent ? iArgs.Int("ioPercent") : 0;

    int* oXPixel = ioVariables.AddOutputInt("oXPixel");
    int* oYPixel = ioVariables.AddOutputInt("oYPixel");
    float* ioXDpi = ioVariables.AddInOutFloat("ioXDpi", xDpi);
    float* ioYDpi = ioVariables.AddInOutFloat("ioYDpi", yDpi);
    int* ioPercent = nullptr;
    if (hasPercent)
        ioPercent = ioVariables.AddInOutInt("ioPercent", percent);
    else
        ioVariables.AddAbsent("ioPercent");
    WarnAboutTheSettingsFile();
    // The two unused inputs of the constructor have no key: nothing the dialog does reads them.
    auto* dialog = new KOVMMediaCaptureSizeTabAreaSelectionDialog(
        iParent, xPixel, yPixel, 0, 0, defaultDpi, oXPixel, oYPixel, ioXDpi, ioYDpi, maxPixel, ioPercent);
    dialog->SetDefaultsOutcomeVariable(ioVariables.AddDefaultsOutcome());
    return dialog;
}

const bool kRegistered = KOVDialogToolCommand::Register(
    {"tabarea",
     "the capture size dialog with a resolution per axis; its saved defaults live in\n"
     "            $XDG_CONFIG_HOME/KOVVisTiling/Capture.json (or ~/.config/...)",
     "iXPixel, iYPixel (int), iDefaultDpi (pixels per inch, taken where a resolution is 0), ioXDpi, ioYDpi "
     "(pixels per inch), iMaxPixel (int), ioPercent (int, optional)",
     &BuildTabAreaDialog});

} // namespace
