#pragma once

// The arithmetic that the capture size dialog and its reduced form share: reference and
// maximum sizes, limits, unit conversions and displays. Pure functions of the values given;
// each dialog keeps the quantities as its own members and calls these in its handlers' order.
//
// Resolutions are pixels per inch and lengths centimetres whatever the user sees. Where a
// step is single precision the function says so; everything else is evaluated in double from
// the float and int operands and rounded once when it becomes a float. Every conversion to int
// truncates toward zero and saturates, so no input can make it undefined.
class KOVMMediaCaptureSizeRules {
public:
    static constexpr double CmPerInch = 2.54;
    static constexpr float CmPerInchSingle = 2.54f;
    static constexpr float DpiMax = 1000.0f;
    static constexpr int SliderSteps = 10;

    static float DpiMin();               // 254 / 2.78 in single precision
    static int Trunc(double iValue);     // toward zero, saturated to int
    static int TruncFloat(float iValue); // the same for a single-precision value

    // --- construction inputs a caller got wrong: each would be a divisor
    static int SafeSize(int iPixel);      // 0 or less counts as 1
    static int SafePercent(int iPercent); // 0 or less counts as 100
    static float SafeDpi(float iDpi);     // 0 or less (or not a number) counts as DpiMin

    // --- construction (inputs already made safe by the caller)
    static int ReferenceSize(int iPixel, int iPercent); // iPixel*100/iPercent, at least 1
    static void MaximumSize(int iRefX, int iRefY, int iMaxPixel, int& oMaxX, int& oMaxY);
    static float LimitedDpi(float iDpi);             // [DpiMin, 1000]
    static float Length(int iPixel, float iDpi);     // float(n*2.54/dpi)
    static int FirstPercentage(int iNbX, int iRefX); // integer division

    // --- displays
    static float ResolutionDisplay(float iDpi, int iDpiUnit);
    static float LengthDisplay(int iPixel, float iDpi, int iLengthUnitCm);
    static double Percentage(int iNbX, int iRefX); // nbX/refX*100
    static float InchShown(float iLengthCm);       // 1 inch at least

    // --- limits
    static int PixelLimit(int iPixel, int iMax, int iRef); // max first, then ref
    static void LengthLimit(float& ioLength, float iMax, float iMin);
    static int PixelsFromLength(float iLengthCm, float iDpi, int iMax, int iRef);
    // trunc((iNumerator / iDenominator) * iOther) in single precision, then the pixel limit
    static int AspectPixels(float iNumerator, float iDenominator, int iOther, int iMax, int iRef);
    static int PixelsFromPercentage(int iRef, int iPercent, int iMax);

    // --- slider ranges
    static float PercentSliderMax(int iMaxX, int iMaxY, int iRefX, int iRefY);
    static float LengthSliderMax(int iMaxPixel, float iDpi, int iLengthUnitCm);
    static float DpiSliderMin(int iDpiUnit);
    static float DpiSliderMax(int iDpiUnit);

    // --- rules
    static float LengthFromEditor(float iValue, int iLengthUnitCm);   // to centimetres
    static float OtherLength(int iRefOther, float iLength, int iRef); // single, product first
    static float DpiFromEditor(float iValue, int iDpiUnit);           // to pixels per inch
    // a typed resolution: at least 1, then lowered until width and height fit their maxima
    static float TypedDpi(float iDpi, float iWidth, float iHeight, int iMaxX, int iMaxY);
    // the resolution unit rule's value d, in pixels per inch, from the editor's value
    static float UnitChangeDpi(float iEditorValue, int iOldDpiUnit);

    // --- slider rule: the value written into the editor
    static int SliderPixels(float iValue, int iRef);
    static int SliderPercent(float iValue);
    static float SliderLength(float iValue, int iRef, float iDpi, int iLengthUnitCm);
    // sets ioDpi as the resolution slider does and gives the value for the editor
    static float SliderDpi(float iValue, int iDpiUnit, float& ioDpi);
};
