/*
 * Works out how large the whole graphic must be drawn for an area of it to fill the requested
 * picture, and afterwards cuts that area out again. KOVMakePictureFrame fixes the sizes before the
 * drawing, and KOVCutAndResample takes the same frame to bring the drawn picture to the requested
 * size.
 */
#include "KOVCapturePicture.h"

#include "KOVSystem.h"

KOVPictureFrame KOVMakePictureFrame(int gw, int gh, bool hasArea, const int area[4], int width, int height,
                                    int maxPixel) {
    KOVPictureFrame frame;
    frame.graphicWidth = gw;
    frame.graphicHeight = gh;
    frame.hasArea = hasArea;
    for (int i = 0; i < 4; ++i)
        frame.area[i] = hasArea ? area[i] : 0;
    frame.width = frame.fullWidth = width;
    frame.height = frame.fullHeight = height;
    if (!hasArea || area[2] <= area[0] || area[3] <= area[1] || gw < 1 || gh < 1)
        return frame;
    // Single precision in the library's order, so that both sides truncate alike.
    frame.fullWidth = static_cast<int>(static_cast<float>(width) / static_cast<float>(area[2] - area[0]) *
                                       static_cast<float>(gw));
    // With an area from 100 to 300 in a graphic 600 high and a picture 500 high, the full height
    // is 500 / 200 * 600 = 1500.
    frame.fullHeight = static_cast<int>(static_cast<float>(height) / static_cast<float>(area[3] - area[1]) *
                                        static_cast<float>(gh));
    // Over the limit, the graphic's longer side gets maxPixel and the other follows its
    // proportions: 800 by 600 with a limit of 16000 gives 16000 by 12000. The products are 64-bit
    // so they cannot overflow an int.
    if (frame.fullWidth > maxPixel || frame.fullHeight > maxPixel) {
        if (gw > gh) {
            frame.fullWidth = maxPixel;
            frame.fullHeight = static_cast<int>(static_cast<int64_t>(gh) * maxPixel / gw);
        } else {
            frame.fullHeight = maxPixel;
            frame.fullWidth = static_cast<int>(static_cast<int64_t>(gw) * maxPixel / gh);
        }
    }
    return frame;
}

int KOVFormatCodeOf(int imageFormat) {
    switch (imageFormat) {
    case 1:
        return KOVPixelFormatRGBA;
    case 2:
        return KOVPixelFormatRGB;
    default:
        return KOVPixelFormatGrey;
    }
}

void KOVCutAndResample(KOVCaptureRef<KOVPixelImage>& picture, const KOVPictureFrame& f) {
    if (!picture)
        return;
    const int64_t W = f.fullWidth, H = f.fullHeight, gw = f.graphicWidth, gh = f.graphicHeight;
    // The area's y runs upwards while picture rows run downwards, hence the subtraction from H and
    // the swapped bounds. With H 1500, gh 600 and y from 100 to 300, rows 750 to 1250 are cut.
    const bool wholeArea = f.area[0] == 0 && f.area[1] == 0 && f.area[2] == gw && f.area[3] == gh;
    if (f.hasArea && !wholeArea && gw > 0 && gh > 0)
        picture.ReplaceIfNotNull(picture->CreateSubImage(
            static_cast<int>(f.area[0] * W / gw), static_cast<int>(H - H * f.area[3] / gh),
            static_cast<int>(W * f.area[2] / gw), static_cast<int>(H - H * f.area[1] / gh)));
    int w = 0, h = 0;
    picture->GetSize(w, h);
    // Truncation or the pixel limit can leave the cut at another size than requested, so only then
    // is it resampled.
    if (w != f.width || h != f.height)
        picture.ReplaceIfNotNull(picture->CreateZoomedImage(f.width, f.height, 1));
}

uint64_t KOVAvailableMemory() {
    uint64_t total = 0, freePhysical = 0, swap = 0, available = 0, resident = 0, peak = 0;
    KOVSysGetMemoryInfo(&total, &freePhysical, &swap, &available, &resident, &peak);
    return available;
}
