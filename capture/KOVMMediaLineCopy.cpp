/*
 * Copies a rectangle of pixels between two pictures line by line: the placing function clips it to
 * both pictures and turns it into byte offsets and strides for the copying one.
 */
#include "KOVMMediaLineCopy.h"

#include "KOVPixelImage.h"

#include <algorithm>
#include <cstring>

void KOVMMediaCopyLines(const unsigned char* source, int64_t sourceStride, unsigned char* target,
                        int64_t targetStride, int64_t lineBytes, int64_t lines) {
    // A negative count would turn into a huge size_t in the cast below.
    if (lineBytes <= 0)
        return;
    for (int64_t k = 0; k < lines; ++k)
        std::memcpy(target + k * targetStride, source + k * sourceStride, static_cast<size_t>(lineBytes));
}

void KOVMMediaPlacePicture(const KOVPixelImage& picture, int width, int height, KOVPixelImage& target,
                           int column, int line) {
    const int b = target.GetBytesPerPixel();
    if (picture.GetBytesPerPixel() != b || !picture.GetPixelsToRead() || !target.GetPixelsToModify())
        return;
    const int pw = picture.GetWidth(), tw = target.GetWidth();
    const int skipX = std::max(0, -column), skipY = std::max(0, -line);
    // For width 10, a picture 8 wide, a target 100 wide and column -3: min(10, 8, 103) - 3 leaves
    // 5 pixels, read from picture column 3 and put at target column 0.
    const int copyW = std::min({width, pw, tw - column}) - skipX;
    const int copyH = std::min({height, picture.GetHeight(), target.GetHeight() - line}) - skipY;
    if (copyW <= 0 || copyH <= 0)
        return;
    KOVMMediaCopyLines(picture.GetPixelsToRead() + (static_cast<int64_t>(skipY) * pw + skipX) * b,
                       static_cast<int64_t>(pw) * b,
                       target.GetPixelsToModify() +
                           ((static_cast<int64_t>(line) + skipY) * tw + column + skipX) * b,
                       static_cast<int64_t>(tw) * b, static_cast<int64_t>(copyW) * b, copyH);
}
