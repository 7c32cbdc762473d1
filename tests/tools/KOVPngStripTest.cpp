// The PNG writer's strips: pictures cut into strips of any height, compressed on several
// threads and laid end to end, decode to exactly their pixels in libpng and in Pillow, for
// every format, odd widths, single lines and single pixels, and cost no more than a few bytes
// over one strip.
#include "AddressSpace.h"
#include "KOVCaptureProcess.h"
#include "KOVPixelImage.h"
#include "KOVPngFile.h"
#include "KOVPngStreamWriter.h"
#include "KOVPngStripEncoder.h"
#include "KOVRef.h"
#include "StripOrder.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

namespace {

using ImagePtr = KOVRef<KOVPixelImage>;

// Lines of five kinds in turn, so that the adaptive choice meets every filter: noise (none),
// a ramp along the line (sub), a copy of the line above (up), the mean of left and above
// (average), and a smooth surface in two directions (Paeth).
ImagePtr Picture(int width, int height, int format) {
    ImagePtr image(new KOVPixelImage(width, height, format));
    const int b = image->GetBytesPerPixel();
    const size_t row = static_cast<size_t>(width) * b;
    unsigned char* p = image->GetPixelsToModify();
    std::mt19937 random(static_cast<unsigned>(width * 131 + height * 7 + format));
    for (int y = 0; y < height; ++y) {
        unsigned char* line = p + y * row;
        const unsigned char* up = y > 0 ? line - row : nullptr;
        for (size_t i = 0; i < row; ++i) {
            const int left = i >= static_cast<size_t>(b) ? line[i - b] : 0;
            const int above = up ? up[i] : 0;
            switch (y % 5) {
            case 0:
                line[i] = static_cast<unsigned char>(random());
                break;
            case 1:
                line[i] = static_cast<unsigned char>(5 * (i / b) + 40 * (i % b) + y);
                break;
            case 2:
                line[i] = static_cast<unsigned char>(above);
                break;
            case 3:
                line[i] = static_cast<unsigned char>((left + above) / 2 + 3);
                break;
            default:
                line[i] = static_cast<unsigned char>(above + left / 4 + 2 * (i % b));
            }
        }
    }
    return image;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t U32(const std::string& s, size_t at) {
    return uint32_t(static_cast<unsigned char>(s[at])) << 24 |
           uint32_t(static_cast<unsigned char>(s[at + 1])) << 16 |
           uint32_t(static_cast<unsigned char>(s[at + 2])) << 8 |
           uint32_t(static_cast<unsigned char>(s[at + 3]));
}

// The filter byte of each line, read by inflating the file's IDAT chunks with zlib itself
// (which checks the stream's Adler-32); empty when the stream is not valid.
std::vector<int> FilterTypes(const std::string& file, size_t rowBytes, int height) {
    std::string idat;
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = U32(file, at);
        if (file.compare(at + 4, 4, "IDAT") == 0)
            idat += file.substr(at + 8, length);
        at += 12 + length;
    }
    std::vector<unsigned char> raw((rowBytes + 1) * static_cast<size_t>(height) + 1);
    uLongf size = raw.size();
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) != Z_OK ||
        size != raw.size() - 1)
        return {};
    std::vector<int> types;
    for (int y = 0; y < height; ++y)
        types.push_back(raw[static_cast<size_t>(y) * (rowBytes + 1)]);
    return types;
}

struct Format {
    const char* name;
    int code;
};
const Format kFormats[] = {
    {"grey", KOVPixelFormatGrey}, {"rgb", KOVPixelFormatRGB}, {"rgba", KOVPixelFormatRGBA}};

