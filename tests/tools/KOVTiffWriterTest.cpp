// TIFF files written strip by strip: strips in any order, every format and compression, the
// automatic BigTIFF, and posters put together from tiles as a grab hands them out, all read
// back through libtiff to exactly their pixels; Pillow reads them too.
#include "KOVTiffWriter.h"
#include "KOVCaptureProcess.h"
#include "KOVPixelImage.h"
#include "KOVRef.h"
#include "KOVStripAssembler.h"
#include "StripOrder.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

namespace {

KOVRef<KOVPixelImage> Picture(int width, int height, int code) {
    KOVRef<KOVPixelImage> image(new KOVPixelImage(width, height, code));
    unsigned char* p = image->GetPixelsToModify();
    std::mt19937 random(static_cast<unsigned>(width * 31 + height + code));
    for (size_t i = 0; i < image->GetByteCount(); ++i)
        p[i] = static_cast<unsigned char>(i % 7 == 0 ? random() : (i / 5) & 0xff);
    return image;
}

struct ReadBack {
    KOVRef<KOVPixelImage> image; // bottom line first, as pixel images hold them
    bool big = false;
    uint16_t compression = 0;
    float xResolution = 0.f;
};

// Reads a TIFF written here with libtiff's own strip decoding (predictor and all).
ReadBack ReadTiff(const std::string& path) {
    ReadBack back;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff)
        return back;
    uint32_t width = 0, height = 0;
    uint16_t channels = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &channels);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &back.compression);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &back.xResolution);
    back.big = TIFFIsBigTIFF(tiff) != 0;
    const int code = channels == 1   ? KOVPixelFormatGrey
                     : channels == 3 ? KOVPixelFormatRGB
                                     : KOVPixelFormatRGBA;
    KOVRef<KOVPixelImage> image(new KOVPixelImage(static_cast<int>(width), static_cast<int>(height), code));
    const size_t rowBytes = size_t(width) * channels;
    std::vector<unsigned char> strip(static_cast<size_t>(TIFFStripSize(tiff)));
    uint32_t rowsPerStrip = 0;
    TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    for (uint32_t s = 0; s < TIFFNumberOfStrips(tiff); ++s) {
        const tmsize_t n = TIFFReadEncodedStrip(tiff, s, strip.data(), static_cast<tmsize_t>(strip.size()));
        if (n < 0) {
            TIFFClose(tiff);
            return back;
        }
        for (size_t k = 0; k < size_t(n) / rowBytes; ++k) {
            const size_t row = size_t(s) * rowsPerStrip + k;
            std::memcpy(image->GetPixelsToModify() + (height - 1 - row) * rowBytes,
                        strip.data() + k * rowBytes, rowBytes);
        }
    }
    TIFFClose(tiff);
    back.image = std::move(image);
    return back;
}

bool SamePixels(const KOVPixelImage& a, const KOVPixelImage& b) {
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() && a.GetFormat() == b.GetFormat() &&
           std::memcmp(a.GetPixelsToRead(), b.GetPixelsToRead(), a.GetByteCount()) == 0;
}

// Strips first to last, last to first and shuffled, every format and compression, sizes from a
// pixel to odd ones and strips of one line: each file reads back to its pixels.
TEST(TiffWriter, StripsInAnyOrderReadBackToThePixels) {
    using C = KOVTiffOptions::Compression;
    TempDir dir;
    for (const int code : {KOVPixelFormatGrey, KOVPixelFormatRGB, KOVPixelFormatRGBA})
        for (const C compression : {C::None, C::Deflate, C::Zstd})
            for (const auto& size : {std::pair<int, int>{1, 1}, {13, 7}, {64, 41}})
                for (const uint32_t rows : {1u, 3u, 0u})
                    for (const int order : {0, 1, 2}) {
                        SCOPED_TRACE("code " + std::to_string(code) + ", compression " +
                                     std::to_string(static_cast<int>(compression)) + ", " +
                                     std::to_string(size.first) + "x" + std::to_string(size.second) + ", " +
                                     std::to_string(rows) + " rows a strip, order " + std::to_string(order));
                        KOVRef<KOVPixelImage> image = Picture(size.first, size.second, code);
                        KOVTiffOptions options;
                        options.compression = compression;
                        options.rowsPerStrip = rows;
                        KOVTiffWriter writer;
                        std::string error;
                        const std::string path = dir.file("a.tif");
                        ASSERT_TRUE(writer.Open(path, size.first, size.second, code + 1, options, error))
                            << error;
                        const std::vector<uint32_t> strips = StripOrder(writer.StripCount(), order, 7);
                        const size_t rowBytes = size_t(size.first) * (code + 1);
                        for (uint32_t s : strips) {
                            std::vector<const unsigned char*> lines;
                            for (uint32_t r = s * writer.RowsPerStrip();
                                 r < std::min<uint32_t>((s + 1) * writer.RowsPerStrip(), size.second); ++r)
                                lines.push_back(image->GetPixelsToRead() + (size.second - 1 - r) * rowBytes);
                            ASSERT_TRUE(
                                writer.WriteStrip(s, lines.data(), static_cast<uint32_t>(lines.size())));
                        }
                        ASSERT_TRUE(writer.Finish(error)) << error;
                        const ReadBack back = ReadTiff(path);
                        ASSERT_TRUE(back.image) << "libtiff could not read it";
                        EXPECT_TRUE(SamePixels(*back.image, *image));
                        EXPECT_FALSE(back.big) << "a small file stays classic TIFF";
                    }
}

