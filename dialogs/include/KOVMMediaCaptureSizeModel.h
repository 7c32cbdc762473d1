#pragma once

#include "KOVMMediaCaptureSizeQuantities.h"
#include "KOVVisTilingExport.h"

class KOVDlgEditor;
class KOVDlgSlider;

// The capture size both boxes with one resolution edit: the quantities of every size box, and
// the resolution with its limits and the caller's resolution variable, written once when the
// box answers.
class KOV_TILING_API KOVMMediaCaptureSizeModel : protected KOVMMediaCaptureSizeQuantities {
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

    float _dpi;
    float _dpiMin;
    int _initialXPixel;
    int _initialYPixel;
    float _initialDpi;
    float* _oDpi;
};