// Every format, sizes from one pixel to odd widths, strips of one line to the whole picture,
// each compression level kind: the pixels come back exactly through libpng and the stream
// inflates whole through zlib.
TEST(PngStrips, AnyStripHeightDecodesToThePixels) {
    const std::array<int, 3> widths = {1, 7, 33};
    const std::array<int, 3> heights = {1, 6, 41};
    const std::array<int, 4> stripLines = {1, 2, 5, 0};
    const std::array<int, 4> levels = {0, 1, 6, 9};
    TempDir dir;
    std::array<int, 5> filterSeen{};
    for (const Format& format : kFormats)
        for (int w : widths)
            for (int h : heights)
                for (int lines : stripLines)
                    for (int level : levels) {
                        SCOPED_TRACE(std::string(format.name) + " " + std::to_string(w) + "x" +
                                     std::to_string(h) + ", strips of " + std::to_string(lines) +
                                     " lines, level " + std::to_string(level));
                        ImagePtr image = Picture(w, h, format.code);
                        KOVPngWriteOptions options;
                        options.level = level;
                        options.stripLines = lines;
                        options.threads = 3;
                        std::string error;
                        ASSERT_TRUE(KOVWritePngFile(*image, dir.file("a.png"), 96.0, 96.0, error, options))
                            << error;
                        ImagePtr back(KOVReadPngFile(dir.file("a.png"), nullptr, error));
                        ASSERT_TRUE(back) << error;
                        ASSERT_EQ(back->GetByteCount(), image->GetByteCount());
                        ASSERT_EQ(back->GetFormat(), format.code);
                        ASSERT_EQ(std::memcmp(back->GetPixelsToRead(), image->GetPixelsToRead(),
                                              image->GetByteCount()),
                                  0);
                        const std::vector<int> types =
                            FilterTypes(ReadAll(dir.file("a.png")),
                                        static_cast<size_t>(w) * image->GetBytesPerPixel(), h);
                        ASSERT_EQ(types.size(), static_cast<size_t>(h)) << "zlib refused the stream";
                        for (int t : types) {
                            ASSERT_GE(t, 0);
                            ASSERT_LE(t, 4);
                            if (level == 0) {
                                EXPECT_EQ(t, 0) << "stored output is not filtered";
                            }
                            ++filterSeen[static_cast<size_t>(t)];
                        }
                    }
    for (int t = 0; t < 5; ++t)
        EXPECT_GT(filterSeen[static_cast<size_t>(t)], 0) << "filter " << t << " was never chosen";
}

// The strips are primed with the window of the strip above: cutting costs a few bytes each.
TEST(PngStrips, CutPictureIsAboutAsSmallAsOneStrip) {
    TempDir dir;
    ImagePtr image = Picture(300, 400, KOVPixelFormatRGB);
    std::string error;
    KOVPngWriteOptions whole;
    whole.stripLines = 400;
    KOVPngWriteOptions cut;
    cut.stripLines = 50;
    cut.threads = 4;
    ASSERT_TRUE(KOVWritePngFile(*image, dir.file("whole.png"), 96.0, 96.0, error, whole)) << error;
    ASSERT_TRUE(KOVWritePngFile(*image, dir.file("cut.png"), 96.0, 96.0, error, cut)) << error;
    const double wholeSize = static_cast<double>(ReadAll(dir.file("whole.png")).size());
    const double cutSize = static_cast<double>(ReadAll(dir.file("cut.png")).size());
    // 8 strips: a sync flush (5 bytes) and an IDAT chunk (12 bytes) each, and a little for
    // the restarted block statistics.
    EXPECT_LT(cutSize, wholeSize * 1.01 + 8 * 17) << "whole " << wholeSize << ", cut " << cutSize;
}

// Pillow, another decoder, reads the files of several strips to the same pixels.
TEST(PngStrips, PillowReadsTheStripsToTheSamePixels) {
    TempDir dir;
    std::ostringstream expected;
    for (const Format& format : kFormats) {
        ImagePtr image = Picture(29, 23, format.code);
        KOVPngWriteOptions options;
        options.stripLines = 4;
        std::string error;
        const std::string name = std::string(format.name) + ".png";
        ASSERT_TRUE(KOVWritePngFile(*image, dir.file(name), 96.0, 96.0, error, options)) << error;
        // Pillow gives lines top first, the image holds them bottom first.
        const size_t row = 29u * image->GetBytesPerPixel();
        uLong crc = crc32(0, nullptr, 0);
        for (int y = 22; y >= 0; --y)
            crc = crc32(crc, image->GetPixelsToRead() + y * row, static_cast<uInt>(row));
        expected << name << " " << crc << "\n";
    }
    const KOVProcessResult pillow = KOVRunProcess(
        KOV_PYTHON3,
        {"-c", "import zlib\nfrom PIL import Image\nfor n in ('grey.png', 'rgb.png', 'rgba.png'):\n"
               "    im = Image.open(n); im.load(); print(n, zlib.crc32(im.tobytes()))\n"},
        {}, dir.path());
    ASSERT_EQ(pillow.exitCode, 0) << pillow.err;
    EXPECT_EQ(pillow.out, expected.str());
}

