/*
 * Checks CreateZoomedImage and KOVResamplePixels against a slow reference filter worked out in
 * doubles. axisWeights gives the weights along one axis, expectedZoom multiplies the two axes
 * together over every source pixel, and the table test allows a difference of one per byte. The
 * other tests need no reference: they pin block averages, flat images, colour next to transparent
 * pixels, pixel size in millimetres, refused sizes, and equal bytes for different thread counts.
 */
#include "ImageTestHelpers.h"
#include "KOVPixelResampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace {

// Weight of source index j in output index i along one axis, straight from the definition:
// the covered fraction of the output footprint where the axis shrinks, the two nearest
// source centres where it grows (centres aligned, clamped at the edges).
std::vector<std::vector<double>> axisWeights(int source, int target) {
    // One row per output index, one column per source index. Each row adds up to 1, which is why a
    // uniform image has to stay uniform.
    std::vector<std::vector<double>> w(target, std::vector<double>(source, 0.0));
    const double s = double(source) / target;
    for (int i = 0; i < target; ++i) {
        if (source == target) {
            w[i][i] = 1.0;
        } else if (target < source) {
            // The overlap of source cell [j, j+1) with the footprint [i*s, (i+1)*s), divided by
            // the footprint's length; the outer max turns "no overlap" into 0. For 5 to 2, s is
            // 2.5 and output 0 covers 0 to 2.5, which gives 0.4, 0.4, 0.2, 0, 0.
            for (int j = 0; j < source; ++j)
                w[i][j] = std::max(0.0, std::min(j + 1.0, (i + 1) * s) - std::max(double(j), i * s)) / s;
        } else {
            // Position of the output centre measured in source centres. For 2 to 4, s is 0.5 and
            // the raw positions -0.25, 0.25, 0.75, 1.25 become 0, 0.25, 0.75, 1 after the clamp,
            // so the outermost outputs copy the edge pixels.
            const double p = std::clamp((i + 0.5) * s - 0.5, 0.0, source - 1.0);
            const int j = int(std::floor(p));
            w[i][j] += 1.0 - (p - j);
            // At the last source centre j + 1 would run past the row, so it folds back onto j with
            // a weight of 0. Adding matters here: a plain assignment would overwrite the 1 just
            // stored.
            w[i][std::min(j + 1, source - 1)] += p - j;
        }
    }
    return w;
}

// A single pixel with alpha below 255 switches the whole image to alpha weighting. For a fully
// opaque image both formulas give the same colour, since the constant 255 cancels out.
bool hasTransparency(const KOVPixelImage& src) {
    if (src.GetFormat() != KOVPixelFormatRGBA)
        return false;
    for (int y = 0; y < src.GetHeight(); ++y)
        for (int x = 0; x < src.GetWidth(); ++x)
            if (pixelAt(src, x, y, 3) != 255)
                return true;
    return false;
}

// With alpha, colours are averaged weighted by their alpha (premultiplied), except where the
// output has no alpha left, which keeps the plain average.
ImageRef expectedZoom(const KOVPixelImage& src, int width, int height) {
    const auto wx = axisWeights(src.GetWidth(), width);
    const auto wy = axisWeights(src.GetHeight(), height);
    const bool premultiplied = hasTransparency(src);
    return makeImage(width, height, src.GetFormat(), [&](int x, int y, int c) {
        double sum = 0.0, alpha = 0.0, weighted = 0.0;
        for (int k = 0; k < src.GetHeight(); ++k)
            for (int j = 0; j < src.GetWidth(); ++j) {
                // The filter is separable: the weight of a source pixel is the product of its
                // weight along y and its weight along x.
                const double w = wy[y][k] * wx[x][j];
                sum += w * pixelAt(src, j, k, c);
                if (premultiplied) {
                    alpha += w * pixelAt(src, j, k, 3);
                    weighted += w * pixelAt(src, j, k, c) * pixelAt(src, j, k, 3);
                }
            }
        // Alpha itself takes the plain sum. The limit of 0.5 is where the output alpha rounds to 1
        // instead of 0, and it also keeps the division away from zero. Red 255 at alpha 192 beside
        // red 0 at alpha 64, weighted equally: alpha is 128, weighted is 24480, and the result is
        // 191.
        if (premultiplied && c < 3 && alpha >= 0.5)
            return int(std::lround(weighted / alpha));
        return int(std::lround(sum));
    });
}

// Source size, then output size. The axes are filtered independently, so the cases mix shrinking,
// growing and unchanged axes, and include single pixels, where both neighbours of the growing
// filter are the same one.
const struct {
    const char* name;
    int sw, sh, dw, dh;
} ZoomCases[] = {
    {"shrink_half", 8, 6, 4, 3},         {"shrink_odd", 7, 5, 3, 2},
    {"shrink_to_one_pixel", 5, 3, 1, 1}, {"grow", 3, 2, 7, 5},
    {"grow_one_pixel", 1, 1, 5, 3},      {"grow_odd_factor", 5, 5, 13, 9},
    {"width_only_shrinks", 9, 4, 5, 4},  {"height_only_grows", 5, 3, 5, 11},
    {"shrink_x_grow_y", 11, 3, 4, 8},    {"unchanged", 6, 4, 6, 4},
};

