#pragma once

#include "KOVPixelImage.h"

// Pixel layout of a capture for the capture viewer's image format option: 0 one byte a
// pixel, 2 three, 1 four. Any other value is taken as 1: a composition of one byte a pixel
// filled from four-byte pictures would scramble them.
struct KOVMMediaImageFormat {
    int option;        // 0, 1 or 2
    int bytesPerPixel; // 1, 4 or 3
    int code;          // pixel format code of the result

    static KOVMMediaImageFormat From(int imageFormat) {
        switch (imageFormat) {
        case 0:
            return {0, 1, KOVPixelFormatGrey};
        case 2:
            return {2, 3, KOVPixelFormatRGB};
        default:
            return {1, 4, KOVPixelFormatRGBA};
        }
    }

    // Converts a freshly drawn four-byte picture to this layout.
    void Convert(KOVPixelImage* image) const {
        if (option == 0)
            image->ChangeFormat(KOVPixelFormatGrey);
        else if (option == 2)
            image->ChangeFormat(KOVPixelFormatRGB);
    }
};
