/*
 * Relates a captured part of the window to the full picture it belongs to, and brings a picture of
 * the full view down to the requested part and size. The frame is made first; the magnification
 * and the cut both read its full size, which differs from the requested size when an area was
 * captured.
 */
#include "KOVCapturePicture.h"

#include "KOVMMediaFullPicture.h"
#include "KOVMMediaImageLayout.h"
#include "KOVMMediaMemory.h"

#include <algorithm>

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
    if (!hasArea)
        return frame;
    const KOVMMediaFullPicture full = KOVMMediaFullPicture::Make(width, height, area, static_cast<float>(gw),
                                                                 static_cast<float>(gh), maxPixel);
    // Without a valid full picture, the full size stays equal to the requested one.
    if (full.valid) {
        frame.fullWidth = full.W;
        frame.fullHeight = full.H;
    }
    return frame;
}

double KOVMagnificationOf(const KOVPictureFrame& frame) {
    if (frame.graphicWidth <= 0 || frame.graphicHeight <= 0)
        return 0.0;
    // The larger ratio wins: a 1000 x 500 window and a full picture of 4000 x 2500 give 4 and 5,
    // so 5.
    return std::max(static_cast<double>(frame.fullWidth) / frame.graphicWidth,
                    static_cast<double>(frame.fullHeight) / frame.graphicHeight);
}

int KOVFormatCodeOf(int imageFormat) {
    return KOVMMediaImageLayout::From(imageFormat).code;
}

void KOVCutAndResample(KOVRef<KOVPixelImage>& picture, const KOVPictureFrame& f) {
    if (!picture)
        return;
    const int64_t W = f.fullWidth, H = f.fullHeight, gw = f.graphicWidth, gh = f.graphicHeight;
    // An area covering the whole window needs no cut.
    const bool wholeArea = f.area[0] == 0 && f.area[1] == 0 && f.area[2] == gw && f.area[3] == gh;
    if (f.hasArea && !wholeArea && gw > 0 && gh > 0) {
        const KOVMMediaFullPicture::Rect cut = KOVMMediaFullPicture::Cut(
            f.area, static_cast<int>(W), static_cast<int>(H), static_cast<int>(gw), static_cast<int>(gh));
        picture.ReplaceIfNotNull(picture->CreateSubImage(cut.x0, cut.y0, cut.x1, cut.y1));
    }
    int w = 0, h = 0;
    // Measured after the cut, whose whole-pixel edges can miss the requested size; resampling is
    // skipped when it already fits.
    picture->GetSize(w, h);
    if (w != f.width || h != f.height)
        picture.ReplaceIfNotNull(picture->CreateZoomedImage(f.width, f.height, 1));
}

uint64_t KOVAvailableMemory() {
    return KOVMMediaFreeMemory();
}
