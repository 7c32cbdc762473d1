#pragma once

#include "KOVMMediaImageFormat.h"
#include "KOVPixelImage.h"

// Pixel layout of a capture for the capture viewer's image format option. Any value but grey's
// and RGB's is taken as RGBA: a composition of one byte a pixel filled from four-byte pictures
// would scramble them.
struct KOVMMediaImageLayout {
    KOVMMediaImageFormat format;
    int bytesPerPixel; // 1, 4 or 3
    int code;          // pixel format code of the result

    static KOVMMediaImageLayout From(int imageFormat) {
        switch (imageFormat) {
        case KOVMMediaImageFormatOption(KOVMMediaImageFormat::Grey):
            return {KOVMMediaImageFormat::Grey, 1, KOVPixelFormatGrey};
        case KOVMMediaImageFormatOption(KOVMMediaImageFormat::RGB):
            return {KOVMMediaImageFormat::RGB, 3, KOVPixelFormatRGB};
        default:
            return {KOVMMediaImageFormat::RGBA, 4, KOVPixelFormatRGBA};
        }
    }

    // Converts a freshly drawn four-byte picture to this layout.
    void Convert(KOVPixelImage* image) const {
        if (format != KOVMMediaImageFormat::RGBA)
            image->ChangeFormat(code);
    }
};
