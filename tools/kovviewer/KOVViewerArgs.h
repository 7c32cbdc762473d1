#pragma once

#include "KOVCaptureOptions.h"
#include "KOVViewerCaptureDialog.h"

#include <optional>
#include <string>

// What kovviewer was started with. Qt's own options (-platform, -display...) are taken by
// QApplication before these are read.
struct KOVViewerArgs {
    KOVCaptureOptions scene; // window size, layout, view, projection
    std::string model;       // empty: the demo part
    std::optional<KOVViewerDialogKind> dialog;
    bool help = false;
    bool version = false;
    bool manual = false;    // --help-man
    std::string completion; // --completion: "bash" or "zsh"
};

// False with one line naming the offending argument in oError.
bool KOVParseViewerArgs(int iArgc, const char* const* iArgv, KOVViewerArgs& oArgs, std::string& oError);
// The text of --help, the manual page (roff) and the completion script of "bash" or "zsh", all
// from the one declaration of each option.
std::string KOVViewerUsage();
std::string KOVViewerManPage(const std::string& iVersion);
std::string KOVViewerCompletion(const std::string& iShell);
