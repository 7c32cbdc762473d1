/*
 * Works out the fewest tiles a picture takes and refuses a picture that takes too many. On each
 * axis a tile is bounded by the area it shows and by the platform's largest offscreen buffer; the
 * tighter bound divides the picture's size, rounded up. The count and the check go through the
 * same bound, so they agree for the same size and area. The area itself comes from the options, as
 * the window's size or the viewport's.
 */
#include "KOVTileCount.h"

#include "KOVCaptureOptions.h"

#include "KOVMMediaEnvironment.h"
#include "KOVSupport.h"

#include <algorithm>

namespace {

// The sum is made in 64 bits so that a large length cannot overflow: 3000 in pieces of 1024 gives
// 4023 / 1024, so 3. A missing bound or an empty length counts as one piece, which keeps the
// product of both axes at 1 or more.
int64_t PiecesOf(int length, int piece) {
    if (piece <= 0 || length <= 0)
        return 1;
    return (static_cast<int64_t>(length) + piece - 1) / piece;
}

// The smaller of two bounds, where 0 is none.
int Tighter(int a, int b) {
    return a <= 0 ? b : b <= 0 ? a : std::min(a, b);
}

// The largest tile of a grab: the area, bounded by the platform's largest offscreen buffer.
struct TileBound {
    int bufferWidth = 0, bufferHeight = 0;
    int width = 0, height = 0;
};

TileBound TileBoundOf(const KOVTileArea& area) {
    TileBound bound;
    GetMaxPBufferSize(bound.bufferWidth, bound.bufferHeight);
    bound.width = Tighter(area.width, bound.bufferWidth);
    bound.height = Tighter(area.height, bound.bufferHeight);
    return bound;
}

std::string SizeText(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

} // namespace

int64_t KOVLeastTileCount(int width, int height, int tileWidth, int tileHeight) {
    return PiecesOf(width, tileWidth) * PiecesOf(height, tileHeight);
}

bool KOVDrawsTiles(const KOVCaptureOptions& options) {
    return !options.reference && !KOVMMediaEnvironment::IsSet("CAPTURE_WITHOUT_TILING");
}

int64_t KOVTileCountOf(int width, int height, const KOVTileArea& area) {
    const TileBound tile = TileBoundOf(area);
    return KOVLeastTileCount(width, height, tile.width, tile.height);
}

bool KOVCheckTileCount(int width, int height, const KOVTileArea& area, std::string& error) {
    const TileBound tile = TileBoundOf(area);
    const int64_t tiles = KOVLeastTileCount(width, height, tile.width, tile.height);
    // A count equal to the maximum still passes, and error is written only on refusal.
    if (tiles <= kKOVMaxTileCount)
        return true;
    const int tileWidth = tile.width, tileHeight = tile.height;
    const int bufferWidth = tile.bufferWidth, bufferHeight = tile.bufferHeight;
    // Picks the advice to give. With an 800x600 area and a 4096x4096 buffer the tile is smaller
    // than the buffer, so the area is named; without a buffer limit only the area can bound.
    const bool areaBounds = tileWidth < bufferWidth || tileHeight < bufferHeight || bufferWidth <= 0;
    error =
        "--size " + SizeText(width, height) + " takes at least " + std::to_string(tiles) +
        " tiles of at most " + SizeText(tileWidth, tileHeight) + " pixels, and kovcapture draws at most " +
        std::to_string(kKOVMaxTileCount) +
        (areaBounds ? ": a tile shows at most the " + SizeText(area.width, area.height) + " " + area.name +
                          " at its own size; give a larger " + area.name + " or a smaller --size"
                    : ": the offscreen buffer is at most " + SizeText(bufferWidth, bufferHeight) +
                          " (KOV_MAX_PBUFFER_SIZE, or the driver's limit)");
    return false;
}

KOVTileArea KOVTileAreaOf(const KOVCaptureOptions& options, float gw, float gh, const char* windowName,
                          const char* viewportName) {
    const bool alone = options.tiles == KOVCaptureOptions::Tiles::Compose &&
                       options.layout == KOVCaptureOptions::Layout::Single;
    KOVTileArea area;
    const bool viewport = options.hasViewport && !alone;
    // The viewport holds two corners, so 100, 50, 900, 650 gives 800x600. A window size loses its
    // fraction.
    area.width = viewport ? options.viewport[2] - options.viewport[0] : static_cast<int>(gw);
    area.height = viewport ? options.viewport[3] - options.viewport[1] : static_cast<int>(gh);
    area.name = viewport ? viewportName : windowName;
    return area;
}
