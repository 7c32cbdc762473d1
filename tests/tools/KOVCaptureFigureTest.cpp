// kovcapture --size and --dpi as a figure is described: every physical or percentage form gives
// the same picture as its pixel form, and the resolution reaches the file per axis, exactly:
// a PNG's pHYs in pixels per metre, a TIFF's XResolution and YResolution.
#include "KOVCaptureProcess.h"
#include "KOVImageCompare.h"
#include "KOVPixelImage.h"
#include "TempDir.h"
#include "TestImageFiles.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Stays unfound with zeros unless a reader sees a resolution in the unit its format is expected to
// hold, so check found before comparing. Values from a PNG and a TIFF are in different units and
// must not be compared with each other.
struct Resolution {
    bool found = false;
    double x = 0., y = 0.; // PNG: pixels per metre; TIFF: per inch
};

// The pHYs chunk as it stands in the file, pixels per metre (unit 1).
Resolution PngResolution(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    // PNG integers are big-endian. Nothing here checks the range, so the caller must know that
    // four bytes from at exist.
    auto u32 = [&bytes](size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
               bytes[at + 3];
    };
    Resolution r;
    // The first chunk follows the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the
    // data and a 4-byte checksum; the condition keeps the length and type readable in a truncated
    // file.
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const uint32_t length = u32(at);
        // The nine data bytes are x at +8, y at +12 and the unit at +16, hence 17 bytes must be
        // present before they are read.
        if (std::string(bytes.begin() + at + 4, bytes.begin() + at + 8) == "pHYs" && length == 9 &&
            at + 17 <= bytes.size() && bytes[at + 16] == 1) {
            r = {true, double(u32(at + 8)), double(u32(at + 12))};
            break;
        }
        // The 12 bytes are length, type and checksum: an IHDR with 13 data bytes at 8 leads on to
        // 33.
        at += 12 + length;
    }
    return r;
}

Resolution TiffResolution(const std::string& path) {
    Resolution r;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff)
        return r;
    // TIFFGetField takes variable arguments and writes through the pointers, so these types must
    // be exactly the ones libtiff uses for the tags: float for the resolutions, 16 bits for the
    // unit.
    float x = 0.f, y = 0.f;
    uint16_t unit = 0;
    // A file without a stored unit, or with one other than inches, counts as having no resolution.
    r.found = TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) == 1 &&
              TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) == 1 &&
              TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit) == 1 && unit == RESUNIT_INCH;
    r.x = x;
    r.y = y;
    TIFFClose(tiff);
    return r;
}

// The ending is matched case-sensitively, and every other name is parsed as a PNG.
Resolution ResolutionOf(const std::string& path) {
    return path.size() > 4 && path.substr(path.size() - 4) == ".tif" ? TiffResolution(path)
                                                                     : PngResolution(path);
}