TEST(TiffWriter, WholeImageCarriesItsResolutionAndBecomesBigTiffWhenAsked) {
    TempDir dir;
    KOVRef<KOVPixelImage> image = Picture(300, 200, KOVPixelFormatRGB);
    for (const bool big : {false, true}) {
        KOVTiffOptions options;
        options.xDotsPerInch = 300.0;
        options.yDotsPerInch = 300.0;
        options.bigTiff = big;
        std::string error;
        ASSERT_TRUE(KOVWriteTiffFile(*image, dir.file("a.tif"), options, 4, error)) << error;
        const ReadBack back = ReadTiff(dir.file("a.tif"));
        ASSERT_TRUE(back.image);
        EXPECT_TRUE(SamePixels(*back.image, *image));
        EXPECT_EQ(back.big, big);
        EXPECT_EQ(back.compression, COMPRESSION_ADOBE_DEFLATE);
        EXPECT_FLOAT_EQ(back.xResolution, 300.f);
    }
}

// Classic TIFF addresses 4 GiB: a picture whose pixels pass that is opened as a BigTIFF by
// itself, a smaller one stays classic (nothing is written: the unfinished file is removed).
TEST(TiffWriter, ChoosesBigTiffWhenTheFileMayPassFourGiB) {
    TempDir dir;
    const struct {
        uint32_t width, height;
        int channels;
        bool big;
    } cases[] = {
        {1000, 1000, 3, false}, {40000, 36000, 3, true}, {60000, 48000, 1, false}, {65536, 65536, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                     std::to_string(c.channels));
        KOVTiffWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(dir.file("a.tif"), c.width, c.height, c.channels, KOVTiffOptions(), error))
            << error;
        EXPECT_EQ(writer.IsBigTiff(), c.big);
    }
    EXPECT_FALSE(std::ifstream(dir.file("a.tif")).good());
}

// A file whose strips did not all come is refused, and nothing is left at its path.
TEST(TiffWriter, MissingStripIsRefusedAndNoFileIsLeft) {
    TempDir dir;
    KOVRef<KOVPixelImage> image = Picture(10, 10, KOVPixelFormatGrey);
    KOVTiffOptions options;
    options.rowsPerStrip = 4;
    KOVTiffWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(dir.file("a.tif"), 10, 10, 1, options, error)) << error;
    const unsigned char* lines[4] = {image->GetPixelsToRead(), image->GetPixelsToRead() + 10,
                                     image->GetPixelsToRead() + 20, image->GetPixelsToRead() + 30};
    ASSERT_TRUE(writer.WriteStrip(1, lines, 4));
    EXPECT_FALSE(writer.Finish(error));
    EXPECT_NE(error.find("2 of its strips never came"), std::string::npos) << error;
    EXPECT_FALSE(std::ifstream(dir.file("a.tif")).good());
}

// The picture cut at `columns` and `lines` into tiles, handed to the assembler row by row from
// the bottom, as a grab hands them out; the tiles `skip` names never come.
template <typename Skip>
void PutTiles(KOVStripAssembler& assembler, const KOVPixelImage& picture, const std::vector<int>& columns,
              const std::vector<int>& lines, Skip skip) {
    for (size_t r = 0; r + 1 < lines.size(); ++r)
        for (size_t c = 0; c + 1 < columns.size(); ++c) {
            if (skip(r, c))
                continue;
            KOVRef<KOVPixelImage> tile(
                picture.CreateSubImage(columns[c], lines[r], columns[c + 1], lines[r + 1]));
            ASSERT_TRUE(tile);
            assembler.AddTile(*tile, columns[c], lines[r]);
        }
}

void PutTiles(KOVStripAssembler& assembler, const KOVPixelImage& picture, const std::vector<int>& columns,
              const std::vector<int>& lines) {
    PutTiles(assembler, picture, columns, lines, [](size_t, size_t) { return false; });
}

