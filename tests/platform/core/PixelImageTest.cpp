/*
 * Tests the in-memory image: construction and its failed state, conversion between pixel formats,
 * and copying out a rectangle. Most tests walk a table of named cases, and SCOPED_TRACE puts the
 * name into the failure message. Expected values come from small hand-worked tables or from the
 * position-based pattern, where a misplaced line or channel shows up as a wrong byte.
 */
#include "ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The ok field selects which set of checks a row gets: full properties for a usable image, or the
// empty state for a failed one.
const struct {
    const char* name;
    int width, height, format;
    bool ok;
} ConstructionCases[] = {
    {"grey", 3, 2, KOVPixelFormatGrey, true},
    {"rgb", 5, 1, KOVPixelFormatRGB, true},
    {"rgba_one_pixel", 1, 1, KOVPixelFormatRGBA, true},
    {"zero_width", 0, 4, KOVPixelFormatRGB, false},
    {"zero_height", 4, 0, KOVPixelFormatRGB, false},
    {"negative_width", -3, 4, KOVPixelFormatRGBA, false},
    {"negative_height", 3, -4, KOVPixelFormatGrey, false},
    {"format_1_unknown", 3, 3, 1, false},
    {"format_4_unknown", 3, 3, 4, false},
    {"format_5_failed", 3, 3, KOVPixelFormatFailed, false},
    {"format_negative", 3, 3, -1, false},
    // Byte counts beyond the 2^40 cap are refused before any allocation is tried.
    {"over_cap_2_to_42_bytes", 1 << 20, 1 << 20, KOVPixelFormatRGBA, false},
    {"int_max_squared_rgba", INT_MAX, INT_MAX, KOVPixelFormatRGBA, false},
    {"int_max_by_1000_rgb", INT_MAX, 1000, KOVPixelFormatRGB, false},
};

TEST(PixelImage, ConstructionSucceedsOrReportsFailed) {
    for (const auto& c : ConstructionCases) {
        SCOPED_TRACE(c.name);
        // A constructor cannot return null, so failure has to be read from the format of the
        // object it leaves behind.
        ImageRef image(new KOVPixelImage(c.width, c.height, c.format));
        if (c.ok) {
            EXPECT_EQ(image->GetFormat(), c.format);
            EXPECT_EQ(image->GetBytesPerPixel(), c.format + 1);
            EXPECT_EQ(image->GetWidth(), c.width);
            EXPECT_EQ(image->GetHeight(), c.height);
            ASSERT_NE(image->GetPixelsToRead(), nullptr);
            // Converting the width first makes the whole product size_t arithmetic instead of int.
            EXPECT_EQ(image->GetByteCount(), size_t(c.width) * c.height * (c.format + 1));
            EXPECT_EQ(image->GetPixelsToRead()[image->GetByteCount() - 1], 0) << "fresh pixels are zero";
        } else {
            EXPECT_EQ(image->GetFormat(), KOVPixelFormatFailed);
            EXPECT_EQ(image->GetPixelsToRead(), nullptr);
            EXPECT_EQ(image->GetPixelsToModify(), nullptr);
            EXPECT_EQ(image->GetByteCount(), 0u);
            // A failed image can still be called: conversions return 0 and the functions that
            // create images return null.
            EXPECT_EQ(image->ChangeFormat(KOVPixelFormatRGB), 0);
            EXPECT_EQ(image->CreateSubImage(0, 0, 1, 1), nullptr);
            EXPECT_EQ(image->CreateZoomedImage(2, 2, 1), nullptr);
        }
    }
}

