/*
 * Reads pictures back into KOVPixelImage for comparison, choosing the reader by file extension.
 * Failures are recorded with EXPECT, which does not end the test, so callers must check for null
 * themselves.
 */
#include "TestImageFiles.h"

#include "KOVPngFile.h"
#include "KOVString.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <vector>

KOVRef<KOVPixelImage> ReadTestPng(const std::string& path) {
    std::string error;
    KOVRef<KOVPixelImage> image(KOVReadPngFile(path, nullptr, error));
    EXPECT_TRUE(image) << path << ": " << error;
    return image;
}

KOVRef<KOVPixelImage> ReadTestBmp(const std::string& path) {
    KOVRef<KOVPixelImage> image(KOVPixelImage::CreateFromFile(KOVString(path), 1, 0));
    EXPECT_TRUE(image) << path;
    return image;
}

KOVRef<KOVPixelImage> ReadTestTiff(const std::string& path) {
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    EXPECT_TRUE(tiff) << path;
    // EXPECT_TRUE lets the function run on, so a null handle has to be turned away here.
    if (!tiff)
        return KOVRef<KOVPixelImage>();
    uint32_t width = 0, height = 0;
    uint16_t channels = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &channels);
    // Any count other than 1 or 3 is taken as RGBA; the line size check below rejects those that
    // do not fit. Two 8-bit channels at width 10 give lines of 20 bytes against the 40 expected.
    const int code = channels == 1   ? KOVPixelFormatGrey
                     : channels == 3 ? KOVPixelFormatRGB
                                     : KOVPixelFormatRGBA;
    KOVRef<KOVPixelImage> image(new KOVPixelImage(static_cast<int>(width), static_cast<int>(height), code));
    const size_t rowBytes = size_t(width) * size_t(image->GetBytesPerPixel());
    std::vector<unsigned char> line(static_cast<size_t>(TIFFScanlineSize(tiff)));
    bool ok = image->GetPixelsToRead() && line.size() == rowBytes;
    for (uint32_t row = 0; ok && row < height; ++row) {
        ok = TIFFReadScanline(tiff, line.data(), row) == 1;
        if (ok) // files run top first, images bottom first
            std::memcpy(image->GetPixelsToModify() + size_t(height - 1 - row) * rowBytes, line.data(),
                        rowBytes);
    }
    // Closed before the result is judged, so a failed read does not leak the handle.
    TIFFClose(tiff);
    EXPECT_TRUE(ok) << path << ": unreadable TIFF lines";
    if (!ok)
        return KOVRef<KOVPixelImage>();
    return image;
}

KOVRef<KOVPixelImage> ReadTestImage(const std::string& path) {
    auto endsWith = [&path](const std::string& tail) {
        return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (endsWith(".bmp"))
        return ReadTestBmp(path);
    if (endsWith(".tif") || endsWith(".tiff"))
        return ReadTestTiff(path);
    // Any other ending goes to the PNG reader, including upper-case ones such as ".BMP", since the
    // comparison is case-sensitive.
    return ReadTestPng(path);
}
