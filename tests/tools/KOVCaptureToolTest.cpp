// kovcapture end to end on small sizes: its files, its tile deliveries put back together, its
// reference render, and the failures it reports.
#include "KOVCaptureProcess.h"
#include "KOVImageCompare.h"
#include "KOVPixelImage.h"
#include "KOVPngFile.h"
#include "TempDir.h"
#include "TestImageFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace {

// A window small enough that every capture here takes well under a second, large enough
// for the part's labels and lines.
const std::vector<std::string> kSmallWindow = {"--window", "200x160"};

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Captures with the small window and checks that it went well.
KOVProcessResult Capture(const TempDir& dir, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env = {}) {
    KOVProcessResult run = KOVRunCapture(With(kSmallWindow, args), dir.path(), env);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run;
}

// What Pillow, a reader independent of ours, makes of a picture file.
struct PillowView {
    int width = 0, height = 0;
    std::string mode;
    double xDpi = 0.0, yDpi = 0.0;
};

PillowView OpenInPillow(const TempDir& dir, const std::string& path) {
    const std::string script = "from PIL import Image\n"
                               "im = Image.open('" +
                               path +
                               "')\n"
                               "im.load()\n"
                               "dpi = im.info.get('dpi', (0, 0))\n"
                               "print(im.size[0], im.size[1], im.mode, float(dpi[0]), float(dpi[1]))\n";
    const KOVProcessResult run = KOVRunProcess(KOV_PYTHON3, {"-c", script}, {}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << "Pillow could not open " << path << " (scripts/install-deps.sh installs "
                               << "python3-pil): " << run.err;
    PillowView view;
    std::istringstream(run.out) >> view.width >> view.height >> view.mode >> view.xDpi >> view.yDpi;
    return view;
}

struct PngCase {
    const char* name;
    const char* format;
    const char* size;
    const char* dpi;
    int width, height;
    const char* pillowMode;
};

void PrintTo(const PngCase& c, std::ostream* os) {
    *os << c.name;
}

class KovcapturePng : public ::testing::TestWithParam<PngCase> {};

TEST_P(KovcapturePng, OpensInPillowWithItsSizeAndResolution) {
    const PngCase& c = GetParam();
    TempDir dir;
    Capture(dir, {"--format", c.format, "--size", c.size, "--dpi", c.dpi, "-o", "sub/dir/out.png"});
    const PillowView view = OpenInPillow(dir, dir.file("sub/dir/out.png"));
    EXPECT_EQ(view.width, c.width);
    EXPECT_EQ(view.height, c.height);
    EXPECT_EQ(view.mode, c.pillowMode);
    // pHYs holds whole pixels per metre: a resolution comes back within 0.02 dpi.
    EXPECT_NEAR(view.xDpi, std::stod(c.dpi), 0.02);
    EXPECT_NEAR(view.yDpi, std::stod(c.dpi), 0.02);
}

const PngCase kPngCases[] = {
    {"RgbaTiled", "rgba", "420x330", "150", 420, 330, "RGBA"},
    {"RgbWindowSize", "rgb", "200x160", "96", 200, 160, "RGB"},
    {"GreyTiled", "grey", "300x250", "300", 300, 250, "L"},
};

INSTANTIATE_TEST_SUITE_P(Formats, KovcapturePng, ::testing::ValuesIn(kPngCases),
                         [](const ::testing::TestParamInfo<PngCase>& info) { return info.param.name; });

TEST(Kovcapture, WritesBmpWithItsResolution) {
    TempDir dir;
    Capture(dir, {"--format", "rgb", "--size", "260x200", "--dpi", "200", "-o", "out.bmp"});
    const PillowView view = OpenInPillow(dir, dir.file("out.bmp"));
    EXPECT_EQ(view.width, 260);
    EXPECT_EQ(view.height, 200);
    EXPECT_EQ(view.mode, "RGB");
    EXPECT_NEAR(view.xDpi, 200.0, 0.1);
}

// Larger than the window in one direction only: one pass at the window's size, resampled up.
TEST(Kovcapture, RequestLargerInOneDirectionIsResampledUp) {
    TempDir dir;
    const KOVProcessResult run = Capture(dir, {"--size", "400x160", "--json", "-o", "wide.png"});
    EXPECT_EQ(KOVJsonValue(run.out, "columns"), "1");
    EXPECT_EQ(KOVJsonValue(run.out, "rows"), "1");
    Capture(dir, {"-o", "window.png"});
    KOVRef<KOVPixelImage> wide = ReadTestPng(dir.file("wide.png")),
                          window = ReadTestPng(dir.file("window.png"));
    ASSERT_TRUE(wide && window);
    EXPECT_EQ(wide->GetWidth(), 400);
    EXPECT_EQ(wide->GetHeight(), 160);
    KOVRef<KOVPixelImage> expected(window->CreateZoomedImage(400, 160, 1));
    ASSERT_TRUE(expected);
    // The same drawing and the same resampling: no pixel may differ.
    EXPECT_TRUE(KOVImagesMatch(*wide, *expected, 0.0, 0, "kovcapture-resampled-up"));
}

struct DeliveryCase {
    const char* name;
    const char* tiles;
    const char* layout;
    const char* size;
};

void PrintTo(const DeliveryCase& c, std::ostream* os) {
    *os << c.name;
}

class KovcaptureDelivery : public ::testing::TestWithParam<DeliveryCase> {};

// Tiles handed out and put together by kovcapture give the picture the library composes.
TEST_P(KovcaptureDelivery, AssembledTilesEqualTheComposedPicture) {
    const DeliveryCase& c = GetParam();
    TempDir dir;
    const std::vector<std::string> common = {"--layout", c.layout, "--size", c.size, "--json"};
    const KOVProcessResult composed = Capture(dir, With(common, {"-o", "composed.png"}));
    std::vector<std::string> delivery = {"--tiles", c.tiles, "-o", "tiles.png"};
    if (std::string(c.tiles) == "files") // inside the test's directory, removed with it
        delivery = With(delivery, {"--tile-dir", "tiles"});
    const KOVProcessResult delivered = Capture(dir, With(common, delivery));
    if (std::string(c.layout) == "single") { // one viewpoint: the combined grid is its own
        EXPECT_EQ(KOVJsonValue(composed.out, "columns"), KOVJsonValue(delivered.out, "columns"));
    }
    KOVRef<KOVPixelImage> a = ReadTestPng(dir.file("tiles.png")), b = ReadTestPng(dir.file("composed.png"));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(KOVImagesMatch(*a, *b, 0.0, 0, std::string("kovcapture-tiles-") + c.name));
}

const DeliveryCase kDeliveries[] = {
    {"MemorySingle", "memory", "single", "620x500"},
    {"CallbackSingle", "callback", "single", "620x500"},
    {"FilesSingle", "files", "single", "620x500"},
    {"MemorySideBySide", "memory", "2h", "500x400"},
    {"CallbackStacked", "callback", "2v", "500x400"},
    {"FilesTwoByTwo", "files", "2x2", "500x400"},
    {"MemoryTwoByTwo", "memory", "2x2", "500x400"},
    {"CallbackSinglePass", "callback", "single", "200x160"},
    {"CallbackMixed", "callback", "mixed", "600x480"},
};

INSTANTIATE_TEST_SUITE_P(Tiles, KovcaptureDelivery, ::testing::ValuesIn(kDeliveries),
                         [](const ::testing::TestParamInfo<DeliveryCase>& info) { return info.param.name; });

TEST(Kovcapture, TileFilesStayInTheTileDirectoryAndJsonListsThem) {
    TempDir dir;
    const KOVProcessResult run =
        Capture(dir, {"--size", "620x500", "--tiles", "files", "--tile-dir", "tiles", "--json"});
    const int columns = std::stoi(KOVJsonValue(run.out, "columns")),
              rows = std::stoi(KOVJsonValue(run.out, "rows"));
    ASSERT_GT(columns * rows, 1) << run.out;
    const std::vector<std::string> files = KOVJsonStringArray(run.out, "output");
    ASSERT_EQ(files.size(), static_cast<size_t>(columns * rows)) << run.out;
    int coveredWidth = 0, coveredHeight = 0;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) {
            const std::string expected =
                "tiles/image_0_" + std::to_string(c) + "_" + std::to_string(r) + ".bmp";
            const std::string& listed = files[static_cast<size_t>((r - 1) * columns + c - 1)];
            EXPECT_EQ(listed, expected);
            KOVRef<KOVPixelImage> tile = ReadTestBmp(dir.file(expected));
            ASSERT_TRUE(tile);
            if (r == 1)
                coveredWidth += tile->GetWidth();
            if (c == 1)
                coveredHeight += tile->GetHeight();
        }
    EXPECT_EQ(coveredWidth, 620);
    EXPECT_EQ(coveredHeight, 500);

    // The directory again, for a smaller grid: the older tiles are not listed as this capture's.
    const KOVProcessResult again =
        Capture(dir, {"--size", "410x330", "--tiles", "files", "--tile-dir", "tiles", "--json"});
    const int columns2 = std::stoi(KOVJsonValue(again.out, "columns")),
              rows2 = std::stoi(KOVJsonValue(again.out, "rows"));
    ASSERT_LT(columns2 * rows2, columns * rows) << again.out;
    EXPECT_EQ(KOVJsonStringArray(again.out, "output").size(), static_cast<size_t>(columns2 * rows2))
        << again.out;
    EXPECT_EQ(again.out.find("untaken_tile_files"), std::string::npos) << again.out;
}

