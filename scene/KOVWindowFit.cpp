#include "KOVWindowFit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

int Clamp(double side, int minSide, int maxSide) {
    return static_cast<int>(
        std::clamp(std::lround(side), static_cast<long>(minSide), static_cast<long>(maxSide)));
}

} // namespace

void KOVFramedWindow(int width, int height, double area, int minSide, int maxSide, int& windowWidth,
                     int& windowHeight) {
    const double ratio = static_cast<double>(width) / static_cast<double>(height);
    double w = std::sqrt(area * ratio);
    // A side past a bound is held there and the other follows the proportions, itself bounded:
    // a very thin request gets the thinnest window there is rather than none.
    if (w > maxSide)
        w = maxSide;
    if (w / ratio > maxSide)
        w = maxSide * ratio;
    if (w < minSide)
        w = minSide;
    if (w / ratio < minSide)
        w = minSide * ratio;
    windowWidth = Clamp(w, minSide, maxSide);
    windowHeight = Clamp(windowWidth / ratio, minSide, maxSide);
}

bool KOVSameProportions(int aw, int ah, int w, int h) {
    const int64_t cross = static_cast<int64_t>(aw) * h - static_cast<int64_t>(ah) * w;
    return std::llabs(cross) < std::max<int64_t>(w, h);
}