TEST(PixelZoom, MatchesTheSeparableFilterForEveryShape) {
    for (int format : {KOVPixelFormatGrey, KOVPixelFormatRGB, KOVPixelFormatRGBA}) {
        for (const auto& c : ZoomCases) {
            SCOPED_TRACE(std::string(c.name) + " format " + std::to_string(format));
            ImageRef src = makePatternImage(c.sw, c.sh, format);
            ImageRef zoomed(src->CreateZoomedImage(c.dw, c.dh, 1));
            ASSERT_NE(zoomed, nullptr);
            ASSERT_EQ(zoomed->GetFormat(), format);
            ASSERT_EQ(zoomed->GetWidth(), c.dw);
            ASSERT_EQ(zoomed->GetHeight(), c.dh);
            ImageRef expected = expectedZoom(*src, c.dw, c.dh);
            // Float accumulation against double: a value on a rounding boundary may land one off.
            const auto got = pixelsOf(*zoomed);
            const auto want = pixelsOf(*expected);
            // Collects the largest difference so that a bad case fails once and not once per byte.
            // Indexing want by the size of got relies on the format, width and height asserted
            // above.
            int worst = 0;
            for (size_t i = 0; i < got.size(); ++i)
                worst = std::max(worst, std::abs(int(got[i]) - int(want[i])));
            EXPECT_LE(worst, 1);
            if (c.sw == c.dw && c.sh == c.dh) {
                EXPECT_EQ(got, pixelsOf(*src)) << "an unchanged size is a copy";
            }
        }
    }
}

// From 10x6 to 5x3 each footprint covers exactly two whole source pixels per axis, so all four
// weights are 1/4 and no tolerance is needed.
TEST(PixelZoom, HalvingAveragesTwoByTwoBlocksExactly) {
    ImageRef src = makePatternImage(10, 6, KOVPixelFormatRGB);
    ImageRef half(src->CreateZoomedImage(5, 3, 1));
    ASSERT_NE(half, nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 3; ++c) {
                const int sum = pixelAt(*src, 2 * x, 2 * y, c) + pixelAt(*src, 2 * x + 1, 2 * y, c) +
                                pixelAt(*src, 2 * x, 2 * y + 1, c) + pixelAt(*src, 2 * x + 1, 2 * y + 1, c);
                // Adding 2 before the division rounds to nearest with halves going up: a sum of 10
                // is 2.5 and must give 3.
                ASSERT_EQ(pixelAt(*half, x, y, c), (sum + 2) / 4) << x << "," << y << " channel " << c;
            }
}

TEST(PixelZoom, UniformStaysUniformAndLinesStayApartOnTheOtherAxis) {
    for (const auto& c : ZoomCases) {
        SCOPED_TRACE(c.name);
        // The channels are 37, 87, 137 and 187. An alpha of 187 is not opaque, so this also shows
        // that weighting by alpha and dividing it out again returns the same colour.
        ImageRef flat =
            makeImage(c.sw, c.sh, KOVPixelFormatRGBA, [](int, int, int ch) { return 37 + 50 * ch; });
        ImageRef zoomed(flat->CreateZoomedImage(c.dw, c.dh, 1));
        ASSERT_NE(zoomed, nullptr);
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    ASSERT_EQ(pixelAt(*zoomed, x, y, ch), 37 + 50 * ch);
        if (c.sh != c.dh)
            continue;
        // Only the width changes: each line keeps its own value, nothing bleeds across lines.
        ImageRef lines =
            makeImage(c.sw, c.sh, KOVPixelFormatGrey, [](int, int y, int) { return 20 + 40 * y; });
        ImageRef wide(lines->CreateZoomedImage(c.dw, c.dh, 1));
        ASSERT_NE(wide, nullptr);
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x)
                ASSERT_EQ(pixelAt(*wide, x, y, 0), 20 + 40 * y);
    }
}

