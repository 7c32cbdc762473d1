#include "KOVStripSink.h"

#include "KOVPixelImage.h"
#include "KOVStripPool.h"
#include "KOVTaskPool.h"

#include <algorithm>
#include <vector>

void KOVWriteImageStrips(const KOVPixelImage& image, KOVStripSink& sink, int threads) {
    const int height = image.GetHeight();
    // Files run top first; the image's lines bottom first.
    const size_t rowBytes = size_t(image.GetWidth()) * size_t(image.GetBytesPerPixel());
    std::vector<const unsigned char*> lines(static_cast<size_t>(height));
    for (int k = 0; k < height; ++k)
        lines[static_cast<size_t>(k)] = image.GetPixelsToRead() + size_t(height - 1 - k) * rowBytes;
    const uint32_t rows = sink.RowsPerStrip();
    KOVTaskPool pool(threads > 0 ? threads : KOVAllowedCores(), 64);
    for (uint32_t i = 0; i < sink.StripCount(); ++i)
        pool.Submit([&, i] {
            const uint32_t first = i * rows;
            sink.WriteStrip(i, lines.data() + first, std::min<uint32_t>(rows, uint32_t(height) - first));
        });
}
