#pragma once

#include <cstdint>

// The grid of tiles of one tiled grab: counts, regular tile size, remainders and the size of
// one tile in capture-area pixels. Pure arithmetic, so the plan can be checked without GL.
struct KOVMMediaTilePlanInput {
    float vw, vh;        // capture area, pixels of the drawing area
    float gh;            // drawing area height
    int width, height;   // requested output size
    float factorX = 1.f; // tile count factors
    float factorY = 1.f;
    int maxBufferW = 0; // largest offscreen buffer; 0: no limit
    int maxBufferH = 0;
    bool edgeCorrection = true;
    // The area the tiles are counted from: each tile's output is at most this area's size
    // times the buffer rule. 0: the capture area (vw, vh); picture-sized tiles give the
    // drawing area.
    float countW = 0.f;
    float countH = 0.f;
};

struct KOVMMediaTilePlan {
    int columns = 0, rows = 0; // after edge correction
    int tileW = 0, tileH = 0;  // regular tile, output pixels
    int remX = 0, remY = 0;
    float stepX = 0.f, stepY = 0.f; // one tile in capture-area pixels
    float zoom = 1.f;               // 3D zoom factor of a tile: gh / stepY
    // Horizontal pixel scale of a tile: its tileW x tileH pixels show stepX x stepY of the
    // capture area, so a request in other proportions than the area (sx != sy) comes out
    // stretched as a single pass stretches it; sx / sy with edge correction, 1 when sx = sy.
    double pixelScale = 1.;
    bool edgeCorrection = true;

    static KOVMMediaTilePlan Make(const KOVMMediaTilePlanInput& in);

    // Output size of column c and row r, numbered from 1.
    int OutputWidth(int c) const;
    int OutputHeight(int r) const;
    int64_t Count() const { return static_cast<int64_t>(columns) * rows; }
    // The second projection parameter of a tile's support: a copy of the drawing support's
    // when the request is not stretched, else its pixel scale times this plan's.
    float TileSecondProjection(float drawingParameter) const;
    // Progress reported before tile (r, c) is drawn: its number times 90 over the count.
    int Progress(int r, int c) const;
};
