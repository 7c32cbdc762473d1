#pragma once

// Separable resampling of tightly packed 8-bit pixels, shared by KOVPixelImage and its tests.
//
// Each axis is filtered on its own: where it shrinks, an output pixel is the area average of
// the source pixels its footprint covers (partial pixels weighted by the covered fraction);
// where it grows, bilinear interpolation between the two nearest source centres (centres
// aligned, edges clamped); an axis of unchanged length is copied. Channels are filtered
// independently, except that a picture with alpha (four channels, some pixel not opaque) is
// filtered with its colour premultiplied by alpha, so transparent pixels lend no colour to
// the edges beside them; an output pixel that comes out fully transparent keeps the straight
// average of the colours.
//
// The work is split into bands of output lines run on a pool of std::threads. Every output
// line is computed from the source alone, in the same order, so the result does not depend on
// the number of threads.

#include "KOVPlatformExport.h"

#include <cstddef>

struct KOVPixelPlane {
    const unsigned char* pixels;
    int width;
    int height;
};

// Resamples `source` (channels 1..4 per pixel) into `target`, which must hold
// targetWidth * targetHeight * channels bytes. `threads` 0 means one per core this process may run on.
// Returns false (target unspecified) for bad arguments or when working memory is short.
KOV_PLATFORM_API bool KOVResamplePixels(const KOVPixelPlane& source, int channels, unsigned char* target,
                                        int targetWidth, int targetHeight, unsigned threads = 0);