TEST(PixelImage, DefaultPixelSizeIsPoint278Millimetres) {
    ImageRef image(new KOVPixelImage(2, 2, KOVPixelFormatRGB));
    EXPECT_FLOAT_EQ(image->GetXPixelSize(), 0.278f);
    EXPECT_FLOAT_EQ(image->GetYPixelSize(), 0.278f);
    int w = 0, h = 0;
    image->GetSize(w, h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
}

// Two pixels: (10, 200, 30, 40) and (255, 255, 255, 0).
ImageRef twoPixels(int format) {
    // Grey images take just the first byte of each pixel, giving 10 and 255; RGB images never read
    // the fourth, because makeImage asks for three channels.
    const unsigned char rgba[2][4] = {{10, 200, 30, 40}, {255, 255, 255, 0}};
    return makeImage(2, 1, format, [&](int x, int, int c) {
        if (format == KOVPixelFormatGrey)
            return int(rgba[x][0]);
        return int(rgba[x][c]);
    });
}

const struct {
    const char* name;
    int from, to;
    // Holds both pixels one after the other, and its length doubles as the expected byte count.
    // The grey value 124 shows that 123.81 is rounded to nearest, as cutting it off would give
    // 123.
    std::vector<unsigned char> expected;
} ChangeFormatCases[] = {
    // 0.299 * 10 + 0.587 * 200 + 0.114 * 30 = 123.81
    {"rgba_to_grey", KOVPixelFormatRGBA, KOVPixelFormatGrey, {124, 255}},
    {"rgb_to_grey", KOVPixelFormatRGB, KOVPixelFormatGrey, {124, 255}},
    {"rgba_to_rgb_drops_alpha", KOVPixelFormatRGBA, KOVPixelFormatRGB, {10, 200, 30, 255, 255, 255}},
    {"rgb_to_rgba_opaque", KOVPixelFormatRGB, KOVPixelFormatRGBA, {10, 200, 30, 255, 255, 255, 255, 255}},
    {"grey_to_rgb", KOVPixelFormatGrey, KOVPixelFormatRGB, {10, 10, 10, 255, 255, 255}},
    {"grey_to_rgba", KOVPixelFormatGrey, KOVPixelFormatRGBA, {10, 10, 10, 255, 255, 255, 255, 255}},
    {"rgba_to_rgba_unchanged", KOVPixelFormatRGBA, KOVPixelFormatRGBA, {10, 200, 30, 40, 255, 255, 255, 0}},
};

TEST(PixelImage, ChangeFormatConvertsPixels) {
    for (const auto& c : ChangeFormatCases) {
        SCOPED_TRACE(c.name);
        ImageRef image = twoPixels(c.from);
        ASSERT_EQ(image->ChangeFormat(c.to), 1);
        EXPECT_EQ(image->GetFormat(), c.to);
        EXPECT_EQ(image->GetByteCount(), c.expected.size());
        EXPECT_EQ(pixelsOf(*image), c.expected);
    }
}

// Every line of an odd-sized image is converted, the last byte of the last line included.
TEST(PixelImage, ChangeFormatConvertsEveryLine) {
    // All nine pairs are tried, including the three that convert a format to itself.
    const int formats[] = {KOVPixelFormatGrey, KOVPixelFormatRGB, KOVPixelFormatRGBA};
    for (int from : formats) {
        for (int to : formats) {
            SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
            ImageRef image = makePatternImage(7, 5, from);
            // ChangeFormat works in place, so a second copy keeps the source pixels for the
            // comparison.
            ImageRef reference = makePatternImage(7, 5, from);
            ASSERT_EQ(image->ChangeFormat(to), 1);
            ASSERT_EQ(image->GetByteCount(), size_t(7 * 5 * (to + 1)));
            // Each pixel is also converted alone in a 1 by 1 image, so no conversion formula is
            // repeated here. An error that depends on the position in a line or on the line number
            // makes the two results differ.
            for (int y = 0; y < 5; ++y) {
                for (int x = 0; x < 7; ++x) {
                    // Convert the one pixel alone and compare.
                    ImageRef one =
                        makeImage(1, 1, from, [&](int, int, int c) { return pixelAt(*reference, x, y, c); });
                    ASSERT_EQ(one->ChangeFormat(to), 1);
                    // The format code is one less than the bytes in a pixel, so the last channel
                    // has index to: converting to RGB, code 2, compares channels 0, 1 and 2.
                    for (int c = 0; c <= to; ++c)
                        ASSERT_EQ(pixelAt(*image, x, y, c), pixelAt(*one, 0, 0, c)) << x << "," << y;
                }
            }
        }
    }
}

TEST(PixelImage, ChangeFormatRefusesUnknownCodesAndKeepsTheImage) {
    for (int code : {-1, 1, 4, 5, 6}) {
        ImageRef image = twoPixels(KOVPixelFormatRGB);
        // Copied out beforehand, because a refusal must leave the pixels as well as the format
        // untouched.
        const auto before = pixelsOf(*image);
        EXPECT_EQ(image->ChangeFormat(code), 0) << code;
        EXPECT_EQ(image->GetFormat(), KOVPixelFormatRGB);
        EXPECT_EQ(pixelsOf(*image), before);
    }
}

// x1 and y1 lie one past the last column and line, so 6, 4, 7, 5 is the single top right pixel of
// the 7 by 5 image, and 0, 0, 7, 5 is all of it.
const struct {
    const char* name;
    int x0, y0, x1, y1;
} InsideCases[] = {
    {"inside", 1, 1, 4, 3},           {"whole", 0, 0, 7, 5},         {"bottom_left_corner", 0, 0, 1, 1},
    {"top_right_corner", 6, 4, 7, 5}, {"top_edge_line", 0, 4, 7, 5}, {"right_edge_column", 6, 0, 7, 5},
};

TEST(PixelImage, CreateSubImageCopiesTheRectangle) {
    for (int format : {KOVPixelFormatGrey, KOVPixelFormatRGB, KOVPixelFormatRGBA}) {
        ImageRef image = makePatternImage(7, 5, format);
        // Different from the default and from each other, so the test notices a sub-image that
        // does not take the sizes over or swaps them.
        image->SetPixelSize(0.5f, 0.25f);
        for (const auto& c : InsideCases) {
            SCOPED_TRACE(std::string(c.name) + " format " + std::to_string(format));
            ImageRef sub(image->CreateSubImage(c.x0, c.y0, c.x1, c.y1));
            ASSERT_NE(sub, nullptr);
            EXPECT_EQ(sub->GetFormat(), format);
            ASSERT_EQ(sub->GetWidth(), c.x1 - c.x0);
            ASSERT_EQ(sub->GetHeight(), c.y1 - c.y0);
            EXPECT_FLOAT_EQ(sub->GetXPixelSize(), 0.5f);
            EXPECT_FLOAT_EQ(sub->GetYPixelSize(), 0.25f);
            // Pixel (x, y) of the copy must match the source at (x + x0, y + y0): for
            // right_edge_column, pixel (0, 2) is compared with the pattern at (6, 2).
            for (int y = 0; y < sub->GetHeight(); ++y)
                for (int x = 0; x < sub->GetWidth(); ++x)
                    for (int ch = 0; ch < sub->GetBytesPerPixel(); ++ch)
                        ASSERT_EQ(pixelAt(*sub, x, y, ch), patternByte(x + c.x0, y + c.y0, ch))
                            << "at " << x << "," << y;
        }
    }
}

// Rectangles that are empty, inverted or partly outside the 7 by 5 image. One that only overlaps
// it is refused rather than clipped: past_right covers columns 5 to 7, although the last column is
// 6.
const struct {
    const char* name;
    int x0, y0, x1, y1;
} RefusedCases[] = {
    {"empty_width", 2, 1, 2, 3},    {"empty_height", 1, 3, 4, 3},       {"inverted", 4, 3, 1, 1},
    {"left_of_image", -1, 0, 3, 3}, {"below_image", 0, -1, 3, 3},       {"past_right", 5, 0, 8, 3},
    {"past_top", 0, 3, 3, 6},       {"wholly_outside", 10, 10, 12, 12},
};

TEST(PixelImage, CreateSubImageGivesNullWhenEmptyOrOutside) {
    ImageRef image = makePatternImage(7, 5, KOVPixelFormatRGB);
    // Taken once the source image exists, so the count should be the same after all the refusals.
    const long alive = KOVBaseUnknown::GetLiveObjectCount();
    for (const auto& c : RefusedCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(image->CreateSubImage(c.x0, c.y0, c.x1, c.y1), nullptr);
    }
    EXPECT_EQ(KOVBaseUnknown::GetLiveObjectCount(), alive) << "a refused sub-image leaks no object";
}

} // namespace
