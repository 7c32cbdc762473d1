/*
 * Keeps one uniform RGBA background colour for reading back as four integers.
 */
#include "KOVVisInfiniteEnvPrintOverload.h"

#include <algorithm>

KOVVisInfiniteEnvPrintOverload* KOVVisInfiniteEnvPrintOverload::Create() {
    return new KOVVisInfiniteEnvPrintOverload();
}

void KOVVisInfiniteEnvPrintOverload::SetUniformBackgroundMode(int r, int g, int b, int a) {
    const int components[4] = {r, g, b, a};
    // Components are limited to 0..255 before they are stored: 300 becomes 255 and -5 becomes 0.
    for (int i = 0; i < 4; ++i)
        _rgba[i] = std::clamp(components[i], 0, 255);
}

void KOVVisInfiniteEnvPrintOverload::GetUniformBackgroundColor(int& r, int& g, int& b, int& a) const {
    r = _rgba[0];
    g = _rgba[1];
    b = _rgba[2];
    a = _rgba[3];
}
