#pragma once

#include <string>
#include <vector>

class KOVDialog;
class KOVDlgDialog;
class KOVDialogToolArgs;
class KOVDialogToolVariables;

// One dialog that kovdialog can run ("size", "selection", ...). Each lives in its own file and
// registers itself there:
//     static const bool kRegistered = KOVDialogToolCommand::Register({"size", ..., &BuildSizeDialog});
struct KOVDialogToolCommand {
    // Builds the dialog under iParent from the --args object (throwing KOVDialogToolError for a
    // bad one), giving it addresses from ioVariables, named as the constructor's parameters.
    using Builder = KOVDlgDialog* (*)(const KOVDialogToolArgs& iArgs, KOVDialog* iParent,
                                      KOVDialogToolVariables& ioVariables);

    std::string name;
    std::string summary;  // one line for --help
    std::string argsHelp; // the --args keys, for --help
    Builder build;

    static bool Register(const KOVDialogToolCommand& iCommand);
    static const KOVDialogToolCommand* Find(const std::string& iName);
    // In the order of their names.
    static std::vector<const KOVDialogToolCommand*> All();
};
