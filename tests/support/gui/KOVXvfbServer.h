#pragma once

#include <string>
#include <sys/types.h>

// A private X server for one test process: Xvfb on the first free display, chosen by the
// server itself (-displayfd), so parallel tests never share or collide. DISPLAY points at it
// while the object lives; the server is stopped with it, and dies with the test process if
// that is killed.
class KOVXvfbServer {
public:
    KOVXvfbServer() = default;
    ~KOVXvfbServer();
    KOVXvfbServer(const KOVXvfbServer&) = delete;
    KOVXvfbServer& operator=(const KOVXvfbServer&) = delete;

    // Starts the server with one screen of width x height; false with a reason.
    bool Start(int iWidth, int iHeight, std::string& oError);
    const std::string& Display() const { return _display; }

private:
    pid_t _pid = -1;
    std::string _display;
};
