#pragma once

#include "KOVMMediaCaptureSizeRules.h"

// The arithmetic of the capture size box with a resolution per axis: reference and maximum
// sizes, pixel limits, lengths and resolutions in their units. Pure functions; the dialog keeps
// the quantities and calls these in its handlers' order.
//
// Resolutions are pixels per inch and lengths centimetres whatever the user sees. Lengths and
// resolutions are single precision; a product or quotient with 2.54 or 100 is evaluated in double
// from its float or int operands, left to right, and rounded once when it becomes a float. Where a
// step is single precision the function says so. Integer products are formed in 64 bits and every
// conversion to int truncates toward zero and saturates, so no input can make one undefined.
class KOVMMediaCaptureTabAreaRules {
public:
    static constexpr double CmPerInch = 2.54;
    static constexpr float CmPerInchSingle = 2.54f;
    static constexpr int SliderSteps = 10;
    static constexpr float DpiSliderMinPerCm = 0.39370078f; // 1 / 2.54 in single precision

    // toward zero, saturated to int, 0 for not a number: the size boxes' own truncation
    static int Trunc(double iValue) { return KOVMMediaCaptureSizeRules::Trunc(iValue); }

    // --- construction inputs a caller got wrong: each would be a divisor
    static int SafeSize(int iPixel) { return KOVMMediaCaptureSizeRules::SafeSize(iPixel); } // 0 or less: 1
    static int SafePercent(int iPercent); // 0 or less counts as 100
    static float SafeDpi(float iDpi);     // not above 0 (or not a number) counts as 1

    // --- construction
    static int ReferenceSize(int iPixel, int iPercent); // floor(iPixel*100/iPercent + 0.5), at least 1
    // The longer reference side keeps iMaxPixel, the other its share of it; equal sides both keep it.
    static void MaximumSize(int iRefX, int iRefY, int iMaxPixel, int& oMaxX, int& oMaxY);
    static float Length(int iPixel, float iDpi);         // float(n*2.54/dpi), centimetres
    static float LengthInch(int iPixel, float iDpi);     // n / dpi in single precision, inches
    static float PercentSliderMax(int iMaxX, int iRefX); // maxX*100/refX

    // --- pixels
    static int LimitedPixels(int iPixel, int iMax); // at most iMax, then at least 1
    // trunc((iNumerator / iDenominator) * iOther) in single precision, then limited
    static int AspectPixels(float iNumerator, float iDenominator, int iOther, int iMax);
    static int PixelsFromPercent(int iRef, int iPercent, int iMax); // trunc(ref*p/100), then limited
    static int Percentage(int iNbX, int iRefX);                     // trunc(nbX/refX*100), at least 1

    // --- lengths
    // The length of n pixels as shown: centimetres, or inches in single precision.
    static float LengthShown(int iPixel, float iDpi, int iLengthUnitCm);
    // Upper end of a length slider: maxPixel*2.54/dpi + 1 in centimetres, (maxPixel/dpi) + 1 in inches.
    static float LengthSliderMax(int iMaxPixel, float iDpi, int iLengthUnitCm);
    static float LengthFromEditor(float iValue, int iLengthUnitCm); // to centimetres
    static float LengthLimit(int iMaxPixel, float iDpi);            // float(maxPixel*2.54/dpi)
    // Upper end of a length slider from a limit already rounded to single precision:
    // limit + 1 in centimetres, limit / 2.54 + 1 in inches.
    static float LengthLimitSliderMax(float iLimit, int iLengthUnitCm);
    // A length in centimetres in the unit shown: itself, or L / 2.54 in inches.
    static float LengthInUnit(float iLengthCm, int iLengthUnitCm);
    // A typed length in centimetres limited to iLimit, then to at least 1 centimetre.
    static float LimitedLength(float iLength, float iLimit);
    // What a length editor shows for a stored length: itself in centimetres; in inches L/2.54
    // when L exceeds 2.54 centimetres, else 1.
    static float LengthEditorValue(float iLengthCm, int iLengthUnitCm);

    // --- resolutions
    static float DpiFromEditor(float iValue, int iDpiUnit);  // to pixels per inch; below 1 counts as 1
    static float DpiShown(float iDpi, int iDpiUnit);         // dpi, or dpi / 2.54 per centimetre
    static float DpiFromLength(int iPixel, float iLengthCm); // n*2.54/length
};
