#pragma once

#include "KOVSupport.h"

// For the length of a tiled grab, multiplies the drawing support's screen size scale (label
// heights, line widths, point sizes, blanking margins) by the magnification of the tiles, and
// puts the host's value back afterwards. Every tile support is made from the drawing support
// and copies the scale, so the single picture and each of its tiles draw the same sizes.
class KOVMMediaScreenSizeScale {
public:
    KOVMMediaScreenSizeScale(KOVSupport* drawing, bool active, float magnification)
        : _drawing(active ? drawing : nullptr), _held(drawing ? drawing->GetScreenSizeScale() : 1.f) {
        if (_drawing)
            _drawing->SetScreenSizeScale(_held * magnification);
    }
    ~KOVMMediaScreenSizeScale() {
        if (_drawing)
            _drawing->SetScreenSizeScale(_held);
    }
    KOVMMediaScreenSizeScale(const KOVMMediaScreenSizeScale&) = delete;
    KOVMMediaScreenSizeScale& operator=(const KOVMMediaScreenSizeScale&) = delete;

private:
    KOVSupport* _drawing;
    float _held;
};