// A transparent neighbour has no colour to give: averaged straight, (0, 0, 0, 0) beside an
// opaque red would darken the red edge of every silhouette in a picture with alpha.
TEST(PixelZoom, TransparentPixelsLendNoColourToTheirNeighbours) {
    using Pixels = std::vector<std::array<int, 4>>;
    // The "grow" row can be followed by hand: the weights of the red pixel are 1, 0.75, 0.25 and
    // 0, so alpha falls as 255, 191, 64, 0 while the colour stays at 200, 40, 20 until no alpha is
    // left.
    const struct {
        const char* name;
        Pixels source; // one line
        int width;     // of the output line
        Pixels expected;
    } cases[] = {
        {"shrink", {{200, 40, 20, 255}, {0, 0, 0, 0}}, 1, {{200, 40, 20, 128}}},
        {"grow",
         {{200, 40, 20, 255}, {0, 0, 0, 0}},
         4,
         {{200, 40, 20, 255}, {200, 40, 20, 191}, {200, 40, 20, 64}, {0, 0, 0, 0}}},
        {"half transparent", {{100, 100, 100, 128}, {0, 0, 0, 0}}, 1, {{100, 100, 100, 64}}},
        {"two partly transparent colours", {{255, 0, 0, 192}, {0, 0, 255, 64}}, 1, {{191, 0, 64, 128}}},
        // Where nothing is left visible, the colour is the plain average: a transparent white
        // background stays white.
        {"transparent background keeps its colour",
         {{255, 255, 255, 0}, {255, 255, 255, 0}, {200, 40, 20, 255}, {200, 40, 20, 255}},
         2,
         {{255, 255, 255, 0}, {200, 40, 20, 255}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int sw = int(c.source.size());
        // Two identical lines and an unchanged height, so only the horizontal weights act and both
        // output lines must match the one expected line.
        ImageRef src =
            makeImage(sw, 2, KOVPixelFormatRGBA, [&](int x, int, int ch) { return c.source[x][ch]; });
        ImageRef zoomed(src->CreateZoomedImage(c.width, 2, 1));
        ASSERT_NE(zoomed, nullptr);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    EXPECT_NEAR(pixelAt(*zoomed, x, y, ch), c.expected[x][ch], 1)
                        << x << "," << y << " channel " << ch;
    }
}

// Pixel size changes inversely to the pixel count: 8 to 16 columns halves 0.5 to 0.25, and 6 to 2
// lines triples 0.3 to 0.9. The picture stays 4 by 1.8 millimetres.
TEST(PixelZoom, KeepsThePictureSizeInMillimetres) {
    ImageRef src = makePatternImage(8, 6, KOVPixelFormatRGB);
    src->SetPixelSize(0.5f, 0.3f);
    ImageRef zoomed(src->CreateZoomedImage(16, 2, 1));
    ASSERT_NE(zoomed, nullptr);
    EXPECT_FLOAT_EQ(zoomed->GetXPixelSize(), 0.25f);
    EXPECT_FLOAT_EQ(zoomed->GetYPixelSize(), 0.9f);
}

TEST(PixelZoom, RefusesSizesItCannotMake) {
    ImageRef src = makePatternImage(4, 4, KOVPixelFormatRGB);
    // Counted after src exists, so src is in both counts and any difference comes from the refused
    // calls.
    const long alive = KOVBaseUnknown::GetLiveObjectCount();
    // The last pair is positive on both axes and has to be refused for its sheer size, not its
    // sign.
    const struct { int w, h; } refused[] = {{0, 4}, {4, 0}, {-1, 4}, {4, -7}, {INT_MAX, INT_MAX}};
    for (const auto& r : refused)
        EXPECT_EQ(src->CreateZoomedImage(r.w, r.h, 1), nullptr) << r.w << "x" << r.h;
    EXPECT_EQ(KOVBaseUnknown::GetLiveObjectCount(), alive);
}

// Big enough that the work is split into bands across threads; the bands must not show.
TEST(PixelZoom, ResultDoesNotDependOnTheNumberOfThreads) {
    const int sw = 640, sh = 480;
    for (int format : {KOVPixelFormatGrey, KOVPixelFormatRGB, KOVPixelFormatRGBA}) {
        SCOPED_TRACE(format);
        ImageRef src = makePatternImage(sw, sh, format);
        // Relies on each format constant being one less than its number of channels.
        const int channels = format + 1;
        // Holds the pixel pointer of src, so src has to outlive every resampling below.
        const KOVPixelPlane plane{src->GetPixelsToRead(), sw, sh};
        // One size shrinks x and grows y, the other does the reverse, so both kinds of filter run
        // on both axes.
        for (const auto& size : {std::pair{333, 517}, std::pair{1000, 211}}) {
            std::vector<unsigned char> single(size_t(size.first) * size.second * channels);
            ASSERT_TRUE(KOVResamplePixels(plane, channels, single.data(), size.first, size.second, 1));
            for (unsigned threads : {0u, 3u, 8u}) {
                std::vector<unsigned char> many(single.size());
                ASSERT_TRUE(
                    KOVResamplePixels(plane, channels, many.data(), size.first, size.second, threads));
                // Compared byte for byte, with no tolerance: even a last-bit difference in a sum
                // could show as a seam between bands. A count of 0 must give the same bytes too.
                EXPECT_EQ(many, single) << threads << " threads, " << size.first << "x" << size.second;
            }
        }
    }
}

} // namespace
