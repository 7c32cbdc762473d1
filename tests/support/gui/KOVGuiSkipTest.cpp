// Stands for the gui tests in a build without Qt: it says why they did not run.
#include <gtest/gtest.h>

// KOV_GUI_SUITE names the gui test program this stands for.
TEST(KOV_GUI_SUITE, NeedsQt) {
    GTEST_SKIP()
        << "Qt 6 Widgets was not found when this build was configured, so the Qt dialog backend, "
           "kovviewer and their gui tests were not built (scripts/install-deps.sh installs qt6-base-dev)";
}
