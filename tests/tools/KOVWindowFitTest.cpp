// The window kovcapture frames a request in, and when a picture counts as stretched.
#include "KOVWindowFit.h"

#include <gtest/gtest.h>

namespace {

struct FramedCase {
    const char* name;
    int width, height;
    double area;
    int windowWidth, windowHeight;
};

class FramedWindow : public ::testing::TestWithParam<FramedCase> {};

TEST_P(FramedWindow, TakesTheRequestsProportionsAtAboutTheArea) {
    const FramedCase& c = GetParam();
    int w = 0, h = 0;
    KOVFramedWindow(c.width, c.height, c.area, 16, 16384, w, h);
    EXPECT_EQ(w, c.windowWidth);
    EXPECT_EQ(h, c.windowHeight);
}

const FramedCase kFramedCases[] = {
    {"DefaultProportionsKeepTheDefaultWindow", 3000, 2400, 800000., 1000, 800},
    {"Wide16x9", 3840, 2160, 800000., 1193, 671},
    {"PortraitA", 2480, 3508, 800000., 752, 1064},
    {"Square", 2000, 2000, 800000., 894, 894},
    {"SmallWindowArea", 560, 315, 200. * 160., 239, 134},
    // Past the bounds one side is held and the other follows, itself bounded.
    {"VeryWide", 100000, 10, 800000., 16384, 16},
    {"VeryTall", 10, 100000, 800000., 16, 16384},
};

INSTANTIATE_TEST_SUITE_P(Requests, FramedWindow, ::testing::ValuesIn(kFramedCases),
                         [](const ::testing::TestParamInfo<FramedCase>& info) { return info.param.name; });

TEST(SameProportions, UpToTheRoundingOfASide) {
    EXPECT_TRUE(KOVSameProportions(1000, 800, 3000, 2400));
    EXPECT_TRUE(KOVSameProportions(1000, 800, 3001, 2399));  // no closer whole sizes
    EXPECT_TRUE(KOVSameProportions(1193, 671, 3840, 2160));  // the framed window
    EXPECT_FALSE(KOVSameProportions(1000, 800, 3840, 2160)); // 16:9 from 5:4
    EXPECT_FALSE(KOVSameProportions(200, 160, 420, 330));
    EXPECT_FALSE(KOVSameProportions(1000, 800, 800, 1000));
}

} // namespace
