#pragma once

#include <cstdint>
#include <string>

// Beyond this many tiles a capture is refused before it starts: each tile is a draw and a
// read-back, and an offscreen buffer limited to a few pixels (KOV_MAX_PBUFFER_SIZE=1x1), or a
// window of a few pixels, would otherwise keep the machine busy for hours on a picture of
// ordinary size.
constexpr int64_t kKOVMaxTileCount = 65536;

// The fewest tiles a picture of width x height pixels takes with tiles of at most
// tileWidth x tileHeight (0: no limit, one tile).
int64_t KOVLeastTileCount(int width, int height, int tileWidth, int tileHeight);

// The part of the window a grab captures: a tile of the tiled grab shows at most this much at
// its own size.
struct KOVTileArea {
    int width = 0, height = 0; // 0: no bound
    std::string name;          // what the user gave for it, e.g. "--window"
};

struct KOVCaptureOptions;

// The area a capture's tiles are counted from: the --viewport area, or the window (gw x gh)
// when there is none, or when one view is composed and its viewport area is then drawn alone
// with tiles of the window's size. `windowName` and `viewportName` name them in messages.
KOVTileArea KOVTileAreaOf(const KOVCaptureOptions& options, float gw, float gh, const char* windowName,
                          const char* viewportName);

// Whether the options' picture is drawn in tiles, and so bounded by their count: not a reference
// render, nor a capture told to draw in one pass (CAPTURE_WITHOUT_TILING).
bool KOVDrawsTiles(const KOVCaptureOptions& options);

// The fewest tiles a grab of one viewpoint of width x height pixels draws: tiles of at most the
// area's size and the platform's largest offscreen buffer.
int64_t KOVTileCountOf(int width, int height, const KOVTileArea& area);

// Refuses, naming the size, what bounds a tile and the count, a capture of more than
// kKOVMaxTileCount tiles of at most the area's size and the platform's largest offscreen
// buffer.
bool KOVCheckTileCount(int width, int height, const KOVTileArea& area, std::string& error);
