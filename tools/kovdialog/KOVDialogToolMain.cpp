// kovdialog: builds one capture size dialog with the toolkit's headless core, replays a user
// session from a script and prints the dialog's state as JSON lines.

#include "KOVCommandLine.h"
#include "KOVDialogToolArgs.h"
#include "KOVDialogToolCommand.h"
#include "KOVDialogToolError.h"
#include "KOVDialogToolJsonText.h"
#include "KOVDialogToolScript.h"
#include "KOVDialogToolSession.h"
#include "KOVEnvironmentText.h"
#include "KOVSettingRepository.h"
#include "KOVVisTilingVersion.h"

#include <iostream>
#include <memory>
#include <string>

namespace {

// The dialog list is built from KOVDialogToolCommand::All(), so a dialog added there appears by
// itself. The script actions, limits and exit statuses are plain text and must be changed together
// with the code they describe.
void PrintHelp(std::ostream& out) {
    out << "Usage: kovdialog DIALOG --args JSON [--script FILE|-]\n"
           "       kovdialog --help | --version\n"
           "\n"
           "Builds DIALOG as a host would, replays a user session and prints one JSON line after\n"
           "construction and one after each action:\n"
           "  {\"step\":N,\"controls\":{NAME:{...}},\"outputs\":{...},\"destroyed\":false}\n"
           "Editors give value and text, sliders min, max and value, combos select, check buttons\n"
           "state (262144 ticked). outputs holds the caller's variables under the constructor's\n"
           "parameter names: an output-only variable is null until the dialog writes it, an in-out\n"
           "one holds the caller's value until then, an absent one is null. After OK, Cancel or\n"
           "Close the line has \"destroyed\":true and no controls; a dialog with saved defaults\n"
           "(tabarea) adds \"defaults\":\"saved\", \"no store\" or \"not saved\" (also warned on\n"
           "standard error). Floats have 9 significant digits.\n"
           "\n"
           "Dialogs:\n";
    for (const KOVDialogToolCommand* command : KOVDialogToolCommand::All())
        out << "  " << command->name << "\t" << command->summary << "\n    --args keys: " << command->argsHelp
            << "\n";
    out << "\n"
           "Script (FILE, or - for standard input), one action per line; blank lines are skipped:\n"
           "  {\"type\":\"XpixelEdt\",\"text\":\"300\"}      type into an editor and confirm\n"
           "  {\"drag\":\"XpixelSlider\",\"value\":2500}  drag a slider and release it\n"
           "  {\"select\":\"DpiUnit\",\"line\":1}         choose a combo line (from 0)\n"
           "  {\"check\":\"Save As Default\",\"state\":1} tick (1) or untick (0) a check button\n"
           "  {\"press\":\"OK\"}                         or \"Cancel\", or \"Close\" (the window)\n"
           "Without --script only the state after construction is printed.\n"
           "\n"
           "A script line may hold 65536 bytes, its JSON nest 16 levels.\n"
           "\n"
           "An option's value follows it or an '=' (--args=JSON); -- ends the options.\n"
           "\n"
           "Exit status: 0 done; 2 bad arguments or a bad script line (bad JSON, unknown control or\n"
           "action, too long or too deep; the message names the line); 3 the script cannot be read,\n"
           "or the standard output cannot be written.\n"
           "\n"
           "Environment:\n"
        << KOVEnvironmentText(KOVEnvironmentReader::Kovdialog) << "\n";
}

// hasArgs and hasScript tell an option given with an empty value from one left out. Run tests
// these flags and not the strings, so an empty --args goes on to the JSON parsing instead of being
// reported as missing.
struct Options {
    std::string dialog;
    std::string args;
    bool hasArgs = false;
    std::string script;
    bool hasScript = false;
    bool help = false;
    bool version = false;
};

// The tools' shared conventions: --args JSON or --args=JSON, -- before a dialog name that
// begins with a dash, --help and --version ending the parse.
Options ParseOptions(int argc, char** argv) {
    Options options;
    // The handlers below capture `line` and `options` by reference, so they may only run while
    // this function does, which is during Parse.
    KOVCommandLine line;
    line.AddFlag("--help", 'h', [&](const std::string&) {
        line.Stop();
        // The assignment yields true, which is also the handler's answer that the option was
        // accepted.
        return options.help = true;
    });
    line.AddFlag("--version", 0, [&](const std::string&) {
        line.Stop();
        return options.version = true;
    });
    line.AddValue("--args", 0, [&](const std::string& iValue) {
        options.args = iValue;
        return options.hasArgs = true;
    });
    line.AddValue("--script", 0, [&](const std::string& iValue) {
        options.script = iValue;
        return options.hasScript = true;
    });
    line.OnArgument([&](const std::string& iValue) {
        // Only one dialog name is taken. A second one leaves its message in line.Error() and
        // returns false, and the throw after Parse carries that message to main.
        if (!options.dialog.empty()) {
            line.Error() = "unexpected argument \"" + iValue + "\" (see --help)";
            return false;
        }
        options.dialog = iValue;
        return true;
    });
    if (!line.Parse(argc, argv))
        throw KOVDialogToolError(line.Error());
    return options;
}

// Output that cannot be written (a full disk, a closed pipe) ends the run: the caller would
// otherwise take a cut-off session for a complete one.
void CheckOutput() {
    // A stream keeps its failed state, so one test also covers earlier writes. Callers flush
    // first, because a full disk or a closed pipe may not show while the text is still in the
    // buffer.
    if (!std::cout)
        throw KOVDialogToolError("cannot write the standard output", KOVDialogToolError::Unreadable);
}

void Print(const KOVDialogToolSession& iSession) {
    // The flush in std::endl lets a reader follow the session action by action, and gives
    // CheckOutput a write that has really been tried.
    std::cout << iSession.State().dump() << std::endl;
    CheckOutput();
}

// The dialog only says that its defaults were not kept; the user should know, and where.
void WarnIfTheDefaultsWereRefused(KOVDialogToolSession& ioSession) {
    if (!ioSession.TakeDefaultsRefusal())
        return;
    // The repository is looked up only to name its file; when there is none the warning goes out
    // without a path. It is written to standard error so that standard output holds nothing but
    // JSON lines.
    const KOVSettingRepository* repository = KOVSettingRepository::GetRepository("Capture", 0, 0, nullptr);
    std::cerr << "kovdialog: warning: the defaults could not be saved"
              << (repository ? " to " + repository->GetFilePath() : std::string())
              << " (its folder, lock file or disk refused them)\n";
}

void Replay(KOVDialogToolSession& ioSession, KOVDialogToolScript& iScript) {
    std::string line;
    int number = 0;
    while (iScript.NextLine(line, number)) {
        // The carriage return is in the set so that an empty line of a file with CRLF endings
        // counts as blank too.
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        // If Apply throws, the states of the earlier actions are already printed and the failing
        // line prints none, so the output ends at the last action that worked. The number from
        // NextLine goes along so that an error can name the script line.
        ioSession.Apply(line, number);
        Print(ioSession);
        WarnIfTheDefaultsWereRefused(ioSession);
    }
}

int Run(int argc, char** argv) {
    // Version and help are answered before anything else is required, so they work without a
    // dialog name or --args. The later checks run in a fixed order, and a command line with
    // several faults is reported by the first one only.
    const Options options = ParseOptions(argc, argv);
    if (options.version) {
        std::cout << "kovdialog " << KOV_VISTILING_VERSION << std::endl;
        CheckOutput();
        return 0;
    }
    if (options.help) {
        PrintHelp(std::cout);
        std::cout.flush();
        CheckOutput();
        return 0;
    }
    if (options.dialog.empty())
        throw KOVDialogToolError("which dialog? (see --help)");
    const KOVDialogToolCommand* command = KOVDialogToolCommand::Find(options.dialog);
    if (!command)
        throw KOVDialogToolError("unknown dialog \"" + options.dialog + "\" (see --help)");
    if (!options.hasArgs)
        throw KOVDialogToolError("--args is required (see --help)");

    // An unreadable script is refused before the dialog is built, so nothing is printed.
    std::unique_ptr<KOVDialogToolScript> script;
    if (options.hasScript)
        script = std::make_unique<KOVDialogToolScript>(options.script);
    // Declared before the session that is built from it, so it is destroyed after the session.
    const KOVDialogToolArgs args(options.args);
    KOVDialogToolSession session(*command, args);
    // The state after construction is printed before the first action, so a script of three
    // actions gives four lines when all succeed.
    Print(session);
    if (script)
        Replay(session, *script);
    return 0;
}

} // namespace

// The one place where errors become exit statuses. The code below throws instead of exiting, so
// destructors have run by the time the message is written.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const KOVDialogToolError& e) {
        // Sends out the state lines still in the buffer before the message, so that the two
        // streams keep their order when they share a terminal or a log.
        std::cout.flush();
        std::cerr << "kovdialog: " << e.what() << "\n";
        // The status travels with the exception: CheckOutput, for instance, passes Unreadable when
        // the output fails.
        return e.GetExitCode();
    } catch (const nlohmann::json::exception& e) {
        // Inputs are parsed and read through checks that name the value; this is the net
        // under them, so that no JSON error ends the run in an abort.
        std::cout.flush();
        // The library's message can repeat pieces of the input, so it goes through
        // KOVDialogToolQuote before it is printed. Any JSON error counts as bad input, including
        // one thrown by dump() for text that is not valid UTF-8.
        std::cerr << "kovdialog: bad input: " << KOVDialogToolQuote(std::string(e.what())) << "\n";
        return KOVDialogToolError::BadInput;
    }
}
