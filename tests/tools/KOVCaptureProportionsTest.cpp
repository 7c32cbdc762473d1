// kovcapture on requests in other proportions than the window: framed anew or stretched, the
// tiled capture equals --reference, and a circle stays round or is stretched by sx / sy.
#include "KOVCaptureProcess.h"
#include "KOVImageCompare.h"
#include "KOVPixelImage.h"
#include "KOVPngFile.h"
#include "TempDir.h"
#include "TestImageFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

KOVProcessResult Capture(const TempDir& dir, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env = {}) {
    KOVProcessResult run = KOVRunCapture(args, dir.path(), env);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run;
}

struct ProportionCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
};

void PrintTo(const ProportionCase& c, std::ostream* os) {
    *os << c.name;
}

class KovcaptureProportions : public ::testing::TestWithParam<ProportionCase> {};

// At most 0.01 % of the pixels may differ by more than 2 levels, and no row or column at all.
TEST_P(KovcaptureProportions, TiledCaptureEqualsTheReference) {
    const ProportionCase& c = GetParam();
    TempDir dir;
    const KOVProcessResult tiled = Capture(dir, With(c.args, {"--json", "-o", "tiled.png"}), c.env);
    Capture(dir, With(c.args, {"--reference", "-o", "reference.png"}), c.env);
    KOVRef<KOVPixelImage> a = ReadTestPng(dir.file("tiled.png")), b = ReadTestPng(dir.file("reference.png"));
    ASSERT_TRUE(a && b);
    const int tiles = std::atoi(KOVJsonValue(tiled.out, "columns").c_str()) *
                      std::atoi(KOVJsonValue(tiled.out, "rows").c_str());
    EXPECT_GT(tiles, 1) << "drawn in one piece: " << tiled.out;
    EXPECT_TRUE(KOVImagesMatch(*a, *b, 0.0001, 2, std::string("kovcapture-proportions-") + c.name));
}

// Small windows keep each case well under a second: "--fit frame" frames the request anew about
// the given window's area, a --window alone stretches it.
const std::vector<std::string> kFramed = {"--window", "200x160", "--fit", "frame"};
const std::vector<std::string> kStretched = {"--window", "200x160"};

const ProportionCase kProportionCases[] = {
    {"Wide16x9Framed", With(kFramed, {"--size", "560x315"}), {}},
    {"Wide16x9Stretched", With(kStretched, {"--size", "560x315"}), {}},
    {"Wide16x9ParallelFramed", With(kFramed, {"--size", "560x315", "--projection", "parallel"}), {}},
    {"FourByThreeStretched", With(kStretched, {"--size", "480x360", "--projection", "parallel"}), {}},
    {"SquareFramed", With(kFramed, {"--size", "400x400"}), {}},
    {"PortraitAStretched", With(kStretched, {"--size", "300x424", "--view", "front"}), {}},
    {"PortraitAFramed", With(kFramed, {"--size", "300x424", "--projection", "parallel"}), {}},
    {"ThreeToOneFramed", With(kFramed, {"--size", "750x250"}), {}},
    {"OneToThreeStretched", With(kStretched, {"--size", "250x750"}), {}},
    // The default window, framed for it: 1000 x 800 again, at odd sizes.
    {"OddSizesDefaultWindow", {"--size", "3001x2399", "--compression", "1"}, {}},
    {"BufferSmallerThanTheWindow",
     With(kStretched, {"--size", "560x315"}),
     {{"KOV_MAX_PBUFFER_SIZE", "150x150"}}},
    // 720 x 405 divides into 4 x 3 tiles of 180 x 135, so the uncorrected grid is exact too.
    {"EdgeCorrectionOff", With(kStretched, {"--size", "720x405"}), {{"KOVPrintShiftCorrect", "NO"}}},
    {"SideBySideFramed", With(kFramed, {"--size", "560x315", "--layout", "2h"}), {}},
    {"StackedStretched", With(kStretched, {"--size", "300x424", "--layout", "2v"}), {}},
    {"TwoByTwoWithDrawingStretched", With(kStretched, {"--size", "560x315", "--layout", "2x2"}), {}},
    // Twice the A-series size: each quarter's piece needs more than one tile of the window's size.
    {"TwoByTwoWithDrawingFramed", With(kFramed, {"--size", "600x848", "--layout", "2x2"}), {}},
    {"MixedFramed", With(kFramed, {"--size", "560x315", "--layout", "mixed"}), {}},
    {"AreaOfInterestStretched", With(kStretched, {"--size", "400x150", "--viewport", "40,32,140,112"}), {}},
};

INSTANTIATE_TEST_SUITE_P(Requests, KovcaptureProportions, ::testing::ValuesIn(kProportionCases),
                         [](const ::testing::TestParamInfo<ProportionCase>& info) {
                             return info.param.name;
                         });

