// --size and --dpi as a figure is described: every form turns into the pixels the capture
// size dialogs would give, and what is no size is refused naming it.
#include "KOVFigureSize.h"

#include <gtest/gtest.h>

namespace {

struct PixelCase {
    const char* size;
    float xDpi, yDpi;
    long width, height;
};

// Window 1000x800. Whole inches stay whole pixels: the dialogs' single-precision centimetres
// would make 2.5 in at 120 dpi 299 pixels, 1 in at 150 dpi 149.
const PixelCase kPixelCases[] = {
    {"3000x2400", 96.f, 96.f, 3000, 2400},
    {"841x594mm", 300.f, 300.f, 9933, 7015},
    {"84.1x59.4mm", 100.f, 100.f, 331, 233},
    {"21x29.7cm", 30.f, 30.f, 248, 350},
    {"8.5x11in", 300.f, 300.f, 2550, 3300},
    {"8.5x11in", 300.f, 150.f, 2550, 1650},
    {"2.5x2in", 120.f, 96.f, 300, 192},
    {"1x1in", 150.f, 150.f, 150, 150},
    {"25.4x50.8mm", 150.f, 150.f, 150, 300},
    {"2.54x0.254cm", 1000.f, 1000.f, 1000, 100},
    {"0.999x1.0001in", 1000.f, 1000.f, 999, 1000},
    {"1x1in", 72.5f, 72.5f, 72, 72},
    {"400%", 96.f, 96.f, 4000, 3200},
    {"50%", 96.f, 96.f, 500, 400},
    {"33.3%", 96.f, 96.f, 333, 266},
    {"0.01x0.01mm", 96.f, 96.f, 0, 0},
};

TEST(FigureSize, EveryFormGivesTheDialogsPixels) {
    for (const PixelCase& c : kPixelCases) {
        KOVFigureSize size;
        std::string why;
        ASSERT_TRUE(KOVParseFigureSize(c.size, size, why)) << c.size << ": " << why;
        long w = -1, h = -1;
        KOVFigurePixels(size, c.xDpi, c.yDpi, 1000, 800, w, h);
        EXPECT_EQ(w, c.width) << c.size << " at " << c.xDpi;
        EXPECT_EQ(h, c.height) << c.size << " at " << c.yDpi;
    }
}

TEST(FigureSize, RefusesWhatIsNoSizeNamingIt) {
    for (const char* bad : {"12x", "x12", "12", "3000x2400px", "0x10mm", "-5x5cm", "5x5km", "abc%", "0%",
                            "-1%", "1e400x1in", "nanx1in", "1x1e7cm", "12.5x10"}) {
        KOVFigureSize size;
        std::string why;
        EXPECT_FALSE(KOVParseFigureSize(bad, size, why)) << bad;
        EXPECT_NE(why.find(std::string("'") + bad + "'"), std::string::npos) << why;
    }
}

TEST(FigureSize, ResolutionIsOneOrOnePerAxis) {
    float x = 0.f, y = 0.f;
    std::string why;
    ASSERT_TRUE(KOVParseResolution("300", x, y, why)) << why;
    EXPECT_EQ(x, 300.f);
    EXPECT_EQ(y, 300.f);
    ASSERT_TRUE(KOVParseResolution("300x150", x, y, why)) << why;
    EXPECT_EQ(x, 300.f);
    EXPECT_EQ(y, 150.f);
    ASSERT_TRUE(KOVParseResolution("72.5x96.25", x, y, why)) << why;
    EXPECT_EQ(x, 72.5f);
    EXPECT_EQ(y, 96.25f);
    for (const char* bad : {"0", "9x", "x9", "300x0", "0.5", "100001", "inf", "300x150x2", "3 00"}) {
        EXPECT_FALSE(KOVParseResolution(bad, x, y, why)) << bad;
        EXPECT_NE(why.find(std::string("'") + bad + "'"), std::string::npos) << why;
    }
}

} // namespace