// Strips that come in any order, each standing alone (a grab's tiles arrive from the bottom),
// make one valid stream: libpng and zlib read every format and strip height to the pixels.
TEST(PngStream, StripsInAnyOrderDecodeToThePixels) {
    TempDir dir;
    for (const Format& format : kFormats)
        for (const auto& size : {std::pair<int, int>{1, 1}, {7, 6}, {33, 41}})
            for (const uint32_t rows : {1u, 4u, 0u})
                for (const int level : {0, 6})
                    for (const int order : {0, 1, 2})
                        for (const bool spill : {false, true}) {
                            SCOPED_TRACE(std::string(format.name) + " " + std::to_string(size.first) + "x" +
                                         std::to_string(size.second) + ", " + std::to_string(rows) +
                                         " rows a strip, level " + std::to_string(level) + ", order " +
                                         std::to_string(order) + (spill ? ", early strips spilled" : ""));
                            ImagePtr image = Picture(size.first, size.second, format.code);
                            KOVPngStreamWriter writer;
                            if (spill)
                                writer.HoldAtMost(0);
                            std::string error;
                            ASSERT_TRUE(writer.Open(dir.file("s.png"), size.first, size.second,
                                                    image->GetBytesPerPixel(), 96.0, 96.0, level, error,
                                                    rows))
                                << error;
                            const std::vector<uint32_t> strips = StripOrder(writer.StripCount(), order, 3);
                            const size_t rowBytes = size_t(size.first) * image->GetBytesPerPixel();
                            for (uint32_t strip : strips) {
                                std::vector<const unsigned char*> lines;
                                for (uint32_t r = strip * writer.RowsPerStrip();
                                     r < std::min<uint32_t>((strip + 1) * writer.RowsPerStrip(), size.second);
                                     ++r)
                                    lines.push_back(image->GetPixelsToRead() +
                                                    (size.second - 1 - r) * rowBytes);
                                ASSERT_TRUE(writer.WriteStrip(strip, lines.data(),
                                                              static_cast<uint32_t>(lines.size())));
                            }
                            ASSERT_TRUE(writer.Finish(error)) << error;
                            ImagePtr back(KOVReadPngFile(dir.file("s.png"), nullptr, error));
                            ASSERT_TRUE(back) << error;
                            ASSERT_EQ(back->GetByteCount(), image->GetByteCount());
                            EXPECT_EQ(std::memcmp(back->GetPixelsToRead(), image->GetPixelsToRead(),
                                                  image->GetByteCount()),
                                      0);
                            EXPECT_EQ(FilterTypes(ReadAll(dir.file("s.png")), rowBytes, size.second).size(),
                                      static_cast<size_t>(size.second))
                                << "zlib refused the stream";
                        }
}

// Strips that stand alone, encoded in turn with one shelf, give the bytes each gives alone:
// a strip of one line repeated is the copy of the one kept only when its line, height, end
// and level are the same.
TEST(PngStrips, AStripOfOneRepeatedLineIsTheSameAsEncodedAlone) {
    constexpr size_t width = 97, bpp = 3, rowBytes = width * bpp;
    const std::vector<unsigned char> white(rowBytes, 255), black(rowBytes, 0);
    std::vector<unsigned char> ramp(rowBytes);
    for (size_t i = 0; i < rowBytes; ++i)
        ramp[i] = static_cast<unsigned char>(i * 3);
    struct Case {
        const char* what;
        const std::vector<unsigned char>* line;
        size_t lines;
        bool last;
        int level;
        const std::vector<unsigned char>* other; // for the middle line, else the line again
    };
    const Case cases[] = {
        {"white, the one kept", &white, 6, false, 6, nullptr},
        {"white again", &white, 6, false, 6, nullptr},
        {"black", &black, 6, false, 6, nullptr},
        {"a ramp", &ramp, 6, false, 6, nullptr},
        {"white, fewer lines", &white, 5, false, 6, nullptr},
        {"white, at another level", &white, 6, false, 1, nullptr},
        {"white with another line in the middle", &white, 6, false, 6, &black},
        {"white, ending the picture", &white, 6, true, 6, nullptr},
    };
    KOVPngScratchShelf shelf;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<const unsigned char*> lines(c.lines, c.line->data());
        if (c.other)
            lines[c.lines / 2] = c.other->data();
        KOVPngStripInput input;
        input.lines = lines.data();
        input.end = c.lines;
        input.rowBytes = rowBytes;
        input.bytesPerPixel = static_cast<int>(bpp);
        input.level = c.level;
        input.last = c.last;
        input.standalone = true;
        const KOVPngStrip shelved = KOVEncodePngStrip(input, &shelf);
        const KOVPngStrip alone = KOVEncodePngStrip(input);
        ASSERT_TRUE(shelved.ok && alone.ok);
        EXPECT_EQ(shelved.deflated, alone.deflated);
        EXPECT_EQ(shelved.adler, alone.adler);
        EXPECT_EQ(shelved.rawBytes, alone.rawBytes);
    }
}

