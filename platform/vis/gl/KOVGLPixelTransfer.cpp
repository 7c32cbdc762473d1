/*
 * Converts pixels between the RGBA layout of a picture and what an image holds, and supplies the
 * sub-pixel offsets of anti-aliasing passes.
 */
#include "KOVGLPixelTransfer.h"

#include "KOVPixelImage.h"

#include <cstddef>
#include <cstring>

namespace {
// Mirrors the digits of the index behind the point: 6 is 110 in base 2 and gives 0.011, that is
// 0.375. Index 0 gives 0.
double Halton(int index, int base) {
    double result = 0., fraction = 1.;
    for (int i = index; i > 0; i /= base) {
        fraction /= base;
        result += fraction * (i % base);
    }
    return result;
}

unsigned char Luma(const unsigned char* rgba) {
    // Rec. 601, as the pixel image converts.
    const int value = (299 * rgba[0] + 587 * rgba[1] + 114 * rgba[2] + 500) / 1000;
    return static_cast<unsigned char>(value > 255 ? 255 : value);
}
} // namespace

bool KOVGLStorePicture(const std::vector<unsigned char>& rgba, bool mirrored, KOVPixelImage& image) {
    const int width = image.GetWidth(), height = image.GetHeight();
    const int format = image.GetFormat();
    unsigned char* out = image.GetPixelsToModify();
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Checked before the first write, since the loops below rely on these sizes for their bounds.
    if (!out || rgba.size() != pixels * 4 ||
        (format != KOVPixelFormatGrey && format != KOVPixelFormatRGB && format != KOVPixelFormatRGBA))
        return false;
    if (format == KOVPixelFormatRGBA && !mirrored) {
        std::memcpy(out, rgba.data(), rgba.size());
        return true;
    }
    const size_t bytes = static_cast<size_t>(image.GetBytesPerPixel());
    for (int line = 0; line < height; ++line) {
        const size_t rowStart = static_cast<size_t>(line) * static_cast<size_t>(width);
        for (int column = 0; column < width; ++column) {
            // Only columns are swapped, lines keep their order: at width 4, column 0 reads column
            // 3.
            const int sourceColumn = mirrored ? width - 1 - column : column;
            const unsigned char* source = &rgba[(rowStart + static_cast<size_t>(sourceColumn)) * 4];
            unsigned char* target = out + (rowStart + static_cast<size_t>(column)) * bytes;
            if (format == KOVPixelFormatGrey) {
                target[0] = Luma(source);
                continue;
            }
            for (size_t c = 0; c < bytes; ++c)
                target[c] = source[c];
        }
    }
    return true;
}

void KOVGLJitterOffset(int pass, double& x, double& y) {
    // Counting from 1 skips index 0, which would put both offsets at -0.5. Pass 0 gives 0 and
    // about -0.167; the different bases keep x and y from moving in step.
    x = Halton(pass + 1, 2) - 0.5;
    y = Halton(pass + 1, 3) - 0.5;
}

void KOVGLUnpremultiply(std::vector<unsigned char>& rgba) {
    KOVGLUnpremultiply(rgba.data(), rgba.size());
}

void KOVGLUnpremultiply(unsigned char* rgba, size_t bytes) {
    for (size_t k = 0; k + 3 < bytes; k += 4) {
        const unsigned alpha = rgba[k + 3];
        if (alpha == 255)
            continue;
        for (size_t c = 0; c < 3; ++c) {
            // Half of alpha is added to round to nearest: 64 at alpha 128 gives 16384 / 128 = 128.
            // A colour above its alpha would pass 255 and is clamped.
            const unsigned value = alpha == 0 ? 0u : (rgba[k + c] * 255u + alpha / 2) / alpha;
            rgba[k + c] = static_cast<unsigned char>(value > 255u ? 255u : value);
        }
    }
}
