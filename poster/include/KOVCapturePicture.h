#pragma once

#include "KOVPixelImage.h"
#include "KOVRef.h"

#include <cstdint>

// Where the requested picture lies in the whole drawing area, as the capture library works it
// out: the reference render and the assembly of handed-out tiles must cut the same pixels.
struct KOVPictureFrame {
    int graphicWidth = 0; // the drawing area, whole pixels
    int graphicHeight = 0;
    bool hasArea = false;       // an area of interest is set
    int area[4] = {0, 0, 0, 0}; // xmin, ymin, xmax, ymax, drawing-area pixels, y down
    int width = 0;              // the requested size
    int height = 0;
    int fullWidth = 0; // the whole drawing area at the requested scale, bounded
    int fullHeight = 0;
};

// The frame of a request of width x height with an optional area of interest; `maxPixel`
// bounds the full picture's larger side when an area is set.
KOVPictureFrame KOVMakePictureFrame(int graphicWidth, int graphicHeight, bool hasArea, const int area[4],
                                    int width, int height, int maxPixel);

// Output pixels per drawing-area pixel of the full picture, the larger of its two axes (a
// stretched picture is magnified more along one): what a model is meshed for.
double KOVMagnificationOf(const KOVPictureFrame& frame);

// Pixel format code of a picture in the library's image format option (KOVMMediaImageFormat).
int KOVFormatCodeOf(int imageFormat);

// Cuts the area of interest out of a full picture and resamples it to the requested size,
// as the library finishes a composed grab. Steps whose platform call fails are skipped.
void KOVCutAndResample(KOVRef<KOVPixelImage>& picture, const KOVPictureFrame& frame);

// Bytes of a w x h picture of `code`, in 64 bits.
inline uint64_t KOVPictureBytes(int w, int h, int code) {
    return static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * static_cast<uint64_t>(code + 1);
}

// Bytes this process may still allocate, as the library sees it.
uint64_t KOVAvailableMemory();
