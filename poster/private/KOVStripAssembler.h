#pragma once

#include "KOVTaskPool.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class KOVPixelImage;
class KOVStripSink;

// Puts tiles handed out by a grab into the strips of a picture file (TIFF, PNG) as they come, so that a
// poster larger than memory is written while it is captured: each strip is held from the
// first tile that touches it until it is whole, then compressed and written on the pool, and
// dropped. Memory stays about one row of tiles and the strips it straddles.
//
// Tiles arrive row by row from the bottom of the picture (as the grab hands them out): a tile
// that starts a higher row completes every line below it.
class KOVStripAssembler {
public:
    KOVStripAssembler(KOVStripSink& writer, int width, int height, int formatCode, int threads);
    ~KOVStripAssembler();
    KOVStripAssembler(const KOVStripAssembler&) = delete;
    KOVStripAssembler& operator=(const KOVStripAssembler&) = delete;

    // Copies the tile into its strips with its lower-left corner at (column, bottomLine) of the
    // picture (lines counted from the bottom), clipped to the picture.
    void AddTile(const KOVPixelImage& tile, int column, int bottomLine);
    // The same, for a tile handed out at a position in the tile's physical units.
    void AddDeliveredTile(const KOVPixelImage& tile, float x, float y);

    // Writes every strip still held and waits for the pool; the writer's Finish then tells
    // whether every strip went into the file.
    void Finish();

    size_t StripsHeld() const { return _strips.size(); }
    size_t MostStripsHeld() const { return _mostHeld; }

private:
    using Buffer = std::unique_ptr<unsigned char[]>;
    // Pixels [x0, x1) of one line of a strip, copied from a tile.
    struct Span {
        uint32_t line;
        int64_t x0, x1;
    };
    struct Strip {
        Buffer pixels;            // its lines top first, as the tiles wrote them
        std::vector<Span> filled; // what the tiles wrote: the rest is cleared before it goes
    };
    Strip& StripAt(uint32_t index);
    void Complete(int linesBelow); // every strip wholly below this line is written
    void Submit(uint32_t index);
    void ClearUnfilled(Strip& strip, uint32_t lines) const;
    size_t StripBytes() const; // of a whole strip
    Buffer TakeBuffer();
    void ReturnBuffer(Buffer buffer);

    KOVStripSink& _writer;
    int _width, _height, _code, _bytesPerPixel;
    uint32_t _rowsPerStrip;
    std::map<uint32_t, Strip> _strips;
    std::vector<char> _submitted; // per strip: handed to the pool
    int _rowBottom = -1;          // bottom line of the row of tiles being received
    size_t _mostHeld = 0;
    // Buffers of strips already written, for the next ones: a strip's pixels are neither
    // cleared nor faulted in anew, which cost the submitting thread as much as copying them.
    std::mutex _spareMutex;
    std::vector<Buffer> _spare;
    std::unique_ptr<KOVTaskPool> _pool;
};
