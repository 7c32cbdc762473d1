#include "KOVMMediaTilePlan.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

struct PlanCase {
    const char* name;
    KOVMMediaTilePlanInput input;
    int columns, rows;
    std::vector<int> columnWidths; // every column's output width, left to right
    int lastRowHeight;
};

std::vector<int> ColumnWidths(const KOVMMediaTilePlan& plan) {
    std::vector<int> widths;
    for (int c = 1; c <= plan.columns; ++c)
        widths.push_back(plan.OutputWidth(c));
    return widths;
}

KOVMMediaTilePlanInput Input(float vw, float vh, int width, int height) {
    KOVMMediaTilePlanInput in{};
    in.vw = vw;
    in.vh = vh;
    in.gh = vh;
    in.width = width;
    in.height = height;
    return in;
}

KOVMMediaTilePlanInput WithFactor(KOVMMediaTilePlanInput in, float fx, float fy) {
    in.factorX = fx;
    in.factorY = fy;
    return in;
}

KOVMMediaTilePlanInput WithLimit(KOVMMediaTilePlanInput in, int mw, int mh) {
    in.maxBufferW = mw;
    in.maxBufferH = mh;
    return in;
}

KOVMMediaTilePlanInput NoCorrection(KOVMMediaTilePlanInput in) {
    in.edgeCorrection = false;
    return in;
}

class TilePlanTable : public ::testing::TestWithParam<PlanCase> {};

TEST_P(TilePlanTable, CountsAndTileSizes) {
    const PlanCase& c = GetParam();
    const KOVMMediaTilePlan plan = KOVMMediaTilePlan::Make(c.input);
    EXPECT_EQ(plan.columns, c.columns);
    EXPECT_EQ(plan.rows, c.rows);
    if (!c.columnWidths.empty()) {
        EXPECT_EQ(ColumnWidths(plan), c.columnWidths);
    }
    EXPECT_EQ(plan.OutputHeight(plan.rows), c.lastRowHeight);
}

// The tiles of a plan always cover the requested size exactly, whatever the counts.
TEST_P(TilePlanTable, TilesCoverTheOutputExactly) {
    const PlanCase& c = GetParam();
    const KOVMMediaTilePlan plan = KOVMMediaTilePlan::Make(c.input);
    const std::vector<int> widths = ColumnWidths(plan);
    EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), c.input.width);
    int height = 0;
    for (int r = 1; r <= plan.rows; ++r)
        height += plan.OutputHeight(r);
    EXPECT_EQ(height, c.input.height);
}

