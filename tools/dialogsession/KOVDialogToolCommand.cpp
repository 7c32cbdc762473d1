/*
 * Keeps the dialogs the tool can build in one list, filled by Register calls and searched by name.
 */
#include "KOVDialogToolCommand.h"

#include <algorithm>
#include <deque>

namespace {
// Filled while the program starts, by the commands' own files, and only read afterwards.
std::deque<KOVDialogToolCommand>& Commands() {
    // A function-local static exists from its first use, so Register can run during static
    // initialisation, whatever order the source files are initialised in.
    static std::deque<KOVDialogToolCommand> commands;
    return commands;
}
} // namespace

bool KOVDialogToolCommand::Register(const KOVDialogToolCommand& iCommand) {
    Commands().push_back(iCommand);
    return true;
}

const KOVDialogToolCommand* KOVDialogToolCommand::Find(const std::string& iName) {
    // If two commands share a name, the one registered first is found.
    for (const KOVDialogToolCommand& command : Commands())
        if (command.name == iName)
            return &command;
    return nullptr;
}

std::vector<const KOVDialogToolCommand*> KOVDialogToolCommand::All() {
    std::vector<const KOVDialogToolCommand*> all;
    for (const KOVDialogToolCommand& command : Commands())
        all.push_back(&command);
    std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return all;
}
