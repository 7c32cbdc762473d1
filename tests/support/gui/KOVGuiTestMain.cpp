// main() of the gui tests: each test process starts its own X server and one QApplication on
// it, then runs its cases as a person would, with real windows. Listing the cases (as CTest's
// discovery does) needs neither.
#include "KOVXvfbServer.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Qt wants a private runtime directory; the test's own keeps it out of the user's.
std::string MakeRuntimeDirectory() {
    char pattern[] = "/tmp/kov-gui-runtime-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : std::string();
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