struct ReferenceCase {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const ReferenceCase& c, std::ostream* os) {
    *os << c.name;
}

class KovcaptureReference : public ::testing::TestWithParam<ReferenceCase> {};

// The reference draws the whole picture in one pass; a tiled capture must agree with it but for
// a few pixels where primitives cross tile borders (wide lines, label boxes): at most 0.2 % of
// the pixels may differ by more than 48 levels, and no row or column may differ as a whole.
// Requests in other proportions than the window, and their tighter budget, are in
// KOVCaptureProportionsTest.
TEST_P(KovcaptureReference, TiledCaptureMatchesTheDirectRender) {
    const ReferenceCase& c = GetParam();
    TempDir dir;
    Capture(dir, With(c.args, {"-o", "tiled.png"}));
    Capture(dir, With(c.args, {"--reference", "-o", "reference.png"}));
    KOVRef<KOVPixelImage> tiled = ReadTestPng(dir.file("tiled.png")),
                          reference = ReadTestPng(dir.file("reference.png"));
    ASSERT_TRUE(tiled && reference);
    EXPECT_TRUE(KOVImagesMatch(*tiled, *reference, 0.002, 48, std::string("kovcapture-reference-") + c.name));
}

const ReferenceCase kReferences[] = {
    {"Iso", {"--size", "620x496"}},
    {"ParallelTop", {"--size", "520x416", "--projection", "parallel", "--view", "top"}},
    {"Viewport", {"--size", "450x360", "--viewport", "20,30,120,110"}},
    {"GreyMultithread", {"--size", "600x480", "--format", "grey", "--multithread"}},
    {"WindowMode", {"--size", "600x480", "--mode", "window", "--no-uniform-background"}},
    {"SideBySide", {"--size", "500x400", "--layout", "2h"}},
    {"Stacked", {"--size", "700x560", "--layout", "2v", "--view", "front"}},
    {"TwoByTwoWithDrawing", {"--size", "500x400", "--layout", "2x2", "--format", "rgb"}},
    {"ParallelTwoByTwoWindowMode",
     {"--size", "600x480", "--layout", "2x2", "--projection", "parallel", "--mode", "window"}},
    // Even viewpoint widths: the capture centres a viewpoint on whole pixels (half its width
    // in integers), so an odd width would shift its picture by half a window pixel.
    {"MixedThirds", {"--window", "210x168", "--size", "630x504", "--layout", "mixed"}},
    // Odd window sides: the quarters of a 2x2 layout are a pixel off the window's proportions.
    {"TwoByTwoOddHeight", {"--window", "250x201", "--size", "250x201", "--layout", "2x2"}},
    {"TwoByTwoOddWidth", {"--window", "251x200", "--size", "502x400", "--layout", "2x2"}},
    {"TwoByTwoOddSides", {"--window", "251x201", "--size", "251x201", "--layout", "2x2", "--samples", "1"}},
};

