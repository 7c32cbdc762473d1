#include "KOVMMediaFullPicture.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct SizeCase {
    const char* name;
    int width, height;
    int aoi[4];
    float gw, gh;
    const char* maxPixel;
    bool valid;
    int W, H;
    KOVMMediaFullPicture::Rect cut; // checked when valid and an area of interest is set
};

class FullPictureTable : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FullPictureTable, SizeAndCut) {
    const SizeCase& c = GetParam();
    const KOVMMediaFullPicture p = KOVMMediaFullPicture::Make(c.width, c.height, c.aoi, c.gw, c.gh,
                                                              KOVMMediaFullPicture::MaxPixel(c.maxPixel));
    ASSERT_EQ(p.valid, c.valid);
    if (!c.valid)
        return;
    EXPECT_EQ(p.W, c.W);
    EXPECT_EQ(p.H, c.H);
    if (c.aoi[2] == 0)
        return;
    const KOVMMediaFullPicture::Rect cut =
        KOVMMediaFullPicture::Cut(c.aoi, p.W, p.H, static_cast<int>(c.gw), static_cast<int>(c.gh));
    EXPECT_EQ(cut.x0, c.cut.x0);
    EXPECT_EQ(cut.y0, c.cut.y0);
    EXPECT_EQ(cut.x1, c.cut.x1);
    EXPECT_EQ(cut.y1, c.cut.y1);
}

