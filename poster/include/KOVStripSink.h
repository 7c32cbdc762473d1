#pragma once

#include <cstdint>
#include <string>

class KOVPixelImage;

// A picture file written strip by strip, in any order: what a grab's tiles are put together
// into when the picture is never held whole (TIFF, PNG).
class KOVStripSink {
public:
    virtual ~KOVStripSink() = default;
    virtual uint32_t RowsPerStrip() const = 0;
    virtual uint32_t StripCount() const = 0;
    // Bytes of one pixel of its lines: 1 grey, 3 RGB, 4 RGBA.
    virtual int Channels() const = 0;
    // Strip `index` from its lines, top first (the last strip may have fewer). Safe to call
    // from several threads at once. False once the file cannot be written.
    virtual bool WriteStrip(uint32_t index, const unsigned char* const* lines, uint32_t lineCount) = 0;
    // Completes the file once every strip has been written and renames it into place. False
    // with a reason in `error`.
    virtual bool Finish(std::string& error) = 0;
};

// Writes every strip of `sink` from a whole image of its size (bottom line first, as pixel
// images hold them), on `threads` threads (0: every core this process may use). An image of
// another pixel format than the sink's is converted strip by strip on the way.
void KOVWriteImageStrips(const KOVPixelImage& image, KOVStripSink& sink, int threads);
