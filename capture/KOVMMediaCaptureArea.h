#pragma once

// The part of the drawing area a grab captures (pixels, y down) and the drawing area's size.
struct KOVMMediaCaptureArea {
    float x0, y0, x1, y1;
    float gw, gh;

    float Width() const { return x1 - x0; }
    float Height() const { return y1 - y0; }
};
