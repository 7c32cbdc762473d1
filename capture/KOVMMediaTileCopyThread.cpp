#include "KOVMMediaTileCopyThread.h"

#include "KOVMMediaLineCopy.h"
#include "KOVPixelImage.h"

#include <algorithm>

int KOVMMediaTileCopyThread::Work(void* data) {
    auto* job = static_cast<TileCopyJob*>(data);
    if (!job || !job->tile)
        return 0;
    const unsigned char* pixels = job->tile->GetPixelsToRead();
    const int64_t bpp = job->tile->GetFormat() + 1;
    if (job->buffer && pixels && job->height >= 1) {
        // The tile may be narrower than the line asked for when a trim failed; never read
        // past its own lines.
        int tileW = 0, tileH = 0;
        job->tile->GetSize(tileW, tileH);
        const int64_t copyW = std::min(job->width, tileW);
        const int64_t lines = std::min(job->height, tileH);
        KOVMMediaCopyLines(pixels, tileW * bpp, job->buffer + job->position, job->lineWidth * bpp,
                           copyW * bpp, lines);
    }
    job->tile->Release(); // the reference count is atomic: releasing here is safe
    job->tile = nullptr;
    return 0;
}