INSTANTIATE_TEST_SUITE_P(Views, KovcaptureReference, ::testing::ValuesIn(kReferences),
                         [](const ::testing::TestParamInfo<ReferenceCase>& info) { return info.param.name; });

// A unit-less box from (10, 20, 30) to (50, 50, 50), as three of assimp's formats write it.
const float kBox[8][3] = {{10, 20, 30}, {50, 20, 30}, {50, 50, 30}, {10, 50, 30},
                          {10, 20, 50}, {50, 20, 50}, {50, 50, 50}, {10, 50, 50}};
const int kBoxFaces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};

std::string BoxStl() { // without normals, as many exporters write them
    std::ostringstream out;
    out << "solid box\n";
    for (const auto& f : kBoxFaces) {
        out << "facet normal 0 0 0\nouter loop\n";
        for (int i : f)
            out << "vertex " << kBox[i][0] << " " << kBox[i][1] << " " << kBox[i][2] << "\n";
        out << "endloop\nendfacet\n";
    }
    return out.str() + "endsolid box\n";
}

std::string BoxObj() {
    std::ostringstream out;
    for (const auto& v : kBox)
        out << "v " << v[0] << " " << v[1] << " " << v[2] << "\n";
    for (const auto& f : kBoxFaces)
        out << "f " << f[0] + 1 << " " << f[1] + 1 << " " << f[2] + 1 << "\n";
    return out.str();
}

