#include "KOVStripAssembler.h"

#include "KOVPixelImage.h"
#include "KOVRef.h"
#include "KOVStripSink.h"
#include "KOVVectorClones.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// The vectoriser turns the plain loop into shuffles of whole registers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("tree-vectorize", "vect-cost-model=dynamic")
#endif

// RGBA pixels into RGB, alpha dropped.
KOV_VECTOR_CLONES void DropAlpha(unsigned char* __restrict to, const unsigned char* __restrict from,
                                 size_t pixels) {
    for (size_t p = 0; p < pixels; ++p) {
        to[3 * p] = from[4 * p];
        to[3 * p + 1] = from[4 * p + 1];
        to[3 * p + 2] = from[4 * p + 2];
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

} // namespace

KOVStripAssembler::KOVStripAssembler(KOVStripSink& writer, int width, int height, int formatCode, int threads)
    : _writer(writer), _width(width), _height(height), _code(formatCode), _bytesPerPixel(formatCode + 1),
      _rowsPerStrip(writer.RowsPerStrip()), _submitted(writer.StripCount(), 0),
      // Strips waiting for a worker are held too: one per thread keeps every core busy.
      _pool(std::make_unique<KOVTaskPool>(threads, static_cast<size_t>(std::max(1, threads)))) {}

KOVStripAssembler::~KOVStripAssembler() = default;

size_t KOVStripAssembler::StripBytes() const {
    return size_t(_rowsPerStrip) * size_t(_width) * size_t(_bytesPerPixel);
}

KOVStripAssembler::Buffer KOVStripAssembler::TakeBuffer() {
    {
        std::lock_guard<std::mutex> lock(_spareMutex);
        if (!_spare.empty()) {
            Buffer buffer = std::move(_spare.back());
            _spare.pop_back();
            return buffer;
        }
    }
    // Not value-initialised: every byte is written by a tile or cleared before the strip goes.
    return Buffer(new unsigned char[StripBytes()]);
}

void KOVStripAssembler::ReturnBuffer(Buffer buffer) {
    std::lock_guard<std::mutex> lock(_spareMutex);
    _spare.push_back(std::move(buffer));
}

KOVStripAssembler::Strip& KOVStripAssembler::StripAt(uint32_t index) {
    auto found = _strips.find(index);
    if (found != _strips.end())
        return found->second;
    Buffer pixels = TakeBuffer();
    Strip& strip = _strips[index];
    strip.pixels = std::move(pixels);
    _mostHeld = std::max(_mostHeld, _strips.size());
    return strip;
}

void KOVStripAssembler::ClearUnfilled(Strip& strip, uint32_t lines) const {
    std::sort(strip.filled.begin(), strip.filled.end(),
              [](const Span& a, const Span& b) { return a.line != b.line ? a.line < b.line : a.x0 < b.x0; });
    const size_t b = static_cast<size_t>(_bytesPerPixel);
    const size_t rowBytes = size_t(_width) * b;
    auto next = strip.filled.begin();
    for (uint32_t line = 0; line < lines; ++line) {
        unsigned char* row = strip.pixels.get() + size_t(line) * rowBytes;
        int64_t x = 0; // pixels before it are written
        for (; next != strip.filled.end() && next->line == line; ++next) {
            if (next->x0 > x)
                std::memset(row + size_t(x) * b, 0, size_t(next->x0 - x) * b);
            x = std::max(x, next->x1);
        }
        if (x < _width)
            std::memset(row + size_t(x) * b, 0, size_t(_width - x) * b);
    }
}

void KOVStripAssembler::Submit(uint32_t index) {
    auto found = _strips.find(index);
    if (found == _strips.end())
        return;
    const uint32_t first = index * _rowsPerStrip;
    const uint32_t lines = std::min<uint32_t>(_rowsPerStrip, static_cast<uint32_t>(_height) - first);
    ClearUnfilled(found->second, lines);
    auto pixels = std::make_shared<Buffer>(std::move(found->second.pixels));
    _strips.erase(found);
    _submitted[index] = 1;
    const size_t rowBytes = size_t(_width) * size_t(_bytesPerPixel);
    _pool->Submit([this, index, pixels, lines, rowBytes] {
        // A strip that cannot be written is missing at the writer's Finish, which says so.
        try {
            std::vector<const unsigned char*> rows(lines);
            for (uint32_t k = 0; k < lines; ++k)
                rows[k] = pixels->get() + k * rowBytes;
            _writer.WriteStrip(index, rows.data(), lines);
            ReturnBuffer(std::move(*pixels));
        } catch (const std::bad_alloc&) {
        }
    });
}

void KOVStripAssembler::Complete(int linesBelow) {
    // Strip i holds file rows [i R, (i + 1) R), the picture's lines [H - (i + 1) R, H - i R):
    // it is whole when its top line lies below `linesBelow`.
    std::vector<uint32_t> whole;
    for (const auto& entry : _strips) {
        const int64_t topLine = int64_t(_height) - int64_t(entry.first) * _rowsPerStrip; // exclusive
        if (topLine <= linesBelow)
            whole.push_back(entry.first);
    }
    for (uint32_t index : whole)
        Submit(index);
}

void KOVStripAssembler::AddTile(const KOVPixelImage& tile, int column, int bottomLine) {
    KOVRef<KOVPixelImage> converted;
    const KOVPixelImage* source = &tile;
    // RGBA tiles for an RGB file lose their alpha on the way into the strips, as the image's
    // own conversion drops it; other formats are converted by the image first.
    const bool dropAlpha = tile.GetFormat() == KOVPixelFormatRGBA && _code == KOVPixelFormatRGB;
    if (tile.GetFormat() != _code && !dropAlpha) {
        converted.Reset(tile.CreateSubImage(0, 0, tile.GetWidth(), tile.GetHeight()));
        if (!converted || !converted->ChangeFormat(_code))
            return;
        source = converted.get();
    }
    if (bottomLine > _rowBottom) {
        if (_rowBottom >= 0)
            Complete(bottomLine);
        _rowBottom = bottomLine;
    }
    const int64_t x0 = std::max<int64_t>(0, column),
                  x1 = std::min<int64_t>(_width, int64_t(column) + source->GetWidth());
    if (x1 <= x0 || !source->GetPixelsToRead())
        return;
    const size_t b = static_cast<size_t>(_bytesPerPixel);
    const size_t sourceBytes = static_cast<size_t>(source->GetBytesPerPixel());
    const size_t rowBytes = size_t(_width) * b;
    const size_t pixels = size_t(x1 - x0);
    for (int k = 0; k < source->GetHeight(); ++k) {
        const int64_t line = int64_t(bottomLine) + k;
        if (line < 0 || line >= _height)
            continue;
        const auto fileRow = static_cast<uint32_t>(_height - 1 - line);
        if (_submitted[fileRow / _rowsPerStrip])
            continue; // written already: a strip goes into the file once
        Strip& strip = StripAt(fileRow / _rowsPerStrip);
        strip.filled.push_back({fileRow % _rowsPerStrip, x0, x1});
        unsigned char* to = strip.pixels.get() + size_t(fileRow % _rowsPerStrip) * rowBytes + size_t(x0) * b;
        const unsigned char* from =
            source->GetPixelsToRead() +
            (size_t(k) * size_t(source->GetWidth()) + size_t(x0 - column)) * sourceBytes;
        if (dropAlpha)
            DropAlpha(to, from, pixels);
        else
            std::memcpy(to, from, pixels * b);
    }
}

void KOVStripAssembler::AddDeliveredTile(const KOVPixelImage& tile, float x, float y) {
    if (tile.GetXPixelSize() <= 0.f || tile.GetYPixelSize() <= 0.f)
        return;
    // Positions are sums of tile extents in float: round to the pixel they mean.
    AddTile(tile, static_cast<int>(std::lround(x / tile.GetXPixelSize())),
            static_cast<int>(std::lround(y / tile.GetYPixelSize())));
}

void KOVStripAssembler::Finish() {
    Complete(_height);
    // Strips no tile reached (a skipped tile) are written blank, so the file stays whole.
    for (uint32_t i = 0; i < _writer.StripCount(); ++i)
        if (!_submitted[i]) {
            StripAt(i);
            Submit(i);
        }
    _pool->Wait();
}