struct FigureCase {
    const char* name;
    std::vector<std::string> figure; // the size as a figure ...
    std::vector<std::string> pixels; // ... and as its pixels
    // A fraction of a pixel is dropped, not rounded: 59.4 mm at 100 dpi is 233.86 pixels and gives
    // 233.
    int width, height;
    double xResolution, yResolution; // as the file holds it
    const char* output;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in place of its raw
// bytes.
void PrintTo(const FigureCase& c, std::ostream* os) {
    *os << c.name;
}

class KovcaptureFigure : public ::testing::TestWithParam<FigureCase> {};

TEST_P(KovcaptureFigure, GivesThePictureAndResolutionOfThePixelForm) {
    const FigureCase& c = GetParam();
    TempDir dir;
    // Only the ending of the case's output is used, as ".tif" from "a.tif"; the two runs need
    // names of their own to share one directory.
    const std::string extension = std::string(c.output).substr(std::string(c.output).find('.'));
    std::vector<std::string> a = c.figure, b = c.pixels;
    // The -o must come last, since the file name pushed next is its value. The window is also what
    // percentages refer to: 62.5% of 160x120 is 100x75.
    for (auto* args : {&a, &b})
        args->insert(args->end(), {"--window", "160x120", "--json", "-o"});
    a.push_back(dir.file("figure" + extension));
    b.push_back(dir.file("pixels" + extension));
    const KOVProcessResult figure = KOVRunCapture(a, dir.path()), pixels = KOVRunCapture(b, dir.path());
    ASSERT_EQ(figure.exitCode, 0) << figure.err;
    ASSERT_EQ(pixels.exitCode, 0) << pixels.err;
    EXPECT_EQ(KOVJsonValue(figure.out, "width"), std::to_string(c.width));
    EXPECT_EQ(KOVJsonValue(figure.out, "height"), std::to_string(c.height));
    KOVRef<KOVPixelImage> p = ReadTestImage(dir.file("figure" + extension)),
                          q = ReadTestImage(dir.file("pixels" + extension));
    ASSERT_TRUE(p && q);
    EXPECT_TRUE(KOVImagesMatch(*p, *q, 0.0, 0, std::string("kovcapture-figure-") + c.name));
    const Resolution r = ResolutionOf(dir.file("figure" + extension)),
                     s = ResolutionOf(dir.file("pixels" + extension));
    ASSERT_TRUE(r.found && s.found);
    // Exact comparison works because whole pixels per metre fit a double, and 72.5 and 96.25 are
    // exact even in TIFF's float.
    EXPECT_EQ(r.x, c.xResolution);
    EXPECT_EQ(r.y, c.yResolution);
    EXPECT_EQ(r.x, s.x);
    EXPECT_EQ(r.y, s.y);
}

// pHYs holds round(dpi / 0.0254) per metre: 300 dpi 11811, 150 dpi 5906, 72.5 dpi 2854.
// clang-format off
const FigureCase kFigureCases[] = {
    // name                  as a figure                                 as its pixels                                 width height x resolution y resolution output
    {"Millimetres",          {"--size", "84.1x59.4mm", "--dpi", "100"},  {"--size", "331x233", "--dpi", "100"},        331,  233,   3937,        3937,        "a.png"},
    {"Centimetres",          {"--size", "21x29.7cm", "--dpi", "30"},     {"--size", "248x350", "--dpi", "30"},         248,  350,   1181,        1181,        "a.png"},
    {"InchesPerAxis",        {"--size", "1.5x1in", "--dpi", "300x150"},  {"--size", "450x150", "--dpi", "300x150"},    450,  150,   11811,       5906,        "a.png"},
    {"InchesToTiff",         {"--dpi", "300x150", "--size", "1.5x1in"},  {"--size", "450x150", "--dpi", "300x150"},    450,  150,   300,         150,         "a.tif"},
    {"FractionalDpi",        {"--size", "4x3in", "--dpi", "72.5"},       {"--size", "290x217", "--dpi", "72.5"},       290,  217,   2854,        2854,        "a.png"},
    {"FractionalDpiToTiff",  {"--size", "4x3in", "--dpi", "72.5x96.25"}, {"--size", "290x288", "--dpi", "72.5x96.25"}, 290,  288,   72.5,        96.25,       "a.tif"},
    {"PercentOfTheWindow",   {"--size", "400%"},                         {"--size", "640x480"},                        640,  480,   3780,        3780,        "a.png"},
    {"PercentWithAFraction", {"--size", "62.5%"},                        {"--size", "100x75"},                         100,  75,    3780,        3780,        "a.png"},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Forms, KovcaptureFigure, ::testing::ValuesIn(kFigureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 1000 mm at 10000 dpi is 393700.79 pixels, cut to 393700. The message must repeat the size as
// typed beside the pixels it came to, since the user never gave a pixel count.
TEST(KovcaptureFigure, APhysicalSizeBeyondTheLimitNamesItsPixels) {
    TempDir dir;
    const KOVProcessResult run =
        KOVRunCapture({"--size", "1000x1000mm", "--dpi", "10000", "-o", "a.png"}, dir.path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("'1000x1000mm' (393700x393700 pixels at 10000 dpi) is out of range"),
              std::string::npos)
        << run.err;
}

} // namespace
