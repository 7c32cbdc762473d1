// kovcapture's pictures for slides and the web: JPEG and WebP files hold the picture the PNG of
// the same capture holds, within what their lossy coding changes; their size limits are refused
// before the grab, naming them.
#include "KOVCaptureProcess.h"
#include "KOVImageCompare.h"
#include "KOVPixelImage.h"
#include "TempDir.h"
#include "TestImageFiles.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

long FileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// The file decoded by the format's own library into an image of `format` (lines bottom first).
KOVRef<KOVPixelImage> DecodeJpeg(const std::string& path, int format) {
    std::vector<unsigned char> bytes = ReadBytes(path);
    tjhandle decoder = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    KOVRef<KOVPixelImage> image;
    if (tjDecompressHeader3(decoder, bytes.data(), bytes.size(), &width, &height, &subsampling,
                            &colourSpace) == 0) {
        image.Reset(new KOVPixelImage(width, height, format));
        const int pixelFormat = format == KOVPixelFormatGrey  ? TJPF_GRAY
                                : format == KOVPixelFormatRGB ? TJPF_RGB
                                                              : TJPF_RGBA;
        if (tjDecompress2(decoder, bytes.data(), bytes.size(), image->GetPixelsToModify(), width, 0, height,
                          pixelFormat, TJFLAG_BOTTOMUP | TJFLAG_ACCURATEDCT) != 0)
            image.Reset();
    }
    tjDestroy(decoder);
    EXPECT_TRUE(image) << path << " is no JPEG libturbojpeg reads";
    return image;
}

KOVRef<KOVPixelImage> DecodeWebp(const std::string& path) {
    std::vector<unsigned char> bytes = ReadBytes(path);
    int width = 0, height = 0;
    uint8_t* rgba = WebPDecodeRGBA(bytes.data(), bytes.size(), &width, &height);
    EXPECT_TRUE(rgba) << path << " is no WebP libwebp reads";
    if (!rgba)
        return KOVRef<KOVPixelImage>();
    KOVRef<KOVPixelImage> image(new KOVPixelImage(width, height, KOVPixelFormatRGBA));
    const size_t rowBytes = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(image->GetPixelsToModify() + size_t(height - 1 - y) * rowBytes,
                    rgba + size_t(y) * rowBytes, rowBytes);
    WebPFree(rgba);
    return image;
}

// Colours times their alpha: what a picture shows over any background. A colour under full
// transparency is no part of the picture (WebP does not keep it).
void Premultiply(KOVPixelImage& image) {
    if (image.GetFormat() != KOVPixelFormatRGBA)
        return;
    unsigned char* p = image.GetPixelsToModify();
    for (size_t i = 0; i < size_t(image.GetWidth()) * size_t(image.GetHeight()); ++i, p += 4)
        for (int k = 0; k < 3; ++k)
            p[k] = static_cast<unsigned char>((p[k] * p[3] + 127) / 255);
}

struct LossyCase {
    const char* name;
    const char* extension;
    const char* format; // --format, and the PNG's
    std::vector<std::string> more;
};

void PrintTo(const LossyCase& c, std::ostream* os) {
    *os << c.name;
}

class LossyFile : public ::testing::TestWithParam<LossyCase> {};

// The demo part (labels, thin lines, gradients: what lossy coding handles worst) at quality 90
// against the PNG of the same capture: at most 1% of the pixels more than 24 levels off in a
// channel (measured: 0.04% for JPEG, 0.5% for WebP), and no row or column off, which a flipped
// or shifted picture would be; a lower quality gives a smaller file.
TEST_P(LossyFile, HoldsTheComposedPictureWithinItsCoding) {
    const LossyCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> base = {"--window", "400x320", "--format", c.format};
    base.insert(base.end(), c.more.begin(), c.more.end());
    auto capture = [&](const std::string& name, std::vector<std::string> more) {
        std::vector<std::string> args = base;
        args.insert(args.end(), more.begin(), more.end());
        args.insert(args.end(), {"-o", dir.file(name)});
        const KOVProcessResult run = KOVRunCapture(args, dir.path());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return dir.file(name);
    };
    const std::string png = capture("composed.png", {});
    const std::string lossy = capture(std::string("picture.") + c.extension, {});
    const std::string small = capture(std::string("small.") + c.extension, {"--quality", "30"});
    KOVRef<KOVPixelImage> expected = ReadTestPng(png);
    const int code = expected ? expected->GetFormat() : KOVPixelFormatRGB;
    KOVRef<KOVPixelImage> actual =
        std::string(c.extension) == "webp" ? DecodeWebp(lossy) : DecodeJpeg(lossy, code);
    ASSERT_TRUE(expected && actual);
    if (actual->GetFormat() != code) { // WebP decodes to RGBA whatever it was given
        ASSERT_TRUE(actual->ChangeFormat(code));
    }
    Premultiply(*expected);
    Premultiply(*actual);
    EXPECT_TRUE(KOVImagesMatch(*actual, *expected, 0.01, 24, std::string("lossy-") + c.name));
    EXPECT_LT(FileSize(small), FileSize(lossy));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, LossyFile,
    ::testing::Values(LossyCase{"jpeg_rgb", "jpg", "rgb", {}}, LossyCase{"jpeg_grey", "jpeg", "grey", {}},
                      LossyCase{"webp_rgba", "webp", "rgba", {}}, LossyCase{"webp_grey", "webp", "grey", {}},
                      // The alpha is kept exactly: WebP codes it losslessly.
                      LossyCase{"webp_transparent", "webp", "rgba", {"--background", "none"}}),
    [](const ::testing::TestParamInfo<LossyCase>& info) { return std::string(info.param.name); });