std::string BoxPly() {
    std::ostringstream out;
    out << "ply\nformat ascii 1.0\nelement vertex 8\nproperty float x\nproperty float y\nproperty float z\n"
           "element face 12\nproperty list uchar int vertex_indices\nend_header\n";
    for (const auto& v : kBox)
        out << v[0] << " " << v[1] << " " << v[2] << "\n";
    for (const auto& f : kBoxFaces)
        out << "3 " << f[0] << " " << f[1] << " " << f[2] << "\n";
    return out.str();
}

std::string Base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 2]);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[v & 63] : '=';
    }
    return out;
}

// glTF 2.0 with its buffer inline: eight float positions, then 36 unsigned short indices.
std::string BoxGltf() {
    std::string buffer(reinterpret_cast<const char*>(kBox), sizeof kBox);
    for (const auto& f : kBoxFaces)
        for (int i : f) {
            const auto index = static_cast<uint16_t>(i);
            buffer.append(reinterpret_cast<const char*>(&index), sizeof index);
        }
    std::ostringstream out;
    out << R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
        << R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)"
        << R"("buffers":[{"byteLength":)" << buffer.size()
        << R"(,"uri":"data:application/octet-stream;base64,)" << Base64(buffer) << R"("}],)"
        << R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":96},)"
        << R"({"buffer":0,"byteOffset":96,"byteLength":72}],)"
        << R"("accessors":[{"bufferView":0,"componentType":5126,"count":8,"type":"VEC3",)"
        << R"("min":[10,20,30],"max":[50,50,50]},)"
        << R"({"bufferView":1,"componentType":5123,"count":36,"type":"SCALAR"}]})";
    return out.str();
}

struct ModelCase {
    const char* name;
    const char* file;
    std::string (*content)();
};

void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << c.name;
}

class KovcaptureModel : public ::testing::TestWithParam<ModelCase> {};

// A model read through assimp is drawn, shaded, and framed: its picture sits in the middle.
TEST_P(KovcaptureModel, IsDrawnFramedInTheMiddle) {
    const ModelCase& c = GetParam();
    TempDir dir;
    std::ofstream(dir.file(c.file)) << c.content();
    Capture(dir, {"--model", c.file, "--format", "grey", "-o", "model.png"});
    KOVRef<KOVPixelImage> picture = ReadTestPng(dir.file("model.png"));
    ASSERT_TRUE(picture);
    // The background is uniform white: the model is what is not.
    const int w = picture->GetWidth(), h = picture->GetHeight();
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (picture->GetPixelsToRead()[y * w + x] < 230) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    ASSERT_GE(x1, 0) << "nothing drawn";
    EXPECT_NEAR(0.5 * (x0 + x1), 0.5 * w, 0.1 * w);
    EXPECT_NEAR(0.5 * (y0 + y1), 0.5 * h, 0.1 * h);
    EXPECT_GT(y1 - y0, h / 3) << "framed to fill a good part of the height";
    EXPECT_LT(y1 - y0, h) << "with a margin";
}

const ModelCase kModels[] = {
    {"StlWithoutNormals", "box.stl", BoxStl},
    {"Obj", "box.obj", BoxObj},
    {"Ply", "box.ply", BoxPly},
    {"Gltf", "box.gltf", BoxGltf},
};

INSTANTIATE_TEST_SUITE_P(Formats, KovcaptureModel, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return info.param.name; });