// A flat disc of radius 1 in the x-y plane, seen from the top by --view top.
void WriteDisc(const std::string& path) {
    std::ofstream out(path);
    constexpr int segments = 256;
    out << "v 0 0 0\n";
    for (int i = 0; i < segments; ++i) {
        const double a = 6.283185307179586 * i / segments;
        out << "v " << std::cos(a) << " " << std::sin(a) << " 0\n";
    }
    for (int i = 0; i < segments; ++i)
        out << "f 1 " << 2 + i << " " << 2 + (i + 1) % segments << "\n";
}

// Width over height of the bounding box of the pixels that are not the white background.
double InkAspect(const KOVPixelImage& image, int& inkWidth) {
    int x0 = image.GetWidth(), x1 = -1, y0 = image.GetHeight(), y1 = -1;
    const int b = image.GetBytesPerPixel();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const unsigned char* p = image.GetPixelsToRead() + (size_t(y) * image.GetWidth() + x) * b;
            if (p[0] > 200 && p[1] > 200 && p[2] > 200)
                continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    inkWidth = x1 - x0 + 1;
    return x1 < 0 ? 0. : double(x1 - x0 + 1) / double(y1 - y0 + 1);
}

struct DiscCase {
    const char* name;
    std::vector<std::string> args;
    double expectedAspect; // of the disc in the picture
};

void PrintTo(const DiscCase& c, std::ostream* os) {
    *os << c.name;
}

class KovcaptureDisc : public ::testing::TestWithParam<DiscCase> {};

// Without --window a 16:9 request is framed anew and the circle stays round within 1 %; with
// the default window given, the picture is stretched by sx / sy, as the user was told.
TEST_P(KovcaptureDisc, CircleFromTheTopIsRoundUnlessStretched) {
    const DiscCase& c = GetParam();
    TempDir dir;
    WriteDisc(dir.file("disc.obj"));
    const KOVProcessResult run = Capture(dir, With({"--model", "disc.obj", "--up", "z", "--view", "top",
                                                    "--compression", "1", "-o", "disc.png"},
                                                   c.args));
    KOVRef<KOVPixelImage> picture = ReadTestPng(dir.file("disc.png"));
    ASSERT_TRUE(picture);
    int inkWidth = 0;
    const double aspect = InkAspect(*picture, inkWidth);
    EXPECT_GT(inkWidth, 200);
    EXPECT_NEAR(aspect / c.expectedAspect, 1.0, 0.01) << "aspect " << aspect;
    const bool stretched = std::abs(c.expectedAspect - 1.0) > 0.01;
    EXPECT_EQ(run.err.find("stretched") != std::string::npos, stretched) << run.err;
}

const DiscCase kDiscCases[] = {
    {"Framed16x9", {"--size", "1920x1080"}, 1.0},
    {"FramedPortraitA", {"--size", "1240x1754", "--projection", "parallel"}, 1.0},
    {"Stretched16x9", {"--window", "1000x800", "--size", "1920x1080"}, (1920. / 1000.) / (1080. / 800.)},
};

INSTANTIATE_TEST_SUITE_P(Fits, KovcaptureDisc, ::testing::ValuesIn(kDiscCases),
                         [](const ::testing::TestParamInfo<DiscCase>& info) { return info.param.name; });

struct NoteCase {
    const char* name;
    std::vector<std::string> args;
    bool noted;
};

void PrintTo(const NoteCase& c, std::ostream* os) {
    *os << c.name;
}

class KovcaptureStretchNote : public ::testing::TestWithParam<NoteCase> {};

// Said once when the user gave a window (or an area of interest) in other proportions and did
// not ask for the stretch; never when the picture is not stretched or --fit stretch asked.
TEST_P(KovcaptureStretchNote, SaidOnceExactlyWhenThePictureIsStretchedUnasked) {
    const NoteCase& c = GetParam();
    TempDir dir;
    const KOVProcessResult run = Capture(dir, With(c.args, {"-o", "out.png"}));
    size_t count = 0;
    for (size_t at = run.err.find("is stretched"); at != std::string::npos;
         at = run.err.find("is stretched", at + 1))
        ++count;
    EXPECT_EQ(count, c.noted ? 1u : 0u) << run.err;
}

const NoteCase kNoteCases[] = {
    {"WindowInOtherProportions", {"--window", "200x160", "--size", "560x315"}, true},
    {"WindowInItsProportions", {"--window", "200x160", "--size", "601x479"}, false},
    {"StretchAskedFor", {"--window", "200x160", "--size", "560x315", "--fit", "stretch"}, false},
    {"FramedAnew", {"--window", "200x160", "--size", "560x315", "--fit", "frame"}, false},
    {"AreaOfInterestInOtherProportions",
     {"--window", "200x160", "--size", "400x150", "--viewport", "40,32,140,112"},
     true},
    {"ReferenceToo", {"--window", "200x160", "--size", "560x315", "--reference"}, true},
};

INSTANTIATE_TEST_SUITE_P(Notes, KovcaptureStretchNote, ::testing::ValuesIn(kNoteCases),
                         [](const ::testing::TestParamInfo<NoteCase>& info) { return info.param.name; });

} // namespace
