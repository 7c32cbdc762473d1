/*
 * Does the capture size arithmetic on plain numbers and keeps no state between calls. A box first
 * makes its inputs usable as divisors, then derives reference and maximum sizes, and from then on
 * each edit passes through a conversion, a limit and a display step. Values travel as pixels per
 * inch and centimetres, and the unit arguments matter just where a number enters from or leaves
 * for a control. Conversions to int meet in Trunc, and pixel counts worked out from lengths,
 * ratios or percentages meet in PixelLimit.
 */
#include "KOVMMediaCaptureSizeRules.h"

#include "KOVBounded.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {
constexpr double kCm = KOVMMediaCaptureSizeRules::CmPerInch;
}

float KOVMMediaCaptureSizeRules::DpiMin() {
    // About 91.37 pixels per inch, or 35.97 per centimetre.
    return static_cast<float>(254.0 / 2.78);
}

int KOVMMediaCaptureSizeRules::Trunc(double iValue) {
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(iValue))
        return 0;
    // Both int limits are exact in double, so whatever passes these two tests fits an int once
    // truncated.
    if (iValue >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (iValue <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(iValue);
}

int KOVMMediaCaptureSizeRules::TruncFloat(float iValue) {
    return Trunc(static_cast<double>(iValue));
}

int KOVMMediaCaptureSizeRules::SafeSize(int iPixel) {
    return iPixel > 0 ? iPixel : 1;
}

int KOVMMediaCaptureSizeRules::SafePercent(int iPercent) {
    return iPercent > 0 ? iPercent : 100;
}

float KOVMMediaCaptureSizeRules::SafeDpi(float iDpi) {
    return iDpi > 0.0f ? iDpi : DpiMin();
}

// 500 pixels standing for 30 percent give 50000 / 30 = 1666. The product is 64-bit because iPixel
// * 100 can exceed an int; iPercent must not be 0.
int KOVMMediaCaptureSizeRules::ReferenceSize(int iPixel, int iPercent) {
    // A reference of 0 pixels would divide the maximum and the percentage by zero.
    const std::int64_t ref = static_cast<std::int64_t>(iPixel) * 100 / iPercent;
    if (ref < 1)
        return 1;
    return ref > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(ref);
}

// The longer reference side gets the whole maximum and the other its proportional share: 2000 x
// 1000 with 5000 gives 5000 x 2500. Equal sides both get the maximum. A very flat reference can
// leave the short side with 0: 20000 x 1 gives 5000 x 0. iMaxPixel is a copy, so a caller may pass
// a variable that is also an output.
void KOVMMediaCaptureSizeRules::MaximumSize(int iRefX, int iRefY, int iMaxPixel, int& oMaxX, int& oMaxY) {
    iMaxPixel = SafeSize(iMaxPixel); // 0 or less counts as 1, as the other inputs do
    if (iRefX > iRefY) {
        oMaxX = iMaxPixel;
        oMaxY = Trunc(static_cast<double>(static_cast<std::int64_t>(iRefY) * iMaxPixel) / iRefX);
    } else {
        oMaxY = iMaxPixel;
        oMaxX = Trunc(static_cast<double>(static_cast<std::int64_t>(iRefX) * iMaxPixel) / iRefY);
    }
}

float KOVMMediaCaptureSizeRules::LimitedDpi(float iDpi) {
    float dpi = iDpi;
    if (DpiMin() > dpi)
        dpi = DpiMin();
    if (dpi > DpiMax)
        dpi = DpiMax;
    return dpi;
}

float KOVMMediaCaptureSizeRules::Length(int iPixel, float iDpi) {
    return static_cast<float>(static_cast<double>(iPixel) * kCm / iDpi);
}

int KOVMMediaCaptureSizeRules::FirstPercentage(int iNbX, int iRefX) {
    const std::int64_t p = static_cast<std::int64_t>(iNbX) * 100 / iRefX;
    return Trunc(static_cast<double>(p));
}

float KOVMMediaCaptureSizeRules::ResolutionDisplay(float iDpi, int iDpiUnit) {
    return iDpiUnit == 0 ? iDpi : static_cast<float>(iDpi / kCm);
}

float KOVMMediaCaptureSizeRules::LengthDisplay(int iPixel, float iDpi, int iLengthUnitCm) {
    if (iLengthUnitCm == 1)
        return Length(iPixel, iDpi);
    return static_cast<float>(iPixel) / iDpi; // single precision in inch
}

double KOVMMediaCaptureSizeRules::Percentage(int iNbX, int iRefX) {
    return static_cast<double>(iNbX) / iRefX * 100.0;
}

float KOVMMediaCaptureSizeRules::InchShown(float iLengthCm) {
    return iLengthCm > kCm ? static_cast<float>(iLengthCm / kCm) : 1.0f;
}

int KOVMMediaCaptureSizeRules::PixelLimit(int iPixel, int iMax, int iRef) {
    return KOVBounded(iPixel, iRef, iMax);
}

// The minimum is applied last, so it wins if it lies above the maximum.
void KOVMMediaCaptureSizeRules::LengthLimit(float& ioLength, float iMax, float iMin) {
    if (ioLength > iMax)
        ioLength = iMax;
    if (iMin > ioLength)
        ioLength = iMin;
}

int KOVMMediaCaptureSizeRules::PixelsFromLength(float iLengthCm, float iDpi, int iMax, int iRef) {
    // 10 cm at 100 pixels per inch is 393.7 pixels, so 393 before the limit.
    return PixelLimit(Trunc(iLengthCm / kCm * iDpi), iMax, iRef);
}

int KOVMMediaCaptureSizeRules::AspectPixels(float iNumerator, float iDenominator, int iOther, int iMax,
                                            int iRef) {
    // The division comes first, in single precision: 10 / 20 with 301 pixels gives 150.5, so 150.
    // Multiplying first could round differently and shift the result by a pixel.
    const float ratio = iNumerator / iDenominator;
    return PixelLimit(TruncFloat(ratio * static_cast<float>(iOther)), iMax, iRef);
}

int KOVMMediaCaptureSizeRules::PixelsFromPercentage(int iRef, int iPercent, int iMax) {
    return PixelLimit(Trunc(static_cast<double>(iRef) * iPercent / 100.0), iMax, iRef);
}

// The percentage at which the longer reference side reaches its maximum: 5000 over 2000 gives 250.
float KOVMMediaCaptureSizeRules::PercentSliderMax(int iMaxX, int iMaxY, int iRefX, int iRefY) {
    if (iRefX > iRefY)
        return static_cast<float>(static_cast<double>(iMaxX) * 100 / iRefX);
    return static_cast<float>(static_cast<double>(iMaxY) * 100 / iRefY);
}

// The range ends one unit past the longest length: 5000 pixels at 100 per inch give 51 inch or 128
// cm.
float KOVMMediaCaptureSizeRules::LengthSliderMax(int iMaxPixel, float iDpi, int iLengthUnitCm) {
    if (iLengthUnitCm == 1)
        return static_cast<float>(static_cast<double>(iMaxPixel) * kCm / iDpi + 1);
    return static_cast<float>(static_cast<double>(iMaxPixel) / iDpi + 1);
}

float KOVMMediaCaptureSizeRules::DpiSliderMin(int iDpiUnit) {
    return iDpiUnit == 0 ? DpiMin() : static_cast<float>(DpiMin() / kCm);
}

float KOVMMediaCaptureSizeRules::DpiSliderMax(int iDpiUnit) {
    return iDpiUnit == 0 ? DpiMax : static_cast<float>(DpiMax / kCm);
}

float KOVMMediaCaptureSizeRules::LengthFromEditor(float iValue, int iLengthUnitCm) {
    return iLengthUnitCm == 1 ? iValue : static_cast<float>(iValue * kCm);
}

float KOVMMediaCaptureSizeRules::OtherLength(int iRefOther, float iLength, int iRef) {
    return static_cast<float>(iRefOther) * iLength / static_cast<float>(iRef);
}

float KOVMMediaCaptureSizeRules::DpiFromEditor(float iValue, int iDpiUnit) {
    return iDpiUnit == 1 ? static_cast<float>(iValue * kCm) : iValue;
}

float KOVMMediaCaptureSizeRules::TypedDpi(float iDpi, float iWidth, float iHeight, int iMaxX, int iMaxY) {
    float dpi = iDpi;
    if (0 >= dpi)
        dpi = 1.0f;
    // 300 per inch over 25.4 cm needs 3000 pixels; with a maximum of 1000 the resolution drops to
    // 100. The height test then starts from the lowered value and can only lower it further, so
    // the width still fits.
    if (static_cast<float>(iWidth * dpi) / kCm > iMaxX)
        dpi = static_cast<float>(iMaxX * kCm / iWidth);
    if (static_cast<float>(iHeight * dpi) / kCm > iMaxY)
        dpi = static_cast<float>(iMaxY * kCm / iHeight);
    // Lowered to fit, a resolution may well end below 1 pixel per inch (0.5 for a maximum of
    // 5 pixels over 25.4 cm); only a maximum of no pixels lowers it to 0, which would make
    // every length infinite, and that counts as 1, as a typed 0 or less does.
    if (!(dpi > 0.0f))
        dpi = 1.0f;
    return dpi;
}

float KOVMMediaCaptureSizeRules::UnitChangeDpi(float iEditorValue, int iOldDpiUnit) {
    float v = iEditorValue;
    if (iOldDpiUnit == 1)
        v = v * CmPerInchSingle;
    // Written so that NaN fails the comparison and becomes DpiMax. A 20 per cm is 50.8 per inch
    // and is raised to DpiMin.
    float d = v < DpiMax ? v : DpiMax;
    if (DpiMin() > d)
        d = DpiMin();
    return d;
}

int KOVMMediaCaptureSizeRules::SliderPixels(float iValue, int iRef) {
    const int v = TruncFloat(iValue);
    return v < iRef ? iRef : v;
}

int KOVMMediaCaptureSizeRules::SliderPercent(float iValue) {
    const int v = TruncFloat(iValue);
    return v < 100 ? 100 : v;
}

// The shortest length allowed is the one the reference pixels need: 1000 pixels at 200 per inch
// turn a slider value of 3 inch into 5.
float KOVMMediaCaptureSizeRules::SliderLength(float iValue, int iRef, float iDpi, int iLengthUnitCm) {
    float v = iValue;
    if (iLengthUnitCm == 0) {
        if (static_cast<float>(iRef) > iDpi * v)
            v = static_cast<float>(iRef) / iDpi;
    } else if (iRef > static_cast<float>(iDpi * v) / kCm) {
        v = static_cast<float>(iRef * kCm / iDpi);
    }
    return v;
}

float KOVMMediaCaptureSizeRules::SliderDpi(float iValue, int iDpiUnit, float& ioDpi) {
    float v = iValue;
    if (iDpiUnit == 1) {
        // The floor is tested in pixels per inch but applied in the shown unit: 30 per cm is 76.2
        // per inch, so the editor gets 35.97 and ioDpi about 91.37.
        if (DpiMin() > v * kCm)
            v = static_cast<float>(DpiMin() / kCm);
        ioDpi = static_cast<float>(v * kCm);
    } else {
        ioDpi = DpiMin() > v ? DpiMin() : v;
        v = ioDpi;
    }
    return v;
}
