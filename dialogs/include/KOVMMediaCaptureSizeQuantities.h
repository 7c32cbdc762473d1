#pragma once

#include "KOVVisTilingExport.h"

// What every capture size box edits, whatever its resolutions: the pixel counts, the reference
// size the percentage is of, the maximum size, the physical size, the units shown, and the
// caller's pixel and percentage variables (null ones are skipped when the box answers).
class KOV_TILING_API KOVMMediaCaptureSizeQuantities {
protected:
    KOVMMediaCaptureSizeQuantities(int* oXPixel, int* oYPixel, int* ioPercent)
        : _oXPixel(oXPixel), _oYPixel(oYPixel), _ioPercent(ioPercent) {}

    // The answer's pixel counts and percentage, into the caller's variables that exist.
    void WritePixels(int iXPixel, int iYPixel) const {
        if (_oXPixel)
            *_oXPixel = iXPixel;
        if (_oYPixel)
            *_oYPixel = iYPixel;
    }
    void WritePercent(int iPercent) const {
        if (_ioPercent)
            *_ioPercent = iPercent;
    }

    int _nbXPixel = 0;
    int _nbYPixel = 0;
    int _refXPixel = 0;
    int _refYPixel = 0;
    int _maxXPixel = 0;
    int _maxYPixel = 0;
    float _width = 0.0f;  // centimetres
    float _height = 0.0f; // centimetres
    int _dpiUnit = 0;     // 0 pixels per inch, 1 per centimetre
    int _lengthUnitCm = 1;
    int* _oXPixel;
    int* _oYPixel;
    int* _ioPercent;
};
