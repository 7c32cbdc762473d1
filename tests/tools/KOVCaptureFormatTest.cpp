// Every picture format into every writer holds the picture the library composes, whatever
// way the grab went: one pass, a grid of tiles, a layout of viewpoints, or no tiling at all
// (whose single pass gives RGB whatever was asked).
#include "KOVCaptureProcess.h"
#include "KOVImageCompare.h"
#include "KOVPixelImage.h"
#include "KOVRef.h"
#include "TempDir.h"
#include "TestImageFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Grid {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
};

const Grid kGrids[] = {
    {"OneTile", {}, {}},
    {"Tiles3x3", {"--size", "600x480"}, {}},
    {"Layout2h", {"--layout", "2h", "--size", "400x160"}, {}},
    {"WindowMode", {"--mode", "window"}, {}},
    {"WithoutTiling", {"--size", "400x320"}, {{"CAPTURE_WITHOUT_TILING", "1"}}},
};

struct Format {
    const char* name;
    int code;
};
const Format kFormats[] = {
    {"grey", KOVPixelFormatGrey}, {"rgb", KOVPixelFormatRGB}, {"rgba", KOVPixelFormatRGBA}};
const char* const kWriters[] = {"png", "tif", "bmp", "jpg", "webp"};

bool IsLossy(const std::string& name) {
    return name.size() > 4 &&
           (name.compare(name.size() - 4, 4, ".jpg") == 0 || name.compare(name.size() - 5, 5, ".webp") == 0);
}

KOVRef<KOVPixelImage> Capture(const Grid& grid, const std::string& format, const std::string& name) {
    TempDir dir;
    std::vector<std::string> args = {"--window", "200x160", "--format", format, "-o", name};
    args.insert(args.end(), grid.args.begin(), grid.args.end());
    const KOVProcessResult run = KOVRunCapture(args, dir.path(), grid.env);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    if (run.exitCode != 0)
        return KOVRef<KOVPixelImage>();
    if (!IsLossy(name))
        return ReadTestImage(dir.file(name));
    // JPEG and WebP are read by Pillow, a reader of their own, and handed over as PNG.
    const KOVProcessResult pillow =
        KOVRunProcess(KOV_PYTHON3,
                      {"-c", "import sys\nfrom PIL import Image\nImage.open(sys.argv[1]).save(sys.argv[2])\n",
                       name, name + ".png"},
                      {}, dir.path());
    EXPECT_EQ(pillow.exitCode, 0) << pillow.err;
    return pillow.exitCode == 0 ? ReadTestImage(dir.file(name + ".png")) : KOVRef<KOVPixelImage>();
}

// The picture the library composes in RGBA, written whole (a BMP is never streamed), once
// per grid.
const KOVPixelImage* Composed(const Grid& grid) {
    static std::map<std::string, KOVRef<KOVPixelImage>> pictures;
    KOVRef<KOVPixelImage>& picture = pictures[grid.name];
    if (!picture)
        picture = Capture(grid, "rgba", "composed.bmp");
    return picture.get();
}

void PrintTo(const Grid& grid, std::ostream* os) {
    *os << grid.name;
}
void PrintTo(const Format& format, std::ostream* os) {
    *os << format.name;
}

using FormatCase = std::tuple<Grid, Format, const char*>;
class KovcaptureFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(KovcaptureFormats, FileHoldsTheComposedPictureInItsFormat) {
    const Grid& grid = std::get<0>(GetParam());
    const Format& format = std::get<1>(GetParam());
    const std::string writer = std::get<2>(GetParam());
    const KOVPixelImage* composed = Composed(grid);
    ASSERT_TRUE(composed);
    KOVRef<KOVPixelImage> expected(
        composed->CreateSubImage(0, 0, composed->GetWidth(), composed->GetHeight()));
    ASSERT_TRUE(expected && expected->ChangeFormat(format.code));
    const std::string name = "picture." + writer;
    const KOVRef<KOVPixelImage> actual = Capture(grid, format.name, name);
    ASSERT_TRUE(actual);
    const std::string diffName = std::string("format-") + grid.name + "-" + format.name + "-" + writer;
    if (IsLossy(name)) {
        // Colour only (neither keeps alpha, WebP no grey), within what lossy coding moves:
        // a format read as another is far off everywhere.
        ASSERT_TRUE(actual->ChangeFormat(KOVPixelFormatRGB) && expected->ChangeFormat(KOVPixelFormatRGB));
        EXPECT_TRUE(KOVImagesMatch(*actual, *expected, 0.03, 48, diffName));
        return;
    }
    // Grey made from the tiles may round a luma one step apart from grey made from the whole
    // picture; a format read as another is far off everywhere.
    EXPECT_TRUE(KOVImagesMatch(*actual, *expected, 0.0, 1, diffName));
}

INSTANTIATE_TEST_SUITE_P(GridsFormatsWriters, KovcaptureFormats,
                         ::testing::Combine(::testing::ValuesIn(kGrids), ::testing::ValuesIn(kFormats),
                                            ::testing::ValuesIn(kWriters)),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name + "_" + std::get<2>(info.param);
                         });

} // namespace
