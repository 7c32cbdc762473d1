// kovcapture's pictures as a user sees them: anti-aliased, on a transparent background, the
// model upright in every preset view whatever its file's up axis, and framed to fill the
// picture. Small windows: every capture takes a fraction of a second.
#include "KOVCaptureProcess.h"
#include "KOVImageCompare.h"
#include "KOVPixelImage.h"
#include "KOVPngFile.h"
#include "KOVRef.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kModels = KOV_MODEL_DIR;
// One house in three files: y up (glTF, OBJ) and z up (STL).
const std::string kGltf = kModels + "/house_yup.gltf";
const std::string kObj = kModels + "/house_yup.obj";
const std::string kStl = kModels + "/house_zup.stl";
constexpr int kWindowW = 200, kWindowH = 160;

KOVRef<KOVPixelImage> CapturePng(const TempDir& dir, std::vector<std::string> args, const std::string& name) {
    const std::vector<std::string> common = {
        "--window", std::to_string(kWindowW) + "x" + std::to_string(kWindowH), "-o", name};
    args.insert(args.end(), common.begin(), common.end());
    const KOVProcessResult run = KOVRunCapture(args, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::string error;
    KOVRef<KOVPixelImage> image(KOVReadPngFile(dir.file(name), nullptr, error));
    EXPECT_TRUE(image) << error;
    if (image) {
        EXPECT_EQ(image->GetFormat(), KOVPixelFormatRGBA);
    }
    return image;
}

int Alpha(const KOVPixelImage& image, int x, int y) {
    return image.GetPixelsToRead()[(static_cast<size_t>(y) * image.GetWidth() + x) * 4 + 3];
}

// Where the model is: pixels of alpha at least half, lines bottom first.
struct Mask {
    int width = 0, height = 0;
    std::vector<bool> inside;
    bool At(int x, int y) const { return inside[static_cast<size_t>(y) * width + x]; }
};

Mask MaskOf(const KOVPixelImage& image) {
    Mask mask;
    mask.width = image.GetWidth();
    mask.height = image.GetHeight();
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            mask.inside.push_back(Alpha(image, x, y) >= 128);
    return mask;
}

double MaskDifference(const Mask& a, const Mask& b) {
    if (a.width != b.width || a.height != b.height)
        return 1.;
    size_t differing = 0;
    for (size_t i = 0; i < a.inside.size(); ++i)
        differing += a.inside[i] != b.inside[i];
    return static_cast<double>(differing) / static_cast<double>(a.inside.size());
}

struct Box {
    int xmin = 1 << 30, xmax = -1, ymin = 1 << 30, ymax = -1; // ymax: the top line
    int Width() const { return xmax - xmin + 1; }
    int Height() const { return ymax - ymin + 1; }
};

Box BoxOf(const Mask& mask) {
    Box box;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.At(x, y)) {
                box.xmin = std::min(box.xmin, x);
                box.xmax = std::max(box.xmax, x);
                box.ymin = std::min(box.ymin, y);
                box.ymax = std::max(box.ymax, y);
            }
    return box;
}

// Share of partly covered pixels (alpha strictly between 0 and 255) among the pixels on the
// silhouette: those with both empty and covered pixels in their 3 x 3 neighbourhood.
double InBetweenShareOnSilhouette(const KOVPixelImage& image) {
    int silhouette = 0, inBetween = 0;
    for (int y = 1; y + 1 < image.GetHeight(); ++y)
        for (int x = 1; x + 1 < image.GetWidth(); ++x) {
            bool empty = false, covered = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int a = Alpha(image, x + dx, y + dy);
                    empty |= a == 0;
                    covered |= a == 255;
                }
            if (!(empty && covered))
                continue;
            ++silhouette;
            const int a = Alpha(image, x, y);
            inBetween += a > 0 && a < 255;
        }
    return silhouette ? static_cast<double>(inBetween) / silhouette : 0.;
}

struct TransparentCase {
    const char* name;
    const char* model; // empty: the demo part, with its labels, wide lines and points
    const char* samples;
};

class KovcaptureTransparent : public ::testing::TestWithParam<TransparentCase> {};

