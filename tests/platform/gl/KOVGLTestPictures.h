#pragma once

#include "KOVPixelImage.h"
#include "KOVRef.h"
#include "KOVSupport.h"
#include "KOVViewer.h"

#include <cstdlib>
#include <utility>

// The source's viewpoints drawn by a new offscreen support into a new width x height image
// of `format`; null when no support could be made.
inline KOVRef<KOVPixelImage> KOVGLDrawPicture(KOVSupport& source, int width, int height,
                                              int format = KOVPixelFormatRGBA, int optimised = 1) {
    KOVRef<KOVPixelImage> image(new KOVPixelImage(width, height, format));
    KOVRef<KOVSupport> support(createSupport(&source, image.get(), nullptr, optimised));
    if (!support)
        return KOVRef<KOVPixelImage>();
    support->SetSecondProjectionParameter(source.GetSecondProjectionParameter());
    support->Draw();
    return image;
}

// Pixel (x, y) of an image, y from the bottom.
inline const unsigned char* KOVGLPixel(const KOVPixelImage& image, int x, int y) {
    return image.GetPixelsToRead() +
           (static_cast<size_t>(y) * static_cast<size_t>(image.GetWidth()) + static_cast<size_t>(x)) *
               static_cast<size_t>(image.GetBytesPerPixel());
}

// Number of pixels whose red, green and blue are within `tolerance` of (r, g, b).
inline int KOVGLCountColor(const KOVPixelImage& image, int r, int g, int b, int tolerance = 0) {
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const unsigned char* p = KOVGLPixel(image, x, y);
            if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
                std::abs(p[2] - b) <= tolerance)
                ++count;
        }
    return count;
}
