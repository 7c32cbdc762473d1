#pragma once

#include "KOVVisTilingExport.h"

class KOVDlgEditor;
class KOVDlgSlider;

// The capture size both size boxes edit: the pixel counts, the reference and maximum sizes, the
// resolution with its limits and unit, the physical size, and the caller's variables, written
// once when the box answers.
class KOV_TILING_API KOVMMediaCaptureSizeModel {
protected:
    // iDpi in pixels per inch; ioPercent, when given, is the percentage iXPixel x iYPixel stands
    // for. Both maxima start at iMaxPixel.
    KOVMMediaCaptureSizeModel(int iXPixel, int iYPixel, float iDpi, int* oXPixel, int* oYPixel, float* oDpi,
                              int iMaxPixel, int* ioPercent);

    // OK: the chosen size, the resolution in pixels per inch and the truncated percentage.
    void WriteChosenValues(float iPercentSliderValue) const;
    // Cancel or closing the window: the values the box was built with.
    void WriteInitialValues() const;

    // The resolution unit chosen on line iSelectedLine (0 per inch, else per cm): the editor's
    // resolution converted, shown in the new unit, the slider given its range. _dpi is kept.
    void ChangeDpiUnit(int iSelectedLine, KOVDlgEditor* iDpiEdt, KOVDlgSlider* iDpiSlider);

    int _nbXPixel;
    int _nbYPixel;
    int _refXPixel;
    int _refYPixel;
    int _maxXPixel;
    int _maxYPixel;
    float _dpi;
    float _dpiMin;
    float _width;
    float _height;
    int _dpiUnit = 0;
    int _initialXPixel;
    int _initialYPixel;
    float _initialDpi;
    int* _oXPixel;
    int* _oYPixel;
    float* _oDpi;
    int* _ioPercent;
};