// Tiles of a transparent picture carry the same alpha as one direct render; nothing drawn
// means alpha 0, the part is opaque.
TEST_P(KovcaptureTransparent, TiledEqualsDirectCornersClearPartOpaque) {
    const TransparentCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> args = {"--background", "none", "--samples", c.samples, "--size", "600x480"};
    if (*c.model)
        args.insert(args.end(), {"--model", kModels + "/" + c.model});
    const KOVRef<KOVPixelImage> tiled = CapturePng(dir, args, "tiled.png");
    args.push_back("--reference");
    const KOVRef<KOVPixelImage> direct = CapturePng(dir, args, "direct.png");
    ASSERT_TRUE(tiled && direct);
    EXPECT_TRUE(KOVImagesMatch(*tiled, *direct, 0.0001, 2, std::string("transparent-") + c.name));
    const int w = tiled->GetWidth(), h = tiled->GetHeight();
    for (const auto& corner : {std::make_pair(0, 0), std::make_pair(w - 1, 0), std::make_pair(0, h - 1),
                               std::make_pair(w - 1, h - 1)})
        EXPECT_EQ(Alpha(*tiled, corner.first, corner.second), 0) << corner.first << "," << corner.second;
    // The house's wall fills the middle of the picture.
    if (*c.model) {
        EXPECT_EQ(Alpha(*tiled, w / 2, h / 2), 255);
    }
}

const TransparentCase kTransparentCases[] = {
    {"DemoSamples4", "", "4"},
    {"DemoSamples1", "", "1"},
    {"StlSamples8", "house_zup.stl", "8"},
};

INSTANTIATE_TEST_SUITE_P(Background, KovcaptureTransparent, ::testing::ValuesIn(kTransparentCases),
                         [](const ::testing::TestParamInfo<TransparentCase>& info) {
                             return info.param.name;
                         });

// Four samples a pixel soften the silhouette: many of its pixels are partly covered, where
// one sample leaves none.
TEST(KovcapturePoster, FourSamplesSoftenTheSilhouette) {
    TempDir dir;
    const std::vector<std::string> args = {"--model", kStl, "--background", "none", "--size", "600x480"};
    std::vector<std::string> one = args, four = args;
    one.insert(one.end(), {"--samples", "1"});
    four.insert(four.end(), {"--samples", "4"});
    const KOVRef<KOVPixelImage> aliased = CapturePng(dir, one, "one.png");
    const KOVRef<KOVPixelImage> smooth = CapturePng(dir, four, "four.png");
    ASSERT_TRUE(aliased && smooth);
    const double shareOne = InBetweenShareOnSilhouette(*aliased),
                 shareFour = InBetweenShareOnSilhouette(*smooth);
    EXPECT_GE(shareFour, 2. * shareOne);
    EXPECT_GE(shareFour, 0.3) << "one sample: " << shareOne;
}

// The same house written y-up (glTF, OBJ) and z-up (STL) shows the same outline in every
// preset view: upright, its front to the front, not mirrored.
struct ViewCase {
    const char* view;
    bool withObj;
};

class KovcaptureViews : public ::testing::TestWithParam<ViewCase> {};

TEST_P(KovcaptureViews, YUpAndZUpFilesShowTheSameOutline) {
    const ViewCase& c = GetParam();
    TempDir dir;
    const std::vector<std::string> view = {"--view", c.view, "--background", "none"};
    auto capture = [&](const std::string& model, const std::string& name) {
        std::vector<std::string> args = view;
        args.insert(args.end(), {"--model", model});
        return CapturePng(dir, args, name);
    };
    const KOVRef<KOVPixelImage> stl = capture(kStl, "stl.png");
    const KOVRef<KOVPixelImage> gltf = capture(kGltf, "gltf.png");
    ASSERT_TRUE(stl && gltf);
    const Mask stlMask = MaskOf(*stl);
    // Rounding of the two files' coordinates may move an edge pixel or so.
    EXPECT_LE(MaskDifference(MaskOf(*gltf), stlMask), 0.003);
    if (c.withObj) {
        const KOVRef<KOVPixelImage> obj = capture(kObj, "obj.png");
        ASSERT_TRUE(obj);
        EXPECT_LE(MaskDifference(MaskOf(*obj), stlMask), 0.003);
    }
}

const ViewCase kViews[] = {{"iso", true},    {"front", true}, {"back", false},  {"left", false},
                           {"right", false}, {"top", false},  {"bottom", false}};

INSTANTIATE_TEST_SUITE_P(Presets, KovcaptureViews, ::testing::ValuesIn(kViews),
                         [](const ::testing::TestParamInfo<ViewCase>& info) {
                             return std::string(info.param.view);
                         });

// A layout's three views and its 2D drawing (the model from the top) show the same outlines for
// the y-up and the z-up file.
TEST(KovcapturePoster, LayoutOfAYUpModelMatchesTheZUpOne) {
    TempDir dir;
    const std::vector<std::string> layout = {"--layout", "2x2", "--background", "none"};
    std::vector<std::string> stlArgs = layout, gltfArgs = layout;
    stlArgs.insert(stlArgs.end(), {"--model", kStl});
    gltfArgs.insert(gltfArgs.end(), {"--model", kGltf});
    const KOVRef<KOVPixelImage> stl = CapturePng(dir, stlArgs, "stl.png");
    const KOVRef<KOVPixelImage> gltf = CapturePng(dir, gltfArgs, "gltf.png");
    ASSERT_TRUE(stl && gltf);
    EXPECT_LE(MaskDifference(MaskOf(*gltf), MaskOf(*stl)), 0.003);
}

