#pragma once

#include <cstdint>

// The size of the full picture a tiled grab composes, and where the host's area of interest
// lies in it. Pure arithmetic on the request, the area of interest and the drawing area.
struct KOVMMediaFullPicture {
    struct Rect {
        int x0, y0, x1, y1;
    };

    int W = 0, H = 0;
    bool valid = false; // false: an empty area of interest or a bound of no pixels

    // The bound on the larger side from the text of its environment variable (null: unset,
    // 30000), read as atoi reads it; 0 when the text holds no number or one beyond the int range.
    static int MaxPixel(const char* maxPixelText);

    // areaOfInterest: xmin, ymin, xmax, ymax with y downward, all zero for none.
    static KOVMMediaFullPicture Make(int width, int height, const int areaOfInterest[4], float gw, float gh,
                                     int maxPixel);

    // The area of interest in the full picture, y counted from the bottom, as CreateSubImage
    // takes it.
    static Rect Cut(const int areaOfInterest[4], int W, int H, int gwI, int ghI);
    // Whether every edge of the area of interest falls on a whole pixel of the W x H picture.
    static bool CutsWholePixels(const int areaOfInterest[4], int W, int H, int gwI, int ghI);

    // The part of the W x H picture that a viewpoint shown in (x, y, w, h) of the drawing area
    // (GL viewport, y upward) fills: from where its own edges fall, each rounded down, so
    // neighbouring viewpoints abut and leave no line or column of the picture uncovered when
    // W / gw or H / gh is not a whole number of pixels per window pixel.
    struct Piece {
        int column, bottomLine; // where its bottom-left pixel goes, lines from the bottom
        int width, height;      // its size in output pixels
    };
    static Piece PieceOf(int x, int y, int w, int h, int W, int H, int gwI, int ghI);
};

// How a viewpoint shown in (x, y, w, h) of the drawing area (GL viewport, y upward) is aimed
// when it is given the whole drawing area: the position its new line of sight passes through
// (continuous pixels, y down) and the zoom divisor ry. The centres are exact, halves of odd
// sizes included: rounded to whole pixels they would move the picture of a viewpoint of odd
// width or height by half a window pixel, a pixel or more of a large capture.
struct KOVMMediaReframe {
    float rx = 1.f, ry = 1.f;
    float px = 0.f, py = 0.f;

    static KOVMMediaReframe Make(int x, int y, int w, int h, float gw, float gh);
};
