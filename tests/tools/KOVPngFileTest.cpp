// PNG files of pixel images: pixels, line order and resolution survive a round trip, and a
// file that is not a PNG is refused with a reason.
#include "KOVPngFile.h"
#include "KOVCaptureProcess.h"
#include "KOVPixelImage.h"
#include "KOVRef.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

using ImagePtr = KOVRef<KOVPixelImage>;

// Every byte different, and the bottom line unlike the top one, so a flip or a shift shows.
ImagePtr Pattern(int width, int height, int format) {
    ImagePtr image(new KOVPixelImage(width, height, format));
    unsigned char* p = image->GetPixelsToModify();
    // The i / 13 term keeps lines of 256 bytes apart, as in the 64-pixel RGBA case: i * 7 alone
    // repeats every 256 bytes, but with it byte 0 is 0 and byte 256 is 1792 + 19, which leaves 19.
    for (size_t i = 0; i < image->GetByteCount(); ++i)
        p[i] = static_cast<unsigned char>((i * 7 + i / 13) & 0xff);
    return image;
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct RoundTripCase {
    const char* name;
    int format;
    int width, height;
    double dpi;
};

// GoogleTest finds this by argument type and prints the name; otherwise it would dump the bytes of
// the struct.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class PngRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(PngRoundTrip, KeepsPixelsLineOrderAndResolution) {
    const RoundTripCase& c = GetParam();
    TempDir dir;
    ImagePtr image = Pattern(c.width, c.height, c.format);
    std::string error;
    ASSERT_TRUE(KOVWritePngFile(*image, dir.file("a.png"), c.dpi, c.dpi, error)) << error;
    KOVPngResolution resolution;
    ImagePtr back(KOVReadPngFile(dir.file("a.png"), &resolution, error));
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->GetFormat(), c.format);
    EXPECT_EQ(back->GetWidth(), c.width);
    EXPECT_EQ(back->GetHeight(), c.height);
    // This has to stop the test on failure, because memcmp below reads that many bytes from both
    // images.
    ASSERT_EQ(back->GetByteCount(), image->GetByteCount());
    EXPECT_EQ(std::memcmp(back->GetPixelsToRead(), image->GetPixelsToRead(), image->GetByteCount()), 0);
    // Whole pixels per metre: within half a pixel per metre, 0.0127 dpi.
    EXPECT_NEAR(resolution.xDotsPerInch, c.dpi, 0.0127);
    // For example, 72 dpi is 2834.6 pixels per metre, stored as 2835, which reads back as 72.009.
    EXPECT_NEAR(resolution.yDotsPerInch, c.dpi, 0.0127);
}

// Lines of 17 and 9 bytes are no multiple of four, so padding added to lines would show.
const RoundTripCase kRoundTrips[] = {
    {"Grey", KOVPixelFormatGrey, 17, 5, 72.0},
    {"Rgb", KOVPixelFormatRGB, 3, 11, 96.0},
    {"Rgba", KOVPixelFormatRGBA, 64, 33, 300.0},
    {"OnePixel", KOVPixelFormatRGBA, 1, 1, 2400.0},
};

INSTANTIATE_TEST_SUITE_P(Formats, PngRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

// A round trip cannot prove the line order, since a flip in the writer and another in the reader
// cancel out. Pillow counts from the top left, so the top line's 200 must come first.
TEST(PngFile, FileLinesRunTopFirstAsOtherReadersSeeThem) {
    TempDir dir;
    ImagePtr image(new KOVPixelImage(1, 2, KOVPixelFormatGrey));
    image->GetPixelsToModify()[0] = 10;  // bottom line
    image->GetPixelsToModify()[1] = 200; // top line
    std::string error;
    ASSERT_TRUE(KOVWritePngFile(*image, dir.file("a.png"), 96.0, 96.0, error)) << error;
    const KOVProcessResult pillow = KOVRunProcess(
        KOV_PYTHON3,
        {"-c",
         "from PIL import Image; im = Image.open('a.png'); print(im.getpixel((0, 0)), im.getpixel((0, 1)))"},
        {}, dir.path());
    ASSERT_EQ(pillow.exitCode, 0) << pillow.err;
    EXPECT_EQ(pillow.out, "200 10\n");
}

TEST(PngFile, RefusesWhatItCannotWriteOrRead) {
    TempDir dir;
    std::string error;
    // An image without any pixels must be refused with a reason.
    ImagePtr failed(new KOVPixelImage(0, 0, KOVPixelFormatRGB));
    EXPECT_FALSE(KOVWritePngFile(*failed, dir.file("a.png"), 96.0, 96.0, error));
    EXPECT_NE(error.find("no pixels"), std::string::npos) << error;
    ImagePtr image = Pattern(4, 4, KOVPixelFormatRGB);
    EXPECT_FALSE(KOVWritePngFile(*image, dir.file("a.png"), 0.0, 0.0, error));
    // The folder does not exist, and the message must say which path failed.
    EXPECT_FALSE(KOVWritePngFile(*image, dir.file("missing/a.png"), 96.0, 96.0, error));
    EXPECT_NE(error.find("missing/a.png"), std::string::npos) << error;

    std::ofstream(dir.file("text.png")) << "not a picture";
    EXPECT_EQ(KOVReadPngFile(dir.file("text.png"), nullptr, error), nullptr);
    EXPECT_NE(error.find("not a PNG"), std::string::npos) << error;
    // A real PNG cut short: libpng's error comes back as a reason, not a crash.
    ASSERT_TRUE(
        KOVWritePngFile(*Pattern(64, 64, KOVPixelFormatRGBA), dir.file("whole.png"), 96.0, 96.0, error));
    std::ifstream whole(dir.file("whole.png"), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    // Half the file still begins with the PNG signature, so unlike text.png it gets past that
    // check and fails during decoding.
    std::ofstream(dir.file("cut.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    EXPECT_EQ(KOVReadPngFile(dir.file("cut.png"), nullptr, error), nullptr);
    EXPECT_NE(error.find("cut.png"), std::string::npos) << error;
    EXPECT_EQ(KOVReadPngFile(dir.file("none.png"), nullptr, error), nullptr);
}

} // namespace
