#include "KOVStripSink.h"

#include "KOVPixelImage.h"
#include "KOVRef.h"
#include "KOVStripPool.h"
#include "KOVTaskPool.h"

#include <algorithm>
#include <vector>

namespace {

// Lines [first, first + count) of the file, top first, from an image that holds its lines
// bottom first.
void LinesOf(const KOVPixelImage& image, uint32_t first, uint32_t count,
             std::vector<const unsigned char*>& lines) {
    const auto height = static_cast<uint32_t>(image.GetHeight());
    const size_t rowBytes = size_t(image.GetWidth()) * size_t(image.GetBytesPerPixel());
    lines.resize(count);
    for (uint32_t k = 0; k < count; ++k)
        lines[k] = image.GetPixelsToRead() + size_t(height - 1 - (first + k)) * rowBytes;
}

// One strip of the image into the sink, converted to the sink's pixel format when the image
// has another (a grab may return another format than asked). A strip that cannot be converted
// is left out: the sink's Finish says that strips never came.
void WriteStripOf(const KOVPixelImage& image, KOVStripSink& sink, uint32_t index) {
    const uint32_t rows = sink.RowsPerStrip();
    const auto height = static_cast<uint32_t>(image.GetHeight());
    const uint32_t first = index * rows;
    const uint32_t count = std::min<uint32_t>(rows, height - first);
    std::vector<const unsigned char*> lines;
    if (image.GetBytesPerPixel() == sink.Channels()) {
        LinesOf(image, first, count, lines);
        sink.WriteStrip(index, lines.data(), count);
        return;
    }
    const int bottom = static_cast<int>(height - first - count);
    KOVRef<KOVPixelImage> part(
        image.CreateSubImage(0, bottom, image.GetWidth(), bottom + static_cast<int>(count)));
    if (!part || !part->ChangeFormat(sink.Channels() - 1))
        return;
    LinesOf(*part, 0, count, lines);
    sink.WriteStrip(index, lines.data(), count);
}

} // namespace

void KOVWriteImageStrips(const KOVPixelImage& image, KOVStripSink& sink, int threads) {
    KOVTaskPool pool(threads > 0 ? threads : KOVAllowedCores(), 64);
    for (uint32_t i = 0; i < sink.StripCount(); ++i)
        pool.Submit([&, i] { WriteStripOf(image, sink, i); });
}
