#include "KOVTileCount.h"

#include "KOVSupport.h"

namespace {

int64_t PiecesOf(int length, int piece) {
    if (piece <= 0 || length <= 0)
        return 1;
    return (static_cast<int64_t>(length) + piece - 1) / piece;
}

} // namespace

int64_t KOVLeastTileCount(int width, int height, int bufferWidth, int bufferHeight) {
    return PiecesOf(width, bufferWidth) * PiecesOf(height, bufferHeight);
}

bool KOVCheckTileCount(int width, int height, std::string& error) {
    int bufferWidth = 0, bufferHeight = 0;
    GetMaxPBufferSize(bufferWidth, bufferHeight);
    const int64_t tiles = KOVLeastTileCount(width, height, bufferWidth, bufferHeight);
    if (tiles <= kKOVMaxTileCount)
        return true;
    error = "--size " + std::to_string(width) + "x" + std::to_string(height) + " takes at least " +
            std::to_string(tiles) + " tiles with offscreen buffers of at most " +
            std::to_string(bufferWidth) + "x" + std::to_string(bufferHeight) +
            " pixels (KOV_MAX_PBUFFER_SIZE, or the driver's limit); " + "kovcapture draws at most " +
            std::to_string(kKOVMaxTileCount);
    return false;
}