TEST(LossyFileAlpha, WebpKeepsATransparentBackgroundExactly) {
    TempDir dir;
    for (const char* name : {"a.png", "a.webp"}) {
        const KOVProcessResult run =
            KOVRunCapture({"--window", "200x160", "--background", "none", "-o", dir.file(name)}, dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    KOVRef<KOVPixelImage> png = ReadTestPng(dir.file("a.png"));
    KOVRef<KOVPixelImage> webp = DecodeWebp(dir.file("a.webp"));
    ASSERT_TRUE(png && webp);
    size_t transparent = 0, differing = 0;
    for (size_t i = 0; i < size_t(png->GetWidth()) * size_t(png->GetHeight()); ++i) {
        transparent += png->GetPixelsToRead()[4 * i + 3] == 0;
        differing += png->GetPixelsToRead()[4 * i + 3] != webp->GetPixelsToRead()[4 * i + 3];
    }
    EXPECT_GT(transparent, size_t(png->GetWidth()) * size_t(png->GetHeight()) / 4);
    EXPECT_EQ(differing, 0u);
}

// The JPEG says its resolution (JFIF, dots per inch) and what it shows (a comment).
TEST(LossyFileHeader, JpegCarriesItsResolutionAndDescription) {
    TempDir dir;
    const KOVProcessResult run =
        KOVRunCapture({"--window", "120x96", "--dpi", "300x150", "-o", dir.file("a.jpg")}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<unsigned char> bytes = ReadBytes(dir.file("a.jpg"));
    ASSERT_GT(bytes.size(), 20u);
    EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 11), std::string("JFIF\0", 5));
    EXPECT_EQ(bytes[13], 1) << "density in dots per inch";
    EXPECT_EQ((bytes[14] << 8) | bytes[15], 300);
    EXPECT_EQ((bytes[16] << 8) | bytes[17], 150);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("Software: kovcapture "), std::string::npos);
    EXPECT_NE(text.find("Resolution: 300x150 dpi"), std::string::npos);
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class LossyRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Refused as arguments (exit 2), before any model is read or tile drawn: the sizes would take
// minutes to grab.
TEST_P(LossyRefusal, IsSaidBeforeTheGrab) {
    TempDir dir;
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args)
        if (arg.rfind("out.", 0) == 0)
            arg = dir.file(arg);
    const KOVProcessResult run = KOVRunCapture(args, dir.path());
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LossyRefusal,
    ::testing::Values(
        RefusalCase{"jpeg_too_wide", {"--size", "65536x16", "-o", "out.jpg"}, "at most 65500 pixels a side"},
        RefusalCase{"jpeg_too_high", {"--size", "16x70000", "-o", "out.jpeg"}, "at most 65500 pixels a side"},
        // Past the codec's bound, under the header's: once grabbed, then refused by libjpeg.
        RefusalCase{"jpeg_codec", {"--size", "65501x16", "-o", "out.jpg"}, "at most 65500 pixels a side"},
        RefusalCase{"webp_too_wide", {"--size", "16384x16", "-o", "out.webp"}, "at most 16383 pixels a side"},
        RefusalCase{"quality_for_png", {"--quality", "80", "-o", "out.png"}, "--quality: "},
        RefusalCase{"quality_out_of_range", {"--quality", "0", "-o", "out.jpg"}, "out of range (1 to 100)"},
        RefusalCase{"jpeg_transparent", {"--background", "none", "-o", "out.jpg"}, "keeps no alpha"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

} // namespace