// Tiles of uneven sizes handed out row by row from the bottom, as a grab does, with strips
// that straddle the tile rows: the file holds the picture, and only about a row of tiles'
// strips is ever held at once.
TEST(TiffPoster, TilesRowByRowMakeThePicture) {
    TempDir dir;
    const int width = 97, height = 83;
    KOVRef<KOVPixelImage> picture = Picture(width, height, KOVPixelFormatRGB);
    KOVTiffOptions options;
    options.rowsPerStrip = 7;
    KOVTiffWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(dir.file("poster.tif"), width, height, 3, options, error)) << error;
    size_t mostHeld = 0;
    {
        KOVStripAssembler assembler(writer, width, height, KOVPixelFormatRGB, 3);
        PutTiles(assembler, *picture, {0, 40, 80, width}, {0, 30, 60, height});
        assembler.Finish();
        mostHeld = assembler.MostStripsHeld();
    }
    ASSERT_TRUE(writer.Finish(error)) << error;
    const ReadBack back = ReadTiff(dir.file("poster.tif"));
    ASSERT_TRUE(back.image);
    EXPECT_TRUE(SamePixels(*back.image, *picture));
    EXPECT_LE(mostHeld, 2u + 30u / 7u + 1u)
        << "a row of tiles is 30 lines: its strips and the two it straddles";

    // Pillow, another reader, sees the same pixels, top line first.
    const KOVProcessResult pillow =
        KOVRunProcess(KOV_PYTHON3,
                      {"-c", "from PIL import Image; import zlib; im = Image.open('poster.tif'); "
                             "print(im.size, im.mode, zlib.crc32(im.tobytes()))"},
                      {}, dir.path());
    ASSERT_EQ(pillow.exitCode, 0) << pillow.err;
    uLong crc = crc32(0, nullptr, 0);
    for (int y = height - 1; y >= 0; --y)
        crc = crc32(crc, picture->GetPixelsToRead() + size_t(y) * width * 3, static_cast<uInt>(width * 3));
    EXPECT_EQ(pillow.out, "(97, 83) RGB " + std::to_string(crc) + "\n");
}

// Strip buffers are reused once written and not cleared where the tiles write: the pixels of
// a tile that never came are blank, not those of an earlier strip, in the first row of tiles
// and in the last (whose strips all take buffers the rows below used).
TEST(TiffPoster, PixelsNoTileReachedAreBlankInReusedStrips) {
    TempDir dir;
    const int width = 97, height = 83;
    KOVRef<KOVPixelImage> picture = Picture(width, height, KOVPixelFormatRGB);
    KOVRef<KOVPixelImage> expected(picture->CreateSubImage(0, 0, width, height));
    KOVTiffOptions options;
    options.rowsPerStrip = 7;
    KOVTiffWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(dir.file("holes.tif"), width, height, 3, options, error)) << error;
    const std::vector<int> columns = {0, 40, 80, width}, lines = {0, 30, 60, height};
    // The middle tile of the first row and of the last never comes.
    const auto skipped = [](size_t r, size_t c) { return c == 1 && r != 1; };
    for (size_t r = 0; r < 3; ++r)
        if (skipped(r, 1))
            for (int y = lines[r]; y < lines[r + 1]; ++y)
                std::memset(expected->GetPixelsToModify() + (size_t(y) * width + columns[1]) * 3, 0,
                            size_t(columns[2] - columns[1]) * 3);
    {
        KOVStripAssembler assembler(writer, width, height, KOVPixelFormatRGB, 1);
        PutTiles(assembler, *picture, columns, lines, skipped);
        assembler.Finish();
    }
    ASSERT_TRUE(writer.Finish(error)) << error;
    const ReadBack back = ReadTiff(dir.file("holes.tif"));
    ASSERT_TRUE(back.image);
    EXPECT_TRUE(SamePixels(*back.image, *expected));
}

} // namespace

namespace {

// RGBA tiles, as the library hands them out, into an RGB or a grey file: each pixel converted
// as the image itself converts it, alpha dropped, at a tile column that is not the first.
TEST(TiffPoster, RgbaTilesGiveThePixelsOfTheConvertedPicture) {
    for (int format : {KOVPixelFormatRGB, KOVPixelFormatGrey}) {
        SCOPED_TRACE(format);
        TempDir dir;
        const int width = 45, height = 19;
        KOVRef<KOVPixelImage> picture = Picture(width, height, KOVPixelFormatRGBA);
        KOVRef<KOVPixelImage> expected(picture->CreateSubImage(0, 0, width, height));
        ASSERT_TRUE(expected && expected->ChangeFormat(format));
        KOVTiffOptions options;
        options.rowsPerStrip = 4;
        KOVTiffWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(dir.file("p.tif"), width, height, format + 1, options, error)) << error;
        {
            KOVStripAssembler assembler(writer, width, height, format, 2);
            PutTiles(assembler, *picture, {0, 17, width}, {0, 10, height});
            assembler.Finish();
        }
        ASSERT_TRUE(writer.Finish(error)) << error;
        const ReadBack back = ReadTiff(dir.file("p.tif"));
        ASSERT_TRUE(back.image);
        EXPECT_TRUE(SamePixels(*back.image, *expected));
    }
}

} // namespace