// clang-format off
const SizeCase kSizes[] = {
    // name                                  width       height      area of interest            gw    gh    bound          valid  W      H      cut
    {"NoAreaOfInterest",                     3000,       2400,       {0, 0, 0, 0},               1000, 800,  nullptr,       true,  3000,  2400,  {}},
    {"NoAreaOfInterestIsNeverBounded",       40000,      40000,      {0, 0, 0, 0},               1000, 800,  nullptr,       true,  40000, 40000, {}},
    {"AreaOfInterestScalesTheWholeArea",     1000,       750,        {0, 0, 400, 300},           800,  600,  nullptr,       true,  2000,  1500,  {0, 750, 1000, 1500}},
    {"BoundKeepsTheDrawingAreasProportions", 5000,       5000,       {0, 0, 100, 100},           1000, 500,  nullptr,       true,  30000, 15000, {0, 12000, 3000, 15000}},
    {"BoundFromTheEnvironment",              5000,       5000,       {0, 0, 100, 100},           1000, 500,  "20000",       true,  20000, 10000, {0, 8000, 2000, 10000}},
    {"TallDrawingAreaBoundsTheHeight",       5000,       5000,       {0, 0, 100, 100},           500,  1000, nullptr,       true,  15000, 30000, {0, 27000, 3000, 30000}},
    {"ZeroWidthAreaOfInterest",              1000,       750,        {100, 0, 100, 300},         800,  600,  nullptr,       false, 0,     0,     {}},
    {"ZeroHeightAreaOfInterest",             1000,       750,        {0, 50, 400, 50},           800,  600,  nullptr,       false, 0,     0,     {}},
    {"BoundOfZero",                          5000,       5000,       {0, 0, 100, 100},           1000, 500,  "0",           false, 0,     0,     {}},
    {"BoundThatIsNotANumber",                5000,       5000,       {0, 0, 100, 100},           1000, 500,  "big",         false, 0,     0,     {}},
    {"NegativeBound",                        5000,       5000,       {0, 0, 100, 100},           1000, 500,  "-5",          false, 0,     0,     {}},
    // The bound is read as atoi reads it: leading blanks, a sign and text after the number
    // are taken; only a number beyond the int range (which atoi leaves undefined) is refused.
    {"BoundWithTrailingText",                5000,       5000,       {0, 0, 100, 100},           1000, 500,  "20000px",     true,  20000, 10000, {0, 8000, 2000, 10000}},
    {"BoundWithLeadingBlanks",               5000,       5000,       {0, 0, 100, 100},           1000, 500,  " \t20000",    true,  20000, 10000, {0, 8000, 2000, 10000}},
    {"BoundWithTrailingBlank",               5000,       5000,       {0, 0, 100, 100},           1000, 500,  "20000 ",      true,  20000, 10000, {0, 8000, 2000, 10000}},
    {"BoundWithAPlusSign",                   5000,       5000,       {0, 0, 100, 100},           1000, 500,  "+20000",      true,  20000, 10000, {0, 8000, 2000, 10000}},
    {"BoundOfABlankOnly",                    5000,       5000,       {0, 0, 100, 100},           1000, 500,  " ",           false, 0,     0,     {}},
    {"BoundBeyondTheIntRange",               5000,       5000,       {0, 0, 100, 100},           1000, 500,  "4294997296",  false, 0,     0,     {}},
    {"BoundBelowTheIntRange",                5000,       5000,       {0, 0, 100, 100},           1000, 500,  "-4294967296", false, 0,     0,     {}},
    // Sides counted in 64 bits: INT_MAX - INT_MIN does not fit an int. Scaled down to no
    // pixels, the picture is refused.
    {"AreaOfInterestWiderThanTheIntRange",   400,        320,        {INT_MIN, 0, INT_MAX, 100}, 200,  160,  nullptr,       false, 0,     0,     {}},
    {"AreaOfInterestTallerThanTheIntRange",  400,        320,        {0, INT_MIN, 100, INT_MAX}, 200,  160,  nullptr,       false, 0,     0,     {}},
    {"BoundAtTheIntLimit",                   1000,       750,        {0, 0, 400, 300},           800,  600,  "2147483647",  true,  2000,  1500,  {0, 750, 1000, 1500}},
    // Scaled up, a request near the int limit passes it before the bound applies.
    {"HugeRequestIsBoundedNotOverflowed",    2147483647, 2147483647, {0, 0, 1, 1},               1000, 500,  nullptr,       true,  30000, 15000, {0, 14970, 30, 15000}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Requests, FullPictureTable, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

struct ReframeCase {
    const char* name;
    int x, y, w, h;
    float gw, gh;
    float rx, ry;
    float px, py;
};

class ReframeTable : public ::testing::TestWithParam<ReframeCase> {};

TEST_P(ReframeTable, FactorsAndAimPixel) {
    const ReframeCase& c = GetParam();
    const KOVMMediaReframe r = KOVMMediaReframe::Make(c.x, c.y, c.w, c.h, c.gw, c.gh);
    EXPECT_FLOAT_EQ(r.rx, c.rx);
    EXPECT_FLOAT_EQ(r.ry, c.ry);
    EXPECT_FLOAT_EQ(r.px, c.px);
    EXPECT_FLOAT_EQ(r.py, c.py);
}

// clang-format off
const ReframeCase kReframes[] = {
    // name                    x    y        w     h    gw    gh   rx          ry   px      py
    {"WholeArea",              0,   0,       1000, 800, 1000, 800, 1.f,        1.f, 500,    400},
    {"LeftOfTwoSideBySide",    0,   0,       500,  800, 1000, 800, 1.f,        1.f, 750,    400},
    {"RightOfTwoSideBySide",   500, 0,       500,  800, 1000, 800, 1.f,        1.f, 250,    400},
    {"BottomOfTwoStacked",     0,   0,       1000, 400, 1000, 800, 2.f,        2.f, 500,    0},
    {"TopLeftOfFour",          0,   400,     500,  400, 1000, 800, 2.f,        2.f, 1000,   800},
    {"BottomRightOfFour",      500, 0,       500,  400, 1000, 800, 2.f,        2.f, 0,      0},
    {"ThirdOfTheWidth",        0,   0,       300,  200, 900,  600, 3.3333333f, 3.f, 1450,   -300},
    {"QuarterOfTheWidth",      0,   0,       250,  200, 1000, 600, 3.f,        3.f, 1625,   -300},
    // Odd sizes: the centre of a 1193 x 671 window is 596.5, 335.5, and a whole-area viewpoint
    // is not moved at all.
    {"WholeAreaOfOddSize",     0,   0,       1193, 671, 1193, 671, 1.f,        1.f, 596.5f, 335.5f},
    {"RightOfTwoOfOddWidth",   596, 0,       597,  671, 1193, 671, 1.f,        1.f, 298.5f, 335.5f},
    // The quarters of an odd window are not in its proportions: a window pixel grows by ry
    // across as well, not by gw / w.
    {"TopLeftOfFourOfOddHeight", 0, 400,     500,  401, 1000, 801, 801.f / 401, 801.f / 401,
     250 * (801.f / 401) + 500, 200 * (801.f / 401) + 400.5f},
    {"BottomRightOfFourOfOddHeight", 500, 0, 500,  400, 1000, 801, 801.f / 400, 801.f / 400,
     -250 * (801.f / 400) + 500, -200.5f * (801.f / 400) + 400.5f},
    // A viewport at the foot of the int range: its distance from the top passes the range.
    {"AtTheFootOfTheIntRange", 0,   INT_MIN, 1000, 800, 1000, 800, 1.f,        1.f, 500,    -2147482880.f},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Layouts, ReframeTable, ::testing::ValuesIn(kReframes),
                         [](const ::testing::TestParamInfo<ReframeCase>& info) { return info.param.name; });

// The pieces of a layout tile the full picture: no line or column is left to nobody, even when
// the scale is not a whole number of pixels per window pixel.
struct PieceCase {
    const char* name;
    int x, y, w, h; // GL viewport, y up
    int W, H, gw, gh;
    KOVMMediaFullPicture::Piece piece;
};

class PieceTable : public ::testing::TestWithParam<PieceCase> {};

TEST_P(PieceTable, WhereAViewpointsPictureGoes) {
    const PieceCase& c = GetParam();
    const KOVMMediaFullPicture::Piece p =
        KOVMMediaFullPicture::PieceOf(c.x, c.y, c.w, c.h, c.W, c.H, c.gw, c.gh);
    EXPECT_EQ(p.column, c.piece.column);
    EXPECT_EQ(p.bottomLine, c.piece.bottomLine);
    EXPECT_EQ(p.width, c.piece.width);
    EXPECT_EQ(p.height, c.piece.height);
}

// clang-format off
const PieceCase kPieces[] = {
    // name                        x    y   w     h    W     H     gw    gh   piece: column, bottom line, width, height
    {"WholeArea",                  0,   0,  1000, 800, 3000, 2400, 1000, 800, {0, 0, 3000, 2400}},
    {"RightOfTwoSideBySide",       500, 0,  500,  800, 2000, 1600, 1000, 800, {1000, 0, 1000, 1600}},
    // 315 lines for 160: the lower half ends at 157.5, the upper starts there.
    {"LowerOfTwoStackedOddHeight", 0,   0,  200,  80,  560,  315,  200,  160, {0, 0, 560, 157}},
    {"UpperOfTwoStackedOddHeight", 0,   80, 200,  80,  560,  315,  200,  160, {0, 157, 560, 158}},
    // A 16:9 window of 1067 x 600 at 3840 x 2160: the right half ends on the last column.
    {"LeftHalfOfAFramedWindow",    0,   0,  533,  600, 3840, 2160, 1067, 600, {0, 0, 1918, 2160}},
    {"RightHalfOfAFramedWindow",   533, 0,  534,  600, 3840, 2160, 1067, 600, {1918, 0, 1922, 2160}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Layouts, PieceTable, ::testing::ValuesIn(kPieces),
                         [](const ::testing::TestParamInfo<PieceCase>& info) { return info.param.name; });

} // namespace
