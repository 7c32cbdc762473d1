#pragma once

#include <string>

// A picture's size as a figure is described, the way the capture size dialogs take it: in
// pixels (3000x2400), as a physical size at a resolution (841x594mm, 21x29.7cm, 8.5x11in) or as
// a share of the window (400%).
struct KOVFigureSize {
    enum class Unit { Pixels, Millimetres, Centimetres, Inches, Percent };
    Unit unit = Unit::Pixels;
    double width = 0.; // in the unit; for Percent the share of both sides
    double height = 0.;
};

// False with the reason (without the option's name) when `text` is no such size.
bool KOVParseFigureSize(const std::string& text, KOVFigureSize& size, std::string& why);

// The size in pixels: a physical side as the dialogs turn a length into pixels,
// trunc(cm / 2.54 x resolution), in double precision (a side that is a whole number of pixels in
// decimal keeps it), at the resolution of its axis in pixels per inch; a percentage as the dialogs scale the
// reference size, each side trunc(window x percent / 100) in double. A side of less than one pixel gives 0.
void KOVFigurePixels(const KOVFigureSize& size, float xDpi, float yDpi, int windowWidth, int windowHeight,
                     long& width, long& height);

// --dpi: X, or XxY for a resolution per axis, in pixels per inch, fractions allowed, each from
// 1 to 100000. False with the reason (without the option's name).
bool KOVParseResolution(const std::string& text, float& xDpi, float& yDpi, std::string& why);
