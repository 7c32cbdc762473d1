/*
 * Checks the arithmetic behind the capture size boxes without building one: static functions get
 * literal inputs and are compared with results worked out by hand. Much of it concerns the order
 * of steps, such as which limit comes last or whether a division precedes a multiplication,
 * because the order changes the result. EXPECT_EQ on floats is therefore deliberate where the
 * exact rounding matters. A unit argument of 0 means inches or per inch, 1 centimetres or per
 * centimetre.
 */
#include "KOVMMediaCaptureSizeRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

using R = KOVMMediaCaptureSizeRules;

TEST(CaptureSizeRules, LowestResolutionIsTheSinglePrecisionQuotient) {
    // The division is done in double and narrowed once; the next line pins the number itself.
    EXPECT_EQ(R::DpiMin(), static_cast<float>(254.0 / 2.78));
    EXPECT_FLOAT_EQ(R::DpiMin(), 91.366905f);
}

struct ReferenceCase {
    int pixel, percent, expected;
};

TEST(CaptureSizeRules, ReferenceSizeIsIntegerDivisionAtLeastOne) {
    // Pixel times 100 over percent: 999 at 200 gives 499.5, cut to 499, and 1 at 200 gives 0,
    // raised to 1. In the last two rows the product exceeds int, yet the result stays at INT_MAX.
    const ReferenceCase cases[] = {{1000, 100, 1000}, {600, 50, 1200},       {999, 200, 499},
                                   {1, 200, 1},       {INT_MAX, 1, INT_MAX}, {INT_MAX, 100, INT_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(R::ReferenceSize(c.pixel, c.percent), c.expected) << c.pixel << " at " << c.percent;
}

struct MaximumCase {
    int refX, refY, maxPixel, maxX, maxY;
};

TEST(CaptureSizeRules, TheLongerReferenceSideGetsTheMaximum) {
    // The other side is scaled by integer division: 500 * 4000 / 1000 is 2000. In the last row 3 *
    // INT_MAX / 1000 is cut to 6442450.
    const MaximumCase cases[] = {{1000, 500, 4000, 4000, 2000},
                                 {500, 1000, 4000, 2000, 4000},
                                 {800, 800, 2000, 2000, 2000},
                                 {1000, 333, 1000, 1000, 333},
                                 {3, 1000, INT_MAX, 6442450, INT_MAX}}; // product beyond int
    for (const auto& c : cases) {
        int maxX = 0, maxY = 0;
        R::MaximumSize(c.refX, c.refY, c.maxPixel, maxX, maxY);
        EXPECT_EQ(maxX, c.maxX) << c.refX << "x" << c.refY;
        EXPECT_EQ(maxY, c.maxY) << c.refX << "x" << c.refY;
    }
}

TEST(CaptureSizeRules, LimitsApplyInTheirOrder) {
    // Pixels: the maximum first, then the reference, which wins when it lies above the maximum.
    EXPECT_EQ(R::PixelLimit(5000, 4000, 1000), 4000);
    EXPECT_EQ(R::PixelLimit(10, 4000, 1000), 1000);
    // 900 is lowered to 800, then raised to the reference of 1000.
    EXPECT_EQ(R::PixelLimit(900, 800, 1000), 1000);
    // Lengths likewise: maximum, then minimum.
    float length = 50.0f;
    R::LengthLimit(length, 40.0f, 45.0f);
    EXPECT_EQ(length, 45.0f);
    // The resolution at construction: the lower end, then the upper.
    EXPECT_EQ(R::LimitedDpi(72.0f), R::DpiMin());
    EXPECT_EQ(R::LimitedDpi(1200.0f), 1000.0f);
}

TEST(CaptureSizeRules, PercentageIsQuotientThenHundredInDouble) {
    // 1150 / 1000 has no exact double and lies just below 1.15, so times 100 it stays below 115
    // and truncates to 114. Narrowing to float rounds it back to 115.
    EXPECT_LT(R::Percentage(1150, 1000), 115.0);
    EXPECT_EQ(R::Trunc(R::Percentage(1150, 1000)), 114);
    EXPECT_EQ(static_cast<float>(R::Percentage(1150, 1000)), 115.0f);
    EXPECT_EQ(R::FirstPercentage(1150, 1000), 115);
}

TEST(CaptureSizeRules, PixelsFromLengthTruncate) {
    // 25.4 cm in single precision lie just below 1000 pixels at 100 per inch.
    EXPECT_EQ(R::PixelsFromLength(25.4f, 100.0f, 4000, 1), 999);
    EXPECT_EQ(R::PixelsFromLength(25.4f, 100.0f, 4000, 1000), 1000);
    // The limit has to apply before the conversion, since converting a float beyond int's range is
    // undefined.
    EXPECT_EQ(R::PixelsFromLength(1e30f, 100.0f, 4000, 1000), 4000); // no overflow
}

TEST(CaptureSizeRules, AspectIsSinglePrecisionQuotientFirst) {
    // 12.7 / 25.4 is 0.5, times 2500 is 1250; below, 2500 is cut to the maximum of 2000.
    EXPECT_EQ(R::AspectPixels(12.7f, 25.4f, 2500, 2000, 500), 1250);
    EXPECT_EQ(R::AspectPixels(12.7f, 25.4f, 5000, 2000, 500), 2000);
    const float ratio = 1.0f / 3.0f;
    EXPECT_EQ(R::AspectPixels(1.0f, 3.0f, 3000, INT_MAX, 1), static_cast<int>(ratio * 3000.0f));
}

struct TypedDpiCase {
    float typed, width, height;
    int maxX, maxY;
    float expected;
};

TEST(CaptureSizeRules, TypedResolutionIsPositiveAndFitsTheMaxima) {
    // 25.4 by 12.7 cm, or 10 by 5 inches, so a maximum of 4000 by 2000 allows 400 per inch on both
    // sides.
    const float w = static_cast<float>(1000 * 2.54 / 100), h = static_cast<float>(500 * 2.54 / 100);
    const TypedDpiCase cases[] = {
        {300, w, h, 4000, 2000, 300},
        {500, w, h, 4000, 2000, 400},
        {0, w, h, 4000, 2000, 1},
        {-5, w, h, 4000, 2000, 1},
        {2000, w, h, 100000, 50000, 2000},
        {500, w, h, 4000, 1000, 200}, // the height's limit applies after the width's
        // A maximum of no pixels would lower it to 0 and lengths without end: 1 instead.
        {300, w, h, 1, 0, 1},
        {300, w, h, 0, 0, 1},
        // Lowered below 1 by small maxima, a resolution keeps its value.
        {300, w, h, 5, 5, 0.5f},
        {300, w, h, 5, 2, 0.4f},
        {300, w, h, 1, 1, 0.1f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(R::TypedDpi(c.typed, c.width, c.height, c.maxX, c.maxY), c.expected) << c.typed;
}

TEST(CaptureSizeRules, UnitChangeLimitsTheShownResolution) {
    EXPECT_EQ(R::UnitChangeDpi(2000.0f, 0), 1000.0f);
    EXPECT_EQ(R::UnitChangeDpi(10.0f, 0), R::DpiMin());
    // The result is per inch: 50 per centimetre is 127.
    EXPECT_EQ(R::UnitChangeDpi(50.0f, 1), 50.0f * 2.54f);
}

TEST(CaptureSizeRules, SliderLowerBounds) {
    EXPECT_EQ(R::SliderPixels(999.9f, 1000), 1000);
    EXPECT_EQ(R::SliderPixels(2500.7f, 1000), 2500);
    EXPECT_EQ(R::SliderPercent(99.9f), 100);
    // 1000 pixels at 100 per inch are 25.4 cm or 10 inches, so 5 is raised to that.
    EXPECT_EQ(R::SliderLength(5.0f, 1000, 100.0f, 1), static_cast<float>(1000 * 2.54 / 100));
    EXPECT_EQ(R::SliderLength(5.0f, 1000, 100.0f, 0), 10.0f);
    EXPECT_EQ(R::SliderLength(30.0f, 1000, 100.0f, 1), 30.0f);
    float dpi = 0;
    EXPECT_EQ(R::SliderDpi(50.0f, 0, dpi), R::DpiMin());
    EXPECT_EQ(dpi, R::DpiMin());
    // Returns the value in the shown unit and stores the one per inch: 10 per centimetre is 25.4
    // per inch, below the minimum, so about 35.97 is shown.
    EXPECT_EQ(R::SliderDpi(10.0f, 1, dpi), static_cast<float>(R::DpiMin() / 2.54));
    EXPECT_EQ(R::SliderDpi(50.0f, 1, dpi), 50.0f);
    EXPECT_EQ(dpi, static_cast<float>(50.0f * 2.54));
}

TEST(CaptureSizeRules, NonsenseConstructionInputsCountAsSane) {
    EXPECT_EQ(R::SafeSize(0), 1);
    EXPECT_EQ(R::SafeSize(-7), 1);
    EXPECT_EQ(R::SafeSize(7), 7);
    EXPECT_EQ(R::SafePercent(0), 100);
    EXPECT_EQ(R::SafePercent(-1), 100);
    EXPECT_EQ(R::SafePercent(50), 50);
    EXPECT_EQ(R::SafeDpi(0.0f), R::DpiMin());
    EXPECT_EQ(R::SafeDpi(-72.0f), R::DpiMin());
    EXPECT_EQ(R::SafeDpi(NAN), R::DpiMin());
    // Only senseless values are replaced here; 72 is below the minimum but stays, and LimitedDpi
    // is what raises it.
    EXPECT_EQ(R::SafeDpi(72.0f), 72.0f);
}

} // namespace