// Viewpoints of unequal widths leave tiles that the combined grid's equal cells never take:
// kovcapture says so rather than write a picture with holes.
TEST(Kovcapture, CombinedListOfUnequalViewpointsIsRefusedNotWrittenWithHoles) {
    TempDir dir;
    const KOVProcessResult run = KOVRunCapture(
        With(kSmallWindow, {"--layout", "mixed", "--size", "600x480", "--tiles", "memory", "-o", "out.png"}),
        dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("not the 600x480 picture"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--tiles callback"), std::string::npos) << run.err;
    EXPECT_FALSE(Exists(dir.file("out.png")));
}

TEST(Kovcapture, ShortMemoryGivesNoFileAndSaysWhatWasNeeded) {
    TempDir dir;
    // 620 x 500 RGBA pixels are 1.2 MiB: far more than the thousand bytes the platform reports.
    // A BMP needs the whole picture composed, and so does a tile list put together.
    for (const char* tiles : {"compose", "memory"}) {
        const std::string out = std::string(tiles) == "compose" ? "out.bmp" : "out.png";
        std::vector<std::string> args = With(kSmallWindow, {"--size", "620x500", "-o", out});
        if (std::string(tiles) != "compose")
            args = With(args, {"--tiles", tiles});
        const KOVProcessResult run = KOVRunCapture(args, dir.path(), {{"KOV_FREE_MEMORY_BYTES", "1000"}});
        EXPECT_EQ(run.exitCode, 1) << tiles;
        EXPECT_NE(run.err.find("memory"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("1.2 MiB"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("1000 bytes"), std::string::npos) << run.err;
        EXPECT_FALSE(Exists(dir.file(out))) << tiles;
    }
    // PNG and TIFF files are written as the tiles come: the picture is never held whole.
    for (const char* out : {"streamed.png", "streamed.tif"}) {
        const KOVProcessResult run = KOVRunCapture(With(kSmallWindow, {"--size", "620x500", "-o", out}),
                                                   dir.path(), {{"KOV_FREE_MEMORY_BYTES", "1000"}});
        EXPECT_EQ(run.exitCode, 0) << out << ": " << run.err;
        EXPECT_TRUE(Exists(dir.file(out))) << out;
    }
}

// On a terminal the library's progress shows as a bar that ends full; in a pipe nothing of it.
TEST(Kovcapture, ShowsProgressOnATerminalOnly) {
    TempDir dir;
    const std::vector<std::string> args =
        With(kSmallWindow, {"--layout", "2h", "--size", "600x480", "-o", "out.png"});
    const KOVProcessResult terminal = KOVRunOnTerminal(KOVCAPTURE_PATH, args, dir.path());
    EXPECT_EQ(terminal.exitCode, 0) << terminal.err;
    EXPECT_NE(terminal.err.find("capturing ["), std::string::npos) << terminal.err;
    EXPECT_NE(terminal.err.find("100%  view 2/2"), std::string::npos) << terminal.err;
    const KOVProcessResult pipe = KOVRunCapture(args, dir.path());
    EXPECT_EQ(pipe.exitCode, 0);
    EXPECT_EQ(pipe.err, "");
}

struct TiffCase {
    const char* name;
    const char* format;
    const char* size; // larger than the window: written strip by strip as the tiles come
    const char* compression;
    std::vector<std::string> extra;
};

void PrintTo(const TiffCase& c, std::ostream* os) {
    *os << c.name;
}

class KovcaptureTiff : public ::testing::TestWithParam<TiffCase> {};

// A TIFF holds exactly the pixels of the PNG of the same capture, whether its strips came from
// the tiles as they were drawn or from one picture, as Pillow reads both, with the resolution.
TEST_P(KovcaptureTiff, HoldsThePixelsOfThePngOfTheSameCapture) {
    const TiffCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> args = {"--format", c.format, "--size", c.size, "--dpi", "150"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    std::vector<std::string> tiff = args, png = args;
    tiff.insert(tiff.end(), {"--compression", c.compression, "--json", "-o", "out.tif"});
    png.insert(png.end(), {"-o", "out.png"});
    const KOVProcessResult run = Capture(dir, tiff);
    Capture(dir, png);
    EXPECT_EQ(KOVJsonValue(run.out, "output"), "out.tif");
    const KOVProcessResult pillow = KOVRunProcess(
        KOV_PYTHON3,
        {"-c",
         "from PIL import Image\na = Image.open('out.tif'); b = Image.open('out.png')\n"
         "print(a.size == b.size, a.mode == b.mode, a.tobytes() == b.tobytes(), round(a.info['dpi'][0]))\n"},
        {}, dir.path());
    ASSERT_EQ(pillow.exitCode, 0) << pillow.err;
    EXPECT_EQ(pillow.out, "True True True 150\n");
}

const TiffCase kTiffs[] = {
    {"RgbTiles", "rgb", "620x500", "6", {}},
    {"RgbaTilesInZstd", "rgba", "430x330", "zstd", {}},
    {"TransparentTiles", "rgba", "430x330", "6", {"--background", "none"}},
    {"GreyTilesUncompressed", "grey", "410x330", "0", {}},
    {"RgbOnePass", "rgb", "150x120", "9", {}},
    {"AreaOfInterestComposed", "rgb", "400x320", "6", {"--viewport", "20,10,120,90"}},
};

INSTANTIATE_TEST_SUITE_P(Files, KovcaptureTiff, ::testing::ValuesIn(kTiffs),
                         [](const ::testing::TestParamInfo<TiffCase>& info) { return info.param.name; });

// With the library told to write handed-out tiles as files, a PNG is composed as before
// rather than streamed from tiles that would never reach it.
TEST(Kovcapture, TileFilesVariableStillGivesTheComposedPicture) {
    TempDir dir;
    Capture(dir, {"--size", "500x400", "-o", "streamed.png"});
    Capture(dir, {"--size", "500x400", "-o", "composed.png"},
            {{"CAPTURE_VIEWER_WITH_FILES", "1"}, {"TILING_TEMP_DIRECTORY", dir.path()}});
    KOVRef<KOVPixelImage> streamed = ReadTestPng(dir.file("streamed.png")),
                          composed = ReadTestPng(dir.file("composed.png"));
    ASSERT_TRUE(streamed && composed);
    EXPECT_TRUE(KOVImagesMatch(*composed, *streamed, 0.0, 0, "tile-files-composed"));
}

// Every phase of the job has its bar, named, ending with its seconds; --json gives the same
// phases' seconds.
TEST(Kovcapture, ProgressNamesReadingCapturingAndWriting) {
    TempDir dir;
    std::ofstream(dir.file("box.stl")) << BoxStl();
    const std::vector<std::string> args =
        With(kSmallWindow, {"--model", "box.stl", "--size", "600x480", "-o", "out.png"});
    const KOVProcessResult terminal = KOVRunOnTerminal(KOVCAPTURE_PATH, args, dir.path());
    EXPECT_EQ(terminal.exitCode, 0) << terminal.err;
    size_t at = 0;
    for (const char* phase : {"reading ", "capturing ", "writing "}) {
        at = terminal.err.find(std::string(phase), at);
        ASSERT_NE(at, std::string::npos) << phase << " missing or out of order in: " << terminal.err;
        // The terminal turns the line's end into "\r\n".
        const size_t end = terminal.err.find(" s\r\n", at);
        ASSERT_NE(end, std::string::npos) << phase << "has no seconds";
        EXPECT_NE(terminal.err.substr(at, end - at).find("100%"), std::string::npos) << phase;
    }
    std::vector<std::string> json = args;
    json.push_back("--json");
    const KOVProcessResult run = KOVRunCapture(json, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* key : {"read_seconds", "grab_seconds", "write_seconds"}) {
        const std::string value = KOVJsonValue(run.out, key);
        ASSERT_FALSE(value.empty()) << key << " missing: " << run.out;
        EXPECT_GE(std::stod(value), 0.0) << key;
    }
}

TEST(Kovcapture, NoOpenGlExitsOneWithAClearMessage) {
    TempDir dir;
    // The vendor-neutral EGL loader finds no driver through a list that names none.
    const KOVProcessResult run = KOVRunCapture(With(kSmallWindow, {"-o", "out.png"}), dir.path(),
                                               {{"__EGL_VENDOR_LIBRARY_FILENAMES", dir.file("none.json")}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("no OpenGL"), std::string::npos) << run.err;
    // What refused, as EGL told it, not only that something did.
    EXPECT_NE(run.err.find("EGL offers no surfaceless platform"), std::string::npos) << run.err;
    EXPECT_FALSE(Exists(dir.file("out.png")));
}

// The output in each form the tools' conventions allow, and -- ending the options.
TEST(Kovcapture, TakesTheOutputInEveryForm) {
    TempDir dir;
    const std::vector<std::vector<std::string>> forms = {
        {"-oshort.png"}, {"--output", "long.png"}, {"--output=inline.png"}, {"-o", "ended.png", "--"}};
    for (const auto& form : forms)
        Capture(dir, form);
    for (const char* name : {"short.png", "long.png", "inline.png", "ended.png"})
        EXPECT_TRUE(Exists(dir.file(name))) << name;
}

} // namespace