// Seen from the front the z-up house stands on its base, chimney top right, and its outline
// fills 90% of the picture's height, the tighter side for a house taller than wide; --zoom
// scales that share.
TEST(KovcapturePoster, FrontViewStandsUprightAndFillsNinetyPercent) {
    TempDir dir;
    const KOVRef<KOVPixelImage> front =
        CapturePng(dir, {"--model", kStl, "--view", "front", "--background", "none"}, "front.png");
    const KOVRef<KOVPixelImage> half = CapturePng(
        dir, {"--model", kStl, "--view", "front", "--background", "none", "--zoom", "0.5"}, "half.png");
    ASSERT_TRUE(front && half);
    const Mask mask = MaskOf(*front);
    const Box box = BoxOf(mask);
    EXPECT_GT(box.Height(), box.Width());
    EXPECT_NEAR(box.Height(), 0.9 * kWindowH, 0.03 * kWindowH);
    EXPECT_NEAR(BoxOf(MaskOf(*half)).Height(), 0.45 * kWindowH, 0.03 * kWindowH);
    // The top line holds the chimney, right of the middle; the bottom the walls, centred.
    int topSum = 0, topCount = 0;
    for (int x = 0; x < mask.width; ++x)
        if (mask.At(x, box.ymax)) {
            topSum += x;
            ++topCount;
        }
    ASSERT_GT(topCount, 0);
    EXPECT_GT(topSum / topCount, (box.xmin + box.xmax) / 2 + box.Width() / 8);
}

// Feature edges are drawn by default and left out with --edges off.
TEST(KovcapturePoster, FeatureEdgesOutlineTheModel) {
    TempDir dir;
    auto darkPixels = [](const KOVPixelImage& image) {
        int dark = 0;
        const unsigned char* p = image.GetPixelsToRead();
        for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i, p += 4)
            dark += p[3] == 255 && p[0] < 60 && p[1] < 60 && p[2] < 60;
        return dark;
    };
    const KOVRef<KOVPixelImage> edges = CapturePng(dir, {"--model", kStl, "--samples", "1"}, "edges.png");
    const KOVRef<KOVPixelImage> plain =
        CapturePng(dir, {"--model", kStl, "--samples", "1", "--edges", "off"}, "plain.png");
    ASSERT_TRUE(edges && plain);
    // The house's outline and creases run several hundred pixels in this window.
    EXPECT_GT(darkPixels(*edges), darkPixels(*plain) + 300);
}

// Pixels of the demo part's dimensions (labels and their leader lines, drawn in dark blue),
// partly covered ones included.
int64_t DimensionInk(const KOVPixelImage& image) {
    int64_t ink = 0;
    const unsigned char* p = image.GetPixelsToRead();
    for (int64_t i = 0; i < int64_t(image.GetWidth()) * image.GetHeight(); ++i, p += 4)
        ink += p[2] - p[0] > 50 && p[2] - p[1] > 30;
    return ink;
}

// At four times the window's size the labels and leaders, scaled with the picture, cover 16
// times the window's ink; kept in screen pixels only their length grows. The tiled poster
// equals a direct render with the same sizes.
TEST(KovcapturePoster, ScreenSizesGrowWithTheMagnification) {
    TempDir dir;
    const KOVRef<KOVPixelImage> window = CapturePng(dir, {"--samples", "1"}, "window.png");
    const KOVRef<KOVPixelImage> scaled =
        CapturePng(dir, {"--samples", "1", "--size", "800x640"}, "scaled.png");
    const KOVRef<KOVPixelImage> direct =
        CapturePng(dir, {"--samples", "1", "--size", "800x640", "--reference"}, "direct.png");
    const KOVRef<KOVPixelImage> kept =
        CapturePng(dir, {"--samples", "1", "--size", "800x640", "--screen-sizes", "keep"}, "kept.png");
    ASSERT_TRUE(window && scaled && direct && kept);
    const double inkWindow = static_cast<double>(DimensionInk(*window));
    ASSERT_GT(inkWindow, 200.);
    EXPECT_NEAR(DimensionInk(*scaled) / inkWindow, 16., 3.);
    EXPECT_LT(DimensionInk(*kept) / inkWindow, 8.);
    EXPECT_TRUE(KOVImagesMatch(*scaled, *direct, 0.0001, 2, "screen-sizes-scaled"));
}

} // namespace
