#pragma once

// The pieces of a PNG file around its pixels, shared by the writers: chunks with their
// lengths and CRCs, the header, the resolution and the zlib stream's header.

#include <cstddef>
#include <cstdint>
#include <vector>

class KOVReplacingFile;
struct KOVFileDescription;
struct KOVPngStrip;

namespace KOVPng {

constexpr size_t kMaxChunkBytes = 1u << 30; // well below the format's 2^31 - 1

// PNG colour type of a pixel format (0 grey, 2 RGB, 6 RGBA), -1 for others.
int ColourType(int format);
void PutU32(std::vector<unsigned char>& out, uint32_t v);
// The zlib stream header for deflate with a 32 KiB window, its level hint from `level`.
std::vector<unsigned char> ZlibHeader(int level);
std::vector<unsigned char> Header(uint32_t width, uint32_t height, int colourType);
// pHYs: pixels per metre along x and along y, rounded.
std::vector<unsigned char> Resolution(double xDotsPerInch, double yDotsPerInch);

// Chunks of the file, each with its length and CRC, written through the replacing file.
class ChunkWriter {
public:
    explicit ChunkWriter(KOVReplacingFile& file) : _file(file) {}
    bool Signature();
    // The signature and the chunks before the pixels: the header and the resolution.
    bool Begin(uint32_t width, uint32_t height, int colourType, double xDotsPerInch, double yDotsPerInch);
    // After Begin: the colour space (sRGB, with gAMA and cHRM for readers that know only those)
    // and a text chunk for each entry of the description (tEXt, or iTXt for text beyond ASCII).
    bool Describe(const KOVFileDescription& description);
    bool Chunk(const char type[4], const unsigned char* data, size_t size);
    // IDAT data of any length, in chunks the format allows.
    bool Data(const unsigned char* data, size_t size);

private:
    KOVReplacingFile& _file;
};

// The pixels as strips deflated apart (KOVPngStripEncoder), laid end to end into one zlib
// stream: its header before the first strip, the strips' combined checksum after the last.
class StripStream {
public:
    StripStream(ChunkWriter& chunks, int level, size_t strips)
        : _chunks(chunks), _level(level), _strips(strips) {}
    // Writes strip `index` (strips come in order, from 0) and lets go of its bytes.
    bool Put(size_t index, KOVPngStrip& strip);

private:
    ChunkWriter& _chunks;
    int _level;
    size_t _strips;
    uint32_t _adler = 1;
};

} // namespace KOVPng