// The strips of a tile row come to the encoding threads at once: those waiting for the first
// of their kind to be encoded get its bytes, and a different strip meanwhile is not held up.
TEST(PngStrips, UniformStripsEncodedAtOnceOnManyThreadsAreTheSame) {
    constexpr size_t width = 4001, rowBytes = width * 3, height = 29;
    const std::vector<unsigned char> white(rowBytes, 255), grey(rowBytes, 128);
    const auto input = [&](const std::vector<const unsigned char*>& lines) {
        KOVPngStripInput in;
        in.lines = lines.data();
        in.end = lines.size();
        in.rowBytes = rowBytes;
        in.bytesPerPixel = 3;
        in.standalone = true;
        return in;
    };
    const std::vector<const unsigned char*> whiteLines(height, white.data()), greyLines(height, grey.data());
    const KOVPngStrip whiteAlone = KOVEncodePngStrip(input(whiteLines));
    const KOVPngStrip greyAlone = KOVEncodePngStrip(input(greyLines));
    KOVPngScratchShelf shelf;
    std::vector<KOVPngStrip> strips(12);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < strips.size(); ++i)
        threads.emplace_back(
            [&, i] { strips[i] = KOVEncodePngStrip(input(i % 4 == 3 ? greyLines : whiteLines), &shelf); });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < strips.size(); ++i) {
        SCOPED_TRACE("strip " + std::to_string(i));
        const KOVPngStrip& alone = i % 4 == 3 ? greyAlone : whiteAlone;
        ASSERT_TRUE(strips[i].ok);
        EXPECT_EQ(strips[i].deflated, alone.deflated);
        EXPECT_EQ(strips[i].adler, alone.adler);
    }
}

// In the death test's child, under an address-space limit of 40 MiB more than it maps: a
// 96 MiB picture at level 0, its strips from the bottom as a grab's tiles come, all but the
// top one before their turn. The strips that wait go to the spill file past 4 MiB, so the file
// is written within the limit. Exits 0 when it was.
[[noreturn]] void WritePosterUnderALimit(const std::string& path) {
    constexpr uint32_t width = 8192, height = 3072; // RGBA: 96 MiB
    std::vector<unsigned char> line(size_t(width) * 4);
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = static_cast<unsigned char>(i * 7);
    KOVPngStreamWriter writer;
    std::string error;
    if (!writer.Open(path, width, height, 4, 96.0, 96.0, 0, error, 64))
        std::_Exit(2);
    writer.HoldAtMost(uint64_t(4) << 20);
    const std::vector<const unsigned char*> lines(writer.RowsPerStrip(), line.data());
    if (!KOVLimitAddressSpaceToRoomFor(uint64_t(40) << 20))
        std::_Exit(3);
    for (uint32_t strip = writer.StripCount(); strip-- > 0;) {
        const uint32_t count = std::min(writer.RowsPerStrip(), height - strip * writer.RowsPerStrip());
        if (!writer.WriteStrip(strip, lines.data(), count))
            std::_Exit(4);
    }
    std::_Exit(writer.Finish(error) ? 0 : 5);
}

// Once every strip waited in memory until the end: at level 0 a poster needed its file's size.
TEST(PngStreamDeathTest, StripsFromTheBottomStayWithinAMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve far more address space than the limit leaves";
#endif
    // Forked as it is, so that the child writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    EXPECT_EXIT(WritePosterUnderALimit(dir.file("poster.png")), ::testing::ExitedWithCode(0), "");
    std::string error;
    ImagePtr back(KOVReadPngFile(dir.file("poster.png"), nullptr, error));
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->GetWidth(), 8192);
    EXPECT_EQ(back->GetHeight(), 3072);
    EXPECT_EQ(back->GetPixelsToRead()[4 * 100 + 1], static_cast<unsigned char>(401 * 7));
}

TEST(PngStream, MissingStripIsRefusedAndNoFileIsLeft) {
    TempDir dir;
    ImagePtr image = Picture(10, 10, KOVPixelFormatGrey);
    KOVPngStreamWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(dir.file("s.png"), 10, 10, 1, 96.0, 96.0, 6, error, 4));
    const unsigned char* lines[4] = {image->GetPixelsToRead(), image->GetPixelsToRead() + 10,
                                     image->GetPixelsToRead() + 20, image->GetPixelsToRead() + 30};
    ASSERT_TRUE(writer.WriteStrip(0, lines, 4));
    EXPECT_FALSE(writer.Finish(error));
    EXPECT_NE(error.find("2 of its strips never came"), std::string::npos) << error;
    EXPECT_FALSE(std::ifstream(dir.file("s.png")).good());
}

} // namespace
