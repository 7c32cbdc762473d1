#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// One horizontal strip of a PNG picture, filtered and deflated on its own so that strips can be
// encoded on as many threads as there are cores and their outputs laid end to end into one
// valid zlib stream (the technique of pigz): every strip but the last ends on a sync flush,
// which closes its deflate blocks on a byte boundary without ending the stream, and the
// Adler-32 values of the strips' raw bytes are combined into the stream's one checksum.
//
// Lines are filtered as libpng does by default: for each line the filter (none, sub, up,
// average, Paeth) whose output has the smallest sum of absolute signed bytes, so the file is
// as small as a serial writer's. Each strip's compressor is primed with the last 32 KiB of the
// strip above, exactly as the decoder's window holds them, so its first lines compress as well
// as a serial writer's.
//
// A strip that needs no such window (the first, or one standing alone) goes through libdeflate
// when the build has it, about twice as fast as zlib at the same level: its complete stream is
// opened at the end (KOVDeflateJoin) to take the sync flush's place.

struct KOVPngStripInput {
    const unsigned char* const* lines = nullptr; // every line of the picture, top first
    size_t begin = 0;                            // the strip: lines [begin, end)
    size_t end = 0;
    size_t rowBytes = 0;   // width x bytes per pixel
    int bytesPerPixel = 1; // 1, 3 or 4
    int level = 6;         // zlib level 0 to 9
    bool last = false;     // ends the stream (the final deflate block)
    // The lines above `begin` are not at hand (strips encoded as the tiles come, in any
    // order): the first line takes a filter that needs no line above (none or sub), and the
    // compressor starts without the window above (it never refers back across the strip).
    bool standalone = false;
};

struct KOVPngStrip {
    std::vector<unsigned char> deflated; // raw deflate data, no zlib header or trailer
    uint32_t adler = 1;                  // Adler-32 of the strip's filtered bytes
    uint64_t rawBytes = 0;               // their count (a filter byte + rowBytes per line)
    bool ok = false;                     // false when zlib failed (memory)
};

struct KOVPngStripScratch; // a compressor's state and the buffers of one strip

// What the encoders of one picture reuse from strip to strip, one strip's worth lent to each
// thread at a time: no compressor made, no buffer faulted in anew per strip.
//
// And the encoded bytes of a standing-alone strip whose lines are one line repeated (a margin
// of the picture's background): another strip of the same line, height and end encodes to the
// same bytes, and is a copy of them instead. A quarter of the strips of a framed model's poster
// are such; deflate's search takes about as long on a megabyte of zeros as on the model's.
class KOVPngScratchShelf {
public:
    KOVPngScratchShelf();
    ~KOVPngScratchShelf();
    KOVPngScratchShelf(const KOVPngScratchShelf&) = delete;
    KOVPngScratchShelf& operator=(const KOVPngScratchShelf&) = delete;

    std::unique_ptr<KOVPngStripScratch> Take();
    void Return(std::unique_ptr<KOVPngStripScratch> scratch);

    // For a uniform `input`: true with the strip kept for one of the same line, height and end
    // (waiting while another thread encodes it). False when the caller encodes it itself;
    // `claimed` then when it is the first such strip, whose bytes KeepUniform must be given.
    bool FindUniform(const KOVPngStripInput& input, KOVPngStrip& strip, bool& claimed);
    // The claimed strip's bytes, or null when it could not be encoded (the claim is given up).
    void KeepUniform(const KOVPngStrip* strip);

private:
    struct Uniform;

    std::mutex _mutex;
    std::condition_variable _uniformReady;
    std::vector<std::unique_ptr<KOVPngStripScratch>> _kept;
    std::unique_ptr<Uniform> _uniform; // under _mutex
};

// Safe on several threads at once, also with one shelf.
KOVPngStrip KOVEncodePngStrip(const KOVPngStripInput& input, KOVPngScratchShelf* shelf = nullptr);

// The stream's checksum from the strips' own, in order.
uint32_t KOVCombineAdler(uint32_t first, uint32_t second, uint64_t secondBytes);
