#pragma once

#include <cstdint>
#include <string>

// Beyond this many tiles a capture is refused before it starts: each tile is a draw and a
// read-back, and an offscreen buffer limited to a few pixels (KOV_MAX_PBUFFER_SIZE=1x1) would
// otherwise keep the machine busy for hours on a picture of ordinary size.
constexpr int64_t kKOVMaxTileCount = 65536;

// The fewest tiles a picture of width x height pixels takes with offscreen buffers of at most
// bufferWidth x bufferHeight (0: no limit, one tile).
int64_t KOVLeastTileCount(int width, int height, int bufferWidth, int bufferHeight);

// Refuses, naming the size, the buffer and the count, a capture of more than kKOVMaxTileCount
// tiles with the platform's largest offscreen buffer.
bool KOVCheckTileCount(int width, int height, std::string& error);
