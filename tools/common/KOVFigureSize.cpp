/*
 * Reads a picture's size and resolution from text and turns a size into pixels. KOVParseFigureSize
 * keeps the numbers in the unit they were written in; KOVFigurePixels converts them later, when
 * the resolution and the window are known. KOVParseResolution reads one or two values of the kind
 * that conversion takes. When a parse fails, the reason goes to `why` and the outputs keep what
 * they held.
 */
#include "KOVFigureSize.h"

#include "KOVOptionValues.h"

#include <cmath>

namespace {

constexpr double kCentimetresPerInch = 2.54;
constexpr double kMinDpi = 1.;
// Together with kMaxCentimetres this bounds a side: 1e6 cm at 100000 dpi is about 3.9e10 pixels,
// which needs a 64-bit long.
constexpr double kMaxDpi = 100000.;
// A physical side beyond this (about 10 km) is a typo, and would overflow the pixel count.
constexpr double kMaxCentimetres = 1e6;

// The length is compared first, since the unsigned subtraction would wrap round for a text shorter
// than `end`.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Pixels of a side `length` in its unit: the dialogs' trunc(cm / 2.54 x dpi), in double from
// the length as written. The dialogs keep the length in single precision first, which cuts a
// pixel off whole inches (1 in at 150 dpi would give 149); here a side that comes to a whole
// number of pixels in decimal arithmetic keeps it, though its binary product lands a hair below.
long PixelsOfLength(double length, KOVFigureSize::Unit unit, float dpi) {
    // Centimetres are the starting case; the other units replace the result. 841 mm at 300 dpi is
    // 33.11 in, or 9933.07 pixels, cut to 9933.
    double inches = length / kCentimetresPerInch;
    if (unit == KOVFigureSize::Unit::Millimetres)
        inches = length / (10. * kCentimetresPerInch);
    else if (unit == KOVFigureSize::Unit::Inches)
        inches = length;
    const double pixels = inches * static_cast<double>(dpi);
    // The nudge is a billionth of the value, 0.000003 on 3000 pixels: enough to lift a product
    // just below 3000 over it, too little to change a side with a real fraction such as 9933.07.
    return static_cast<long>(std::trunc(pixels + pixels * 1e-9));
}

// Cuts, does not round: 50% of 801 is 400.5 and gives 400. A small share can come to 0.
long PixelsOfShare(int side, double percent) {
    return static_cast<long>(std::trunc(side * percent / 100.0));
}

} // namespace

bool KOVParseFigureSize(const std::string& text, KOVFigureSize& size, std::string& why) {
    using U = KOVFigureSize::Unit;
    KOVFigureSize parsed;
    if (EndsWith(text, "%")) {
        parsed.unit = U::Percent;
        // The form !(width > 0.) also refuses a NaN, which `width <= 0.` would let through. The
        // upper bound is 100000 times the window.
        if (!KOVParseDecimal(text.substr(0, text.size() - 1), parsed.width) || !(parsed.width > 0.) ||
            parsed.width > 1e7) {
            why = KOVQuoted(text) + " is not a percentage of the window above 0 (e.g. 400%)";
            return false;
        }
        parsed.height = parsed.width;
        size = parsed;
        return true;
    }
    std::string number = text;
    // 8.5x11in becomes Inches and 8.5x11. No text can end in two of these, so at most one matches;
    // with none, the unit keeps its default, which the branch for pixels below counts on.
    for (const auto& [suffix, unit] :
         {std::pair<const char*, U>{"mm", U::Millimetres}, {"cm", U::Centimetres}, {"in", U::Inches}})
        if (EndsWith(text, suffix)) {
            parsed.unit = unit;
            number = text.substr(0, text.size() - 2);
        }
    const size_t x = number.find('x');
    if (parsed.unit == U::Pixels) {
        long w = 0, h = 0;
        if (x == std::string::npos || !KOVParseWholeNumber(number.substr(0, x), w) ||
            !KOVParseWholeNumber(number.substr(x + 1), h)) {
            why = KOVQuoted(text) + " is not WIDTHxHEIGHT (pixels, or with mm, cm or in, or P%)";
            return false;
        }
        parsed.width = static_cast<double>(w);
        parsed.height = static_cast<double>(h);
        size = parsed;
        return true;
    }
    if (x == std::string::npos || !KOVParseDecimal(number.substr(0, x), parsed.width) ||
        !KOVParseDecimal(number.substr(x + 1), parsed.height)) {
        why = KOVQuoted(text) + " is not WIDTHxHEIGHT with a unit (e.g. 841x594mm, 8.5x11in)";
        return false;
    }
    // Brings a side to centimetres for the limit only: 841 mm is checked as 84.1, while `parsed`
    // keeps 841.
    const double scale = parsed.unit == U::Millimetres ? 0.1
                         : parsed.unit == U::Inches    ? kCentimetresPerInch
                                                       : 1.;
    if (!(parsed.width > 0.) || !(parsed.height > 0.) || parsed.width * scale > kMaxCentimetres ||
        parsed.height * scale > kMaxCentimetres) {
        why = KOVQuoted(text) + " is out of range (each side above 0 and at most 10 km)";
        return false;
    }
    size = parsed;
    return true;
}

void KOVFigurePixels(const KOVFigureSize& size, float xDpi, float yDpi, int windowWidth, int windowHeight,
                     long& width, long& height) {
    using U = KOVFigureSize::Unit;
    // The window matters only to Percent and the resolution only to lengths: 8.5x11in at 300 dpi
    // both ways gives 2550 by 3300.
    switch (size.unit) {
    case U::Pixels:
        width = static_cast<long>(size.width);
        height = static_cast<long>(size.height);
        return;
    case U::Percent:
        width = PixelsOfShare(windowWidth, size.width);
        height = PixelsOfShare(windowHeight, size.height);
        return;
    case U::Millimetres:
    case U::Centimetres:
    case U::Inches:
        width = PixelsOfLength(size.width, size.unit, xDpi);
        height = PixelsOfLength(size.height, size.unit, yDpi);
        return;
    }
}

bool KOVParseResolution(const std::string& text, float& xDpi, float& yDpi, std::string& why) {
    const size_t x = text.find('x');
    // Parsed into a local pair, so a good X followed by a bad Y leaves xDpi untouched.
    double values[2] = {0., 0.};
    const bool ok = x == std::string::npos ? KOVParseDecimal(text, values[0])
                                           : KOVParseDecimal(text.substr(0, x), values[0]) &&
                                                 KOVParseDecimal(text.substr(x + 1), values[1]);
    if (!ok) {
        why = KOVQuoted(text) + " is not a resolution, X or XxY pixels per inch";
        return false;
    }
    // One number serves both directions: 300 means 300x300. It is copied before the loop, which
    // checks both values.
    if (x == std::string::npos)
        values[1] = values[0];
    for (double value : values)
        if (value < kMinDpi || value > kMaxDpi) {
            why = KOVQuoted(text) + " is out of range (each 1 to 100000 pixels per inch)";
            return false;
        }
    xDpi = static_cast<float>(values[0]);
    yDpi = static_cast<float>(values[1]);
    return true;
}
