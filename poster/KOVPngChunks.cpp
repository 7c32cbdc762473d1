/*
 * Puts the bytes of a PNG file together: the signature, the chunks with their lengths and
 * checksums, and the picture's deflated strips as one zlib stream. ChunkWriter writes to the file
 * it holds; Begin must come first, then Describe, since the colour chunks have to stand before the
 * picture data. StripStream adds the zlib header before the first strip and the checksum after the
 * last, and hands the bytes to ChunkWriter::Data, so strips must reach it in order.
 */
#include "KOVPngChunks.h"
#include "KOVFileDescription.h"
#include "KOVPngStripEncoder.h"

#include "KOVPixelImage.h"
#include "KOVReplacingFile.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace KOVPng {

namespace {
constexpr double kMetresPerInch = 0.0254;
}

int ColourType(int format) {
    switch (format) {
    case KOVPixelFormatGrey:
        return 0;
    case KOVPixelFormatRGB:
        return 2;
    case KOVPixelFormatRGBA:
        return 6;
    default:
        return -1;
    }
}

void PutU32(std::vector<unsigned char>& out, uint32_t v) {
    out.insert(out.end(), {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                           static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)});
}

// The low five bits of the second byte make the two bytes, read as one number, a multiple of 31.
// Level 6 gives flevel 2 and flg 128: 30720 + 128 leaves 3, so 28 is added and the header is 78
// 9C.
std::vector<unsigned char> ZlibHeader(int level) {
    const unsigned cmf = 0x78;
    const unsigned flevel = level <= 1 ? 0 : level <= 5 ? 1 : level == 6 ? 2 : 3;
    unsigned flg = flevel << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    return {static_cast<unsigned char>(cmf), static_cast<unsigned char>(flg)};
}

bool ChunkWriter::Signature() {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return _file.Write(signature, sizeof signature);
}

bool ChunkWriter::Begin(uint32_t width, uint32_t height, int colourType, double xDotsPerInch,
                        double yDotsPerInch) {
    const std::vector<unsigned char> ihdr = Header(width, height, colourType);
    const std::vector<unsigned char> phys = Resolution(xDotsPerInch, yDotsPerInch);
    return Signature() && Chunk("IHDR", ihdr.data(), ihdr.size()) && Chunk("pHYs", phys.data(), phys.size());
}

bool ChunkWriter::Describe(const KOVFileDescription& description) {
    const unsigned char perceptual = 0;
    std::vector<unsigned char> gamma, chromaticities;
    PutU32(gamma, 45455); // 1 / 2.2, times 100000
    for (uint32_t v : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u})
        PutU32(chromaticities, v);
    bool ok = Chunk("sRGB", &perceptual, 1) && Chunk("gAMA", gamma.data(), gamma.size()) &&
              Chunk("cHRM", chromaticities.data(), chromaticities.size());
    for (const auto& entry : description.Entries()) {
        const std::string& text = entry.second;
        // tEXt is read as Latin-1, so one byte outside plain ASCII, such as those of a UTF-8
        // accent, sends the entry to iTXt.
        const bool ascii = std::all_of(text.begin(), text.end(),
                                       [](char c) { return (c >= 0x20 && c < 0x7F) || c == '\n'; });
        std::vector<unsigned char> data(entry.first.begin(), entry.first.end());
        data.push_back(0);
        if (!ascii) // uncompressed, no language, no translated keyword; the text in UTF-8
            data.insert(data.end(), {0, 0, 0, 0});
        data.insert(data.end(), text.begin(), text.end());
        ok = ok && Chunk(ascii ? "tEXt" : "iTXt", data.data(), data.size());
    }
    return ok;
}

// The length counts only the data, while the checksum covers the type and the data.
bool ChunkWriter::Chunk(const char type[4], const unsigned char* data, size_t size) {
    std::vector<unsigned char> head;
    PutU32(head, static_cast<uint32_t>(size));
    head.insert(head.end(), type, type + 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size > 0) // zlib answers a null buffer with the initial value
        crc = crc32_z(crc, data, size);
    std::vector<unsigned char> tail;
    PutU32(tail, static_cast<uint32_t>(crc));
    return _file.Write(head.data(), head.size()) && (size == 0 || _file.Write(data, size)) &&
           _file.Write(tail.data(), tail.size());
}

// Cuts may fall anywhere, as a reader joins the IDAT chunks before inflating them; no bytes give
// no chunk.
bool ChunkWriter::Data(const unsigned char* data, size_t size) {
    while (size > 0) {
        const size_t n = std::min(size, kMaxChunkBytes);
        if (!Chunk("IDAT", data, n))
            return false;
        data += n;
        size -= n;
    }
    return true;
}

bool StripStream::Put(size_t index, KOVPngStrip& strip) {
    // Joins the two checksums without needing the raw bytes; rawBytes is the length before
    // compression, filter bytes included.
    _adler = index == 0 ? strip.adler : KOVCombineAdler(_adler, strip.adler, strip.rawBytes);
    std::vector<unsigned char> data;
    if (index == 0)
        data = ZlibHeader(_level);
    data.insert(data.end(), strip.deflated.begin(), strip.deflated.end());
    // A fresh vector gives the memory back at once, where clear() would keep it, so only the copy
    // is held during the write.
    strip.deflated = std::vector<unsigned char>();
    if (index + 1 == _strips)
        PutU32(data, _adler);
    return _chunks.Data(data.data(), data.size());
}

std::vector<unsigned char> Header(uint32_t width, uint32_t height, int colourType) {
    std::vector<unsigned char> ihdr;
    PutU32(ihdr, width);
    PutU32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, static_cast<unsigned char>(colourType), 0, 0, 0});
    return ihdr;
}

std::vector<unsigned char> Resolution(double xDotsPerInch, double yDotsPerInch) {
    std::vector<unsigned char> phys;
    // 300 dots per inch become 300 / 0.0254 = 11811.02, stored as 11811.
    PutU32(phys, static_cast<uint32_t>(std::lround(xDotsPerInch / kMetresPerInch)));
    PutU32(phys, static_cast<uint32_t>(std::lround(yDotsPerInch / kMetresPerInch)));
    phys.push_back(1); // unit: the metre
    return phys;
}

} // namespace KOVPng
