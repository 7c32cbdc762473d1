/*
 * Runs programs as child processes for the tests and picks values out of the one-line JSON they
 * print. Each runner builds its argv, forks, moves the child to the working directory and execs.
 * Two of them send output to files, which the parent reads back by path; the terminal runner reads
 * it live instead. A child that cannot get as far as the exec ends with code 127, so a failed
 * start reaches the caller as an ordinary exit code.
 */
#include "KOVCaptureProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pty.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// SIGALRM ends a program that does not handle it, so the wait status is no normal exit and the
// code becomes -1.
constexpr unsigned kRunSecondsLimit = 120;

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

KOVProcessResult KOVRunProcess(const std::string& program, const std::vector<std::string>& args,
                               const std::vector<std::pair<std::string, std::string>>& env,
                               const std::string& workDir, const std::string& stdoutPath) {
    const std::string outPath = workDir + "/.stdout", errPath = workDir + "/.stderr";
    // The pointers borrow from `program` and `args`, and the array is filled before the fork
    // because allocating in the child is not async-signal-safe. execv takes non-const pointers but
    // does not write through them.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    KOVProcessResult result;
    const pid_t pid = fork();
    if (pid == 0) {
        // Child: only async-signal-safe work from here on, apart from setenv before exec.
        const int out = stdoutPath.empty() ? ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                           : ::open(stdoutPath.c_str(), O_WRONLY);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The chdir comes after both opens: a relative `workDir` in their paths still has to
        // resolve against the parent's directory. A relative `program` resolves against `workDir`.
        if (out < 0 || err < 0 || ::chdir(workDir.c_str()) != 0)
            _exit(127);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // Changes only the child's copy of the environment; variables not named here are
        // inherited.
        for (const auto& [name, value] : env) {
            if (value.empty())
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        }
        // A run that hangs (a FIFO opened as a file) is ended by the alarm, which survives the
        // exec, and fails its test instead of stalling the suite.
        ::alarm(kRunSecondsLimit);
        ::execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, which would otherwise run or be flushed twice.
        _exit(127);
    }
    if (pid < 0)
        return result;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadAll(outPath);
    result.err = ReadAll(errPath);
    return result;
}

// Returns right after the fork without waiting for the exec, so a failed start shows later, as
// Running() turning false with exit code 127.
KOVRunningProcess::KOVRunningProcess(const std::string& program, const std::vector<std::string>& args,
                                     const std::string& workDir)
    : _errPath(workDir + "/.stderr") {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    _pid = fork();
    if (_pid == 0) {
        const int out = ::open((workDir + "/.stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::chdir(workDir.c_str()) != 0)
            _exit(127);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // Ended by the alarm, which survives the exec, should the test die without ending it.
        ::alarm(kRunSecondsLimit * 2);
        ::execv(program.c_str(), argv.data());
        _exit(127);
    }
}

KOVRunningProcess::~KOVRunningProcess() {
    // Running() also reaps a child that has already ended, so the signal is not sent to a stale
    // pid.
    if (!Running())
        return;
    ::kill(_pid, SIGTERM);
    int status = 0;
    while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Polls without blocking and is the only place that stores the exit code, so ExitCode() is current
// only after a call to it.
bool KOVRunningProcess::Running() {
    if (_pid <= 0)
        return false;
    int status = 0;
    if (::waitpid(_pid, &status, WNOHANG) != _pid)
        return true;
    _exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The child is reaped and its pid may be reused; -1 makes later calls return at once and keep
    // the stored code.
    _pid = -1;
    return false;
}

std::string KOVRunningProcess::Err() const {
    return ReadAll(_errPath);
}

KOVProcessResult KOVRunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& workDir) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    KOVProcessResult result;
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (::chdir(workDir.c_str()) != 0)
            _exit(127);
        ::execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (pid < 0)
        return result;
    char buffer[4096];
    // Drains the terminal before waiting, since a child blocked on a full terminal buffer would
    // never end.
    for (;;) {
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n > 0)
            result.err.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break; // EIO once the child has closed its side
    }
    ::close(terminal);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// For {"columns":4,"rows":3} the key rows gives "3". The tag needs the colon right after the key,
// and escapes in a text value are not decoded.
std::string KOVJsonValue(const std::string& json, const std::string& key) {
    const std::string tag = "\"" + key + "\":";
    const size_t at = json.find(tag);
    if (at == std::string::npos)
        return "";
    size_t begin = at + tag.size();
    if (begin < json.size() && json[begin] == '"') {
        const size_t end = json.find('"', begin + 1);
        return json.substr(begin + 1, end - begin - 1);
    }
    size_t end = begin;
    while (end < json.size() && json[end] != ',' && json[end] != '}')
        ++end;
    return json.substr(begin, end - begin);
}

std::vector<std::string> KOVJsonStringArray(const std::string& json, const std::string& key) {
    std::vector<std::string> items;
    const std::string tag = "\"" + key + "\":[";
    size_t at = json.find(tag);
    if (at == std::string::npos)
        return items;
    at += tag.size();
    // For ["a","b"] each pass takes one item and steps over the comma; the closing bracket ends
    // the loop, at once for an empty array.
    while (at < json.size() && json[at] == '"') {
        const size_t end = json.find('"', at + 1);
        items.push_back(json.substr(at + 1, end - at - 1));
        at = end + 1;
        if (at < json.size() && json[at] == ',')
            ++at;
    }
    return items;
}
