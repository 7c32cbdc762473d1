// main() of the gui tests: each test process starts its own X server and one QApplication on
// it, then runs its cases as a person would, with real windows. Listing the cases (as CTest's
// discovery does) needs neither.
#include "KOVXvfbServer.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Qt wants a private runtime directory; the test's own keeps it out of the user's.
std::string MakeRuntimeDirectory() {
    char pattern[] = "/tmp/kov-gui-runtime-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : std::string();
}

// Whether a thread of Qt's still runs: Qt names its threads after their classes (QDBusConnection,
// QXcbEventQueue), which the GL driver's threads are not.
bool AQtThreadRuns() {
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name.rfind('Q', 0) == 0)
            return true;
    }
    return false;
}

// Qt stops its threads as the application and the process end (the session bus connection made
// for accessibility and the menu bar only at exit), and its wait for one returns before the
// thread has let go of its per-thread data. The leak check at exit would now and then take that
// data for a leak, with Qt frames only; so the process ends once those threads are gone.
void WaitForQtThreads() {
    using namespace std::chrono;
    const auto giveUp = steady_clock::now() + seconds(5);
    while (AQtThreadRuns() && steady_clock::now() < giveUp)
        std::this_thread::sleep_for(milliseconds(5));
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    KOVXvfbServer server;
    std::string error;
    if (!server.Start(1600, 1200, error)) {
        std::fprintf(stderr, "gui test: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "gui test: X server on %s\n", server.Display().c_str());
    // Registered before Qt starts a thread, so it runs after Qt's own ends of them.
    std::atexit(WaitForQtThreads);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    const std::string runtime = MakeRuntimeDirectory();
    if (!runtime.empty())
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    int result = 0;
    {
        QApplication application(argc, argv);
        QApplication::setStyle("Fusion"); // the same look wherever the tests run
        result = RUN_ALL_TESTS();
    }
    if (!runtime.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtime, ignored);
    }
    return result;
}
