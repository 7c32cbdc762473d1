/*
 * Converts between pixels, percentages, lengths and resolutions, keeping no state between calls.
 * Divisors are not checked where they are used, so SafePercent, SafeDpi and the floor of 1 in
 * ReferenceSize must come first to supply usable ones. MaximumSize turns the reference sides into
 * per-axis limits to pass to the pixel functions. Unit flags matter only where a value comes from
 * an editor or is to be shown.
 */
#include "KOVMMediaCaptureTabAreaRules.h"

#include "KOVBounded.h"

#include <cmath>
#include <cstdint>
#include <limits>

using R = KOVMMediaCaptureTabAreaRules;

namespace {

// A double result stored as a float: beyond the float range it saturates rather than becoming
// infinity, which no later division could undo.
float ToFloat(double iValue) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (iValue > kMax)
        return std::numeric_limits<float>::max();
    if (iValue < -kMax)
        return -std::numeric_limits<float>::max();
    // Not a number fails both comparisons and passes through unchanged.
    return static_cast<float>(iValue);
}

} // namespace

int R::SafePercent(int iPercent) {
    return iPercent > 0 ? iPercent : 100;
}

float R::SafeDpi(float iDpi) {
    // The negated test also catches not a number, which "iDpi <= 0" would let through.
    if (!(iDpi > 0.0f))
        return 1.0f;
    return std::isinf(iDpi) ? std::numeric_limits<float>::max() : iDpi;
}

int R::ReferenceSize(int iPixel, int iPercent) {
    // Halves round up: 1 pixel at 8 percent gives 12.5, so 13.
    const double q = static_cast<double>(int64_t(iPixel) * 100) / iPercent;
    const int reference = Trunc(std::floor(q + 0.5));
    return reference > 0 ? reference : 1;
}

void R::MaximumSize(int iRefX, int iRefY, int iMaxPixel, int& oMaxX, int& oMaxY) {
    oMaxX = iMaxPixel;
    oMaxY = iMaxPixel;
    // For a 400 x 300 reference and a maximum of 1000, X keeps 1000 and Y gets 300 * 1000 / 400 =
    // 750.
    if (iRefX <= iRefY)
        oMaxX = Trunc(static_cast<double>(int64_t(iRefX) * iMaxPixel) / iRefY);
    else
        oMaxY = Trunc(static_cast<double>(int64_t(iRefY) * iMaxPixel) / iRefX);
}

float R::Length(int iPixel, float iDpi) {
    return ToFloat(iPixel * CmPerInch / iDpi);
}

float R::LengthInch(int iPixel, float iDpi) {
    return static_cast<float>(iPixel) / iDpi;
}

float R::PercentSliderMax(int iMaxX, int iRefX) {
    return ToFloat(iMaxX * 100.0 / iRefX);
}

int R::LimitedPixels(int iPixel, int iMax) {
    // The lower bound wins, so a maximum of 0 still yields 1 pixel.
    return KOVBounded(iPixel, 1, iMax);
}

int R::AspectPixels(float iNumerator, float iDenominator, int iOther, int iMax) {
    // 0 / 0 gives not a number, which Trunc makes 0 and the limit raises to 1.
    const float ratio = iNumerator / iDenominator;
    const float pixels = ratio * static_cast<float>(iOther);
    return LimitedPixels(Trunc(pixels), iMax);
}

int R::PixelsFromPercent(int iRef, int iPercent, int iMax) {
    const double pixels = static_cast<double>(int64_t(iRef) * iPercent) / 100;
    return LimitedPixels(Trunc(pixels), iMax);
}

int R::Percentage(int iNbX, int iRefX) {
    // Dividing first affects the truncation: 29 of 100 gives just under 29, hence 28.
    const int percent = Trunc(static_cast<double>(iNbX) / iRefX * 100);
    return percent < 1 ? 1 : percent;
}

float R::LengthShown(int iPixel, float iDpi, int iLengthUnitCm) {
    return iLengthUnitCm ? Length(iPixel, iDpi) : LengthInch(iPixel, iDpi);
}

float R::LengthSliderMax(int iMaxPixel, float iDpi, int iLengthUnitCm) {
    if (iLengthUnitCm)
        return ToFloat(iMaxPixel * CmPerInch / iDpi + 1);
    // The inch quotient is rounded to float before 1 is added in double.
    return ToFloat(static_cast<double>(LengthInch(iMaxPixel, iDpi)) + 1);
}

float R::LengthFromEditor(float iValue, int iLengthUnitCm) {
    return iLengthUnitCm ? iValue : ToFloat(iValue * CmPerInch);
}

float R::LengthLimit(int iMaxPixel, float iDpi) {
    return Length(iMaxPixel, iDpi);
}

float R::LengthLimitSliderMax(float iLimit, int iLengthUnitCm) {
    if (iLengthUnitCm)
        return ToFloat(static_cast<double>(iLimit) + 1);
    return ToFloat(iLimit / CmPerInch + 1);
}

float R::LengthInUnit(float iLengthCm, int iLengthUnitCm) {
    return iLengthUnitCm ? iLengthCm : ToFloat(iLengthCm / CmPerInch);
}

float R::LimitedLength(float iLength, float iLimit) {
    return KOVBounded(iLength, 1.0f, iLimit);
}

float R::LengthEditorValue(float iLengthCm, int iLengthUnitCm) {
    if (iLengthUnitCm)
        return iLengthCm;
    // 5.08 cm shows as 2, while 2 cm shows as 1 although the stored length stays 2 cm.
    return iLengthCm > CmPerInch ? ToFloat(iLengthCm / CmPerInch) : 1.0f;
}

float R::DpiFromEditor(float iValue, int iDpiUnit) {
    // At least 1 pixel per inch, which also keeps a tiny positive value from making the lengths
    // it divides overflow.
    const float dpi = iDpiUnit ? ToFloat(iValue * CmPerInch) : iValue;
    // Not a number fails this test too and becomes 1.
    return dpi >= 1.0f ? dpi : 1.0f;
}

float R::DpiShown(float iDpi, int iDpiUnit) {
    return iDpiUnit ? ToFloat(iDpi / CmPerInch) : iDpi;
}

float R::DpiFromLength(int iPixel, float iLengthCm) {
    // Inverse of Length: 300 pixels over 7.62 cm give 100 pixels per inch.
    return ToFloat(iPixel * CmPerInch / iLengthCm);
}
