/*
 * Starts the program at KOVDIALOG_PATH in a child process and gathers its results through files in
 * the work directory. The script and the argument list are complete before the fork. The child
 * then points descriptors 1 and 2 at their targets, and the parent reads the output files once the
 * wait is over.
 */
#include "KOVDialogToolRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

// A file that cannot be opened reads as an empty string, so a missing out.txt simply gives no
// lines.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

KOVDialogRun KOVRunDialogTool(const std::vector<std::string>& iArgs, const std::string& iWorkDir,
                              const std::vector<std::string>* iScript, const char* iStdout) {
    std::vector<std::string> args = {KOVDIALOG_PATH};
    args.insert(args.end(), iArgs.begin(), iArgs.end());
    if (iScript) {
        const std::string path = iWorkDir + "/session.jsonl";
        std::ofstream script(path);
        for (const std::string& line : *iScript)
            script << line << "\n";
        args.push_back("--script");
        args.push_back(path);
    }
    const std::string outPath = iWorkDir + "/out.txt", errPath = iWorkDir + "/err.txt";
    // These pointers refer into args, which must not change until execv has used them.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    KOVDialogRun run;
    const pid_t pid = fork();
    if (pid == 0) {
        const int out =
            iStdout ? open(iStdout, O_WRONLY) : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A failed setup shows up as exit code 127, not -1.
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        alarm(120); // survives the exec: a run that hangs fails its test
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    std::stringstream out(ReadFile(outPath));
    for (std::string line; std::getline(out, line);)
        run.lines.push_back(line);
    run.err = ReadFile(errPath);
    return run;
}
