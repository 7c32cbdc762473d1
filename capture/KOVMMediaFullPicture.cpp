#include "KOVMMediaFullPicture.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

int KOVMMediaFullPicture::MaxPixel(const char* maxPixelText) {
    if (!maxPixelText)
        return 30000;
    // Read as atoi reads it (leading blanks, a sign, anything after the digits ignored), so a
    // host's " 20000" or "20000px" bounds as it always did. Only what atoi leaves undefined, a
    // number beyond the int range, is refused; text without a number gives 0, as with atoi.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(maxPixelText, &end, 10);
    if (end == maxPixelText)
        return 0;
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN)
        return 0;
    return static_cast<int>(value);
}

KOVMMediaFullPicture KOVMMediaFullPicture::Make(int width, int height, const int aoi[4], float gw, float gh,
                                                int maxPixel) {
    KOVMMediaFullPicture picture;
    picture.W = width;
    picture.H = height;
    const bool hasArea = aoi[0] != 0 || aoi[1] != 0 || aoi[2] != 0 || aoi[3] != 0;
    if (!hasArea) {
        picture.valid = true;
        return picture;
    }
    const int gwI = static_cast<int>(gw), ghI = static_cast<int>(gh);
    // An empty area of interest or a bound of no pixels has no picture to give; refuse rather
    // than divide by zero.
    if (aoi[2] == aoi[0] || aoi[3] == aoi[1] || maxPixel <= 0 || gwI < 1 || ghI < 1)
        return picture;
    // Truncated in double: a huge request scaled up passes the int range, and is bounded below.
    // The sides in 64 bits: an area from INT_MIN to INT_MAX is wider than an int holds.
    const auto areaW = static_cast<float>(int64_t(aoi[2]) - aoi[0]);
    const auto areaH = static_cast<float>(int64_t(aoi[3]) - aoi[1]);
    const double w = std::trunc(static_cast<float>(width) / areaW * gw);
    const double h = std::trunc(static_cast<float>(height) / areaH * gh);
    picture.W = w > 0.0 && w <= maxPixel ? static_cast<int>(w) : 0;
    picture.H = h > 0.0 && h <= maxPixel ? static_cast<int>(h) : 0;
    if (w > maxPixel || h > maxPixel) {
        // The bound keeps the drawing area's proportions; the cut is resampled to the request.
        if (gw > gh) {
            picture.W = maxPixel;
            picture.H = static_cast<int>(static_cast<int64_t>(ghI) * maxPixel / gwI);
        } else {
            picture.H = maxPixel;
            picture.W = static_cast<int>(static_cast<int64_t>(gwI) * maxPixel / ghI);
        }
    }
    picture.valid = picture.W > 0 && picture.H > 0;
    return picture;
}

KOVMMediaFullPicture::Rect KOVMMediaFullPicture::Cut(const int aoi[4], int W, int H, int gwI, int ghI) {
    const int64_t w = W, h = H;
    return {static_cast<int>(aoi[0] * w / gwI), static_cast<int>(h - h * aoi[3] / ghI),
            static_cast<int>(w * aoi[2] / gwI), static_cast<int>(h - h * aoi[1] / ghI)};
}

bool KOVMMediaFullPicture::CutsWholePixels(const int aoi[4], int W, int H, int gwI, int ghI) {
    if (gwI < 1 || ghI < 1)
        return false;
    auto whole = [](int edge, int64_t size, int64_t area) { return edge * size % area == 0; };
    return whole(aoi[0], W, gwI) && whole(aoi[2], W, gwI) && whole(aoi[1], H, ghI) && whole(aoi[3], H, ghI);
}

KOVMMediaFullPicture::Piece KOVMMediaFullPicture::PieceOf(int x, int y, int w, int h, int W, int H, int gwI,
                                                          int ghI) {
    auto at = [](int64_t position, int64_t size, int64_t area) {
        return static_cast<int>(position * size / area);
    };
    Piece piece{};
    if (gwI < 1 || ghI < 1)
        return piece;
    piece.column = at(x, W, gwI);
    piece.width = at(int64_t(x) + w, W, gwI) - piece.column;
    piece.bottomLine = at(y, H, ghI);
    piece.height = at(int64_t(y) + h, H, ghI) - piece.bottomLine;
    return piece;
}

KOVMMediaReframe KOVMMediaReframe::Make(int x, int y, int w, int h, float gw, float gh) {
    const int gwI = static_cast<int>(gw), ghI = static_cast<int>(gh);
    const int halfW = gwI / 2, halfH = ghI / 2;
    KOVMMediaReframe r;
    r.ry = gh / static_cast<float>(h);
    r.rx = gw / static_cast<float>(w);
    if (w >= halfW) {
        // The picture keeps its height in view, so a window pixel grows by ry across too: gw / w
        // is that only for a viewpoint in the window's proportions, and the halves of an odd
        // side are not, which moved their pictures sideways by a third of a pixel.
        r.rx = h == ghI ? 1.0f : r.ry;
    } else if (h < halfH) {
        // Layouts of three and four columns keep their traditional horizontal factors.
        r.rx = std::fabs(r.rx - 3.0f) < 0.01f ? 3.3333333f : 3.0f;
    }
    const float centreX = 0.5f * static_cast<float>(gwI), centreY = 0.5f * static_cast<float>(ghI);
    const float areaX = static_cast<float>(x) + 0.5f * static_cast<float>(w);
    const float areaY = static_cast<float>(int64_t(ghI) - y) - 0.5f * static_cast<float>(h); // y down
    r.px = (centreX - areaX) * r.rx + centreX;
    r.py = (centreY - areaY) * r.ry + centreY;
    return r;
}