// clang-format off
const PlanCase kPlans[] = {
    // name                             input                                                 columns rows column widths                   last row height
    {"ScaleTwoAndAHalf",                Input(300, 300, 750, 750),                            3,      3,   {250, 250, 250},                250},
    {"BufferLimitDoublesCounts",        WithLimit(Input(3000, 1500, 3000, 1500), 2048, 2048), 2,      2,   {1500, 1500},                   750},
    {"CountFactor",                     WithFactor(Input(400, 400, 1200, 1200), 1.5f, 2.0f),  4,      6,   {300, 300, 300, 300},           200},
    {"ThousandInThreeCorrected",        Input(400, 400, 1000, 1000),                          4,      4,   {333, 333, 333, 1},             1},
    {"ThousandInThreeUncorrected",      NoCorrection(Input(400, 400, 1000, 1000)),            3,      3,   {333, 333, 334},                334},
    {"TenInSixCorrected",               WithFactor(Input(10, 10, 10, 10), 6.f, 1.f),          10,     1,   {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 10},
    // The window 1000 x 800 captured at 2875 x 2300: 958 x 766 tiles, a last column one pixel
    // wide and a last row two pixels high.
    {"OddSizesInTheWindowsProportions", Input(1000, 800, 2875, 2300),                         4,      4,   {958, 958, 958, 1},             2},
    // A buffer limit below one pixel per tile must not make empty tiles.
    {"TinyBufferLimit",                 WithLimit(Input(1000, 800, 5, 4), 1, 1),              5,      4,   {1, 1, 1, 1, 1},                1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Plans, TilePlanTable, ::testing::ValuesIn(kPlans),
                         [](const ::testing::TestParamInfo<PlanCase>& info) { return info.param.name; });

// Scales and buffer factors whose tile counts pass the int range: the counts stay within the
// output, every tile at least one pixel.
TEST(TilePlan, CountsBeyondTheIntRangeAreBoundedByTheOutput) {
    const struct {
        const char* name;
        KOVMMediaTilePlanInput input;
    } cases[] = {
        {"ScaleBeyondIntRange", Input(1e-3f, 1e-3f, 2000000000, 3)},
        {"BufferFactorBeyondIntRange", WithLimit(Input(3e9f, 1, 900, 2), 1, 1)},
        {"CountFactorBeyondIntRange", WithFactor(Input(1e-3f, 1, 2000000000, 1), 3.f, 1.f)},
        {"EmptyArea", Input(0.f, 0.f, 100, 100)},
    };
    for (const auto& c : cases) {
        const KOVMMediaTilePlan plan = KOVMMediaTilePlan::Make(c.input);
        EXPECT_GE(plan.columns, 1) << c.name;
        EXPECT_LE(plan.columns, c.input.width + 1) << c.name;
        EXPECT_GE(plan.rows, 1) << c.name;
        EXPECT_LE(plan.rows, c.input.height + 1) << c.name;
        EXPECT_GE(plan.tileW, 1) << c.name;
        EXPECT_GE(plan.tileH, 1) << c.name;
    }
}

// Progress before each tile: its number times 90 over the count, in integers, also for grids
// whose tile numbers times 90 pass 32 bits.
TEST(TilePlan, ProgressBeforeEachTile) {
    KOVMMediaTilePlan plan;
    plan.columns = 2;
    plan.rows = 2;
    EXPECT_EQ(std::vector<int>(
                  {plan.Progress(1, 1), plan.Progress(1, 2), plan.Progress(2, 1), plan.Progress(2, 2)}),
              std::vector<int>({22, 45, 67, 90}));
    plan.columns = 2000000000;
    plan.rows = 3;
    EXPECT_EQ(plan.Progress(1, 2000000000), 30);
    EXPECT_EQ(plan.Progress(3, 2000000000), 90);
    EXPECT_EQ(plan.Progress(2, 1), 30);
}

TEST(TilePlan, CorrectedStepIsExactlyOneRegularTile) {
    const KOVMMediaTilePlan plan = KOVMMediaTilePlan::Make(Input(1000, 800, 2875, 2300));
    // One step of capture-area pixels maps to tileW output pixels at the scale width / vw.
    EXPECT_FLOAT_EQ(plan.stepX * 2875.f / 1000.f, float(plan.tileW));
    EXPECT_FLOAT_EQ(plan.stepY * 2300.f / 800.f, float(plan.tileH));
    EXPECT_FLOAT_EQ(plan.zoom, 800.f / plan.stepY);
}

TEST(TilePlan, UncorrectedStepDividesTheAreaByTheCounts) {
    const KOVMMediaTilePlan plan = KOVMMediaTilePlan::Make(NoCorrection(Input(1000, 800, 2875, 2300)));
    EXPECT_FLOAT_EQ(plan.stepX, 1000.f / 3);
    EXPECT_FLOAT_EQ(plan.stepY, 800.f / 3);
}

// A tile's pixels show stepX x stepY of the area in tileW x tileH: the pixel scale makes them
// the stretched picture's pixels, and square ones when the request keeps the area's shape.
struct ScaleCase {
    const char* name;
    KOVMMediaTilePlanInput input;
    double pixelScale;
};

class TilePixelScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TilePixelScale, TileShowsItsStepAcrossItsPixels) {
    const ScaleCase& c = GetParam();
    const KOVMMediaTilePlan plan = KOVMMediaTilePlan::Make(c.input);
    EXPECT_NEAR(plan.pixelScale, c.pixelScale, 1e-6 * c.pixelScale);
    if (c.pixelScale == 1.0) {
        EXPECT_EQ(plan.pixelScale, 1.0) << "a request in the area's proportions is not stretched";
    }
    // The tile's visible width with that scale, in capture-area pixels, is one step.
    EXPECT_NEAR(double(plan.tileW) / plan.tileH * plan.stepY / plan.pixelScale, plan.stepX, 1e-4);
}

const ScaleCase kScales[] = {
    {"WindowsProportions", Input(1000, 800, 2875, 2300), 1.0},
    {"ThreeTimesTheWindow", Input(1000, 800, 3000, 2400), 1.0},
    {"TwiceAWindowOfOddSizes", Input(1193, 671, 2386, 1342), 1.0},
    {"Wide16x9", Input(1000, 800, 3840, 2160), (3840. / 1000.) / (2160. / 800.)},
    {"PortraitA", Input(1000, 800, 2480, 3508), (2480. / 1000.) / (3508. / 800.)},
    {"WithBufferLimit", WithLimit(Input(1000, 800, 3840, 2160), 150, 150), (3840. / 1000.) / (2160. / 800.)},
    {"WithCountFactor", WithFactor(Input(500, 800, 1920, 2160), 2.f, 3.f), (1920. / 500.) / (2160. / 800.)},
    // Without edge correction a tile shows vw / columns in tileW pixels: 333 for 1000 / 3.
    {"UncorrectedEdges", NoCorrection(Input(400, 400, 1000, 1000)), 1.0},
    {"UncorrectedOtherProportions", NoCorrection(Input(400, 400, 1000, 750)),
     (333. / (400. / 3.)) / (375. / (400. / 2.))},
};

INSTANTIATE_TEST_SUITE_P(Plans, TilePixelScale, ::testing::ValuesIn(kScales),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

// A tile's support gets the drawing support's own second projection parameter, as it is, when
// nothing is stretched (0, "none set", stays 0); a stretched request multiplies its pixel scale.
TEST(TilePlan, TileSupportCopiesTheDrawingSupportsScaleUnlessStretched) {
    const KOVMMediaTilePlan square = KOVMMediaTilePlan::Make(Input(1000, 800, 3000, 2400));
    for (float parameter : {0.f, 1.f, 2.5f, -3.f})
        EXPECT_EQ(square.TileSecondProjection(parameter), parameter) << parameter;
    const KOVMMediaTilePlan wide = KOVMMediaTilePlan::Make(Input(1000, 800, 3840, 2160));
    const double scale = (3840. / 1000.) / (2160. / 800.);
    EXPECT_FLOAT_EQ(wide.TileSecondProjection(0.f), static_cast<float>(scale)) << "no scale set is square";
    EXPECT_FLOAT_EQ(wide.TileSecondProjection(2.f), static_cast<float>(2. * scale));
}

} // namespace
