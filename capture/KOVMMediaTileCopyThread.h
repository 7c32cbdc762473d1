#pragma once

#include "KOVThreads.h"

#include <cstdint>

class KOVPixelImage;

// What one copy thread is given: a finished tile and where it goes in the composition buffer.
struct TileCopyJob {
    int32_t width;  // pixels of one tile line to copy
    int32_t height; // number of lines
    // Byte position of the tile's first pixel in the buffer; 64 bits, so a composition past
    // 2 GiB still places every tile.
    int64_t position;
    int32_t lineWidth;   // pixels per line of the buffer
    KOVPixelImage* tile; // the job holds the tile loop's reference; Work releases it
    unsigned char* buffer;
};

// Copies one finished tile into the composition buffer while the UI thread draws the next.
// Each thread writes only its own tile's rectangle, so no lock is taken.
class KOVMMediaTileCopyThread : public KOVThreads {
public:
    KOVMMediaTileCopyThread(const char* name, void* data, int priority, int stackSize, int flags)
        : KOVThreads(name, data, priority, stackSize, flags) {}
    ~KOVMMediaTileCopyThread() override = default;

    int Work(void* data) override;
};
