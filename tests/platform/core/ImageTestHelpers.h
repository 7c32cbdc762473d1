/*
 * Builds small images from a formula for each byte and hands pixels and files back as plain bytes
 * to compare. The pattern is computed from the coordinates alone, so a test can work out any
 * expected byte without keeping the source image.
 */
#pragma once

#include "KOVPixelImage.h"
#include "KOVRef.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Holds the one reference the creator of an image owns.
using ImageRef = KOVRef<KOVPixelImage>;

// An image whose byte i of pixel (x, y) is fill(x, y, i); y counts from the bottom.
template <class Fill> ImageRef makeImage(int width, int height, int format, Fill fill) {
    ImageRef image(new KOVPixelImage(width, height, format));
    // A failed image has no pixels to fill and is returned as it is.
    if (image->GetFormat() == KOVPixelFormatFailed)
        return image;
    const int bpp = image->GetBytesPerPixel();
    // Lines are packed without padding, so one pointer runs through them all.
    unsigned char* p = image->GetPixelsToModify();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < bpp; ++c)
                *p++ = static_cast<unsigned char>(fill(x, y, c));
    return image;
}

inline int patternByte(int x, int y, int c) {
    // Pixel (1, 2), channel 1 gives 31 + 34 + 71 + 3 = 139; larger sums wrap at 256.
    return (x * 31 + y * 17 + c * 71 + 3) & 0xFF;
}

inline ImageRef makePatternImage(int width, int height, int format) {
    return makeImage(width, height, format, patternByte);
}

inline std::vector<unsigned char> pixelsOf(const KOVPixelImage& image) {
    const unsigned char* p = image.GetPixelsToRead();
    return p ? std::vector<unsigned char>(p, p + image.GetByteCount()) : std::vector<unsigned char>{};
}

inline unsigned char pixelAt(const KOVPixelImage& image, int x, int y, int c) {
    return image
        .GetPixelsToRead()[(static_cast<size_t>(y) * image.GetWidth() + x) * image.GetBytesPerPixel() + c];
}

inline std::string testDataDir() {
    // The environment variable takes precedence over the compiled-in folder.
    const char* dir = std::getenv("KOV_TEST_DATA_DIR");
    return dir ? dir : KOV_SOURCE_TEST_DATA_DIR;
}

inline std::vector<unsigned char> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
