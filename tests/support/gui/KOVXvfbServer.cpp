/*
 * Runs Xvfb as a child process and makes its display the one this process uses. Start opens a pipe
 * and forks; the child execs Xvfb, which picks a display and writes its number into the pipe,
 * where ReadDisplay collects it. DISPLAY is set only once a whole number has arrived, so Start has
 * to succeed before a gui library connects. The destructor stops and reaps the child, also after a
 * start that timed out.
 */
#include "KOVXvfbServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A loaded two-core machine starting several test processes at once can be slow; a server
// that starts ends the wait at once.
constexpr int kStartTimeoutMs = 60000;

// Reads the display number Xvfb writes once it accepts connections.
bool ReadDisplay(int iFd, std::string& oNumber) {
    char c = 0;
    int waited = 0;
    while (waited < kStartTimeoutMs) {
        pollfd fd{iFd, POLLIN, 0};
        const int ready = poll(&fd, 1, 100);
        waited += 100;
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready <= 0)
            continue;
        const ssize_t n = read(iFd, &c, 1);
        if (n <= 0)
            return false;
        if (c == '\n')
            return !oNumber.empty();
        oNumber.push_back(c);
    }
    return false;
}

} // namespace

KOVXvfbServer::~KOVXvfbServer() {
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
    }
}

bool KOVXvfbServer::Start(int iWidth, int iHeight, std::string& oError) {
    int fds[2];
    if (pipe(fds) != 0) {
        oError = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(iWidth) + "x" + std::to_string(iHeight) + "x24";
    const pid_t parent = getpid();
    _pid = fork();
    if (_pid < 0) {
        oError = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (_pid == 0) {
        // The server goes when the test does, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died between fork and prctl, its death signal was missed and none would
        // come, so a changed parent id ends the child here.
        if (getppid() != parent)
            _exit(127);
        close(fds[0]);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy closed, a child that exits without writing brings end of file and
    // read returns 0; otherwise the wait would run to the timeout.
    close(fds[1]);
    std::string number;
    const bool started = ReadDisplay(fds[0], number);
    close(fds[0]);
    if (!started) {
        oError = "Xvfb did not start within " + std::to_string(kStartTimeoutMs / 1000) +
                 " s (is Debian's xvfb installed? scripts/install-deps.sh "
                 "installs it)";
        return false;
    }
    _display = ":" + number;
    setenv("DISPLAY", _display.c_str(), 1);
    return true;
}
