#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// One run of a program: its exit code and what it wrote.
struct KOVProcessResult {
    int exitCode = -1; // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs `program` with `args`, with the variables of `env` set (an empty value unsets one), in
// `workDir`; stdout and stderr are gathered through files in that directory, or stdout goes
// to `stdoutPath` when one is given (e.g. /dev/full). A run that has not ended after two
// minutes is killed (exit code -1).
KOVProcessResult KOVRunProcess(const std::string& program, const std::vector<std::string>& args,
                               const std::vector<std::pair<std::string, std::string>>& env,
                               const std::string& workDir, const std::string& stdoutPath = "");

// Runs `program` with stdin, stdout and stderr on a new pseudo-terminal, as from a shell in
// a terminal window; `err` gets everything the terminal showed.
KOVProcessResult KOVRunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& workDir);

// A program left running while the test watches it (a window that should stay open): started
// in `workDir` with its stderr gathered in a file there, ended by SIGTERM when the object goes.
class KOVRunningProcess {
public:
    KOVRunningProcess(const std::string& program, const std::vector<std::string>& args,
                      const std::string& workDir);
    ~KOVRunningProcess();
    KOVRunningProcess(const KOVRunningProcess&) = delete;
    KOVRunningProcess& operator=(const KOVRunningProcess&) = delete;

    // False once it has ended (or never started); ExitCode() then says how.
    bool Running();
    int ExitCode() const { return _exitCode; } // -1 while running or when it did not exit normally
    std::string Err() const;
    pid_t Pid() const { return _pid; }

private:
    pid_t _pid = -1;
    int _exitCode = -1;
    std::string _errPath;
};

// kovcapture, as built.
inline KOVProcessResult KOVRunCapture(const std::vector<std::string>& args, const std::string& workDir,
                                      const std::vector<std::pair<std::string, std::string>>& env = {}) {
    return KOVRunProcess(KOVCAPTURE_PATH, args, env, workDir);
}

// The integer or text value of a key of a one-line JSON object (no nesting beyond arrays of
// strings); empty when absent.
std::string KOVJsonValue(const std::string& json, const std::string& key);
std::vector<std::string> KOVJsonStringArray(const std::string& json, const std::string& key);
