#pragma once

// The pieces of a PNG file around its pixels, shared by the writers: chunks with their
// lengths and CRCs, the header, the resolution and the zlib stream's header.

#include <cstddef>
#include <cstdint>
#include <vector>

class KOVReplacingFile;

namespace KOVPng {

constexpr size_t kMaxChunkBytes = 1u << 30; // well below the format's 2^31 - 1

// PNG colour type of a pixel format (0 grey, 2 RGB, 6 RGBA), -1 for others.
int ColourType(int format);
void PutU32(std::vector<unsigned char>& out, uint32_t v);
// The zlib stream header for deflate with a 32 KiB window, its level hint from `level`.
std::vector<unsigned char> ZlibHeader(int level);
std::vector<unsigned char> Header(uint32_t width, uint32_t height, int colourType);
std::vector<unsigned char> Resolution(double dotsPerInch);

// Chunks of the file, each with its length and CRC, written through the replacing file.
class ChunkWriter {
public:
    explicit ChunkWriter(KOVReplacingFile& file) : _file(file) {}
    bool Signature();
    bool Chunk(const char type[4], const unsigned char* data, size_t size);
    // IDAT data of any length, in chunks the format allows.
    bool Data(const unsigned char* data, size_t size);

private:
    KOVReplacingFile& _file;
};

} // namespace KOVPng
