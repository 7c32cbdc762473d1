/*
 * Turns a BMP held in memory into a pixel image, in two stages. The header stage checks sizes,
 * masks, palette and pixel range against the bytes given and collects the results in one Header;
 * the checking function stops there. The decoding function goes on only after that stage refuses
 * nothing, which is why the row loops index the file without further checks. Each row is converted
 * on its own into an image whose lines run bottom first, and opacity and pixel size are settled
 * after the last row.
 */
#include "KOVBMPCodec.h"

#include <algorithm>
#include <array>
#include <climits>
#include <new>

namespace {

constexpr uint32_t biRGB = 0;
constexpr uint32_t biBitfields = 3;
constexpr uint32_t biAlphaBitfields = 6;
// More pixels than any capture (30000 x 30000 is 0.9 G) and bounded so that a palette file,
// which grows 24 times when expanded, cannot ask for absurd memory.
constexpr uint64_t maxPixels = uint64_t(1) << 30;

// Bounds-checked little-endian reads: every access to the file goes through here or through
// a range checked against `size` before use.
struct Bytes {
    const unsigned char* data;
    size_t size;

    // Compares by subtraction, after offset is known to be at most size, so a huge count cannot
    // wrap around the way offset + count could.
    bool has(uint64_t offset, uint64_t count) const { return offset <= size && count <= size - offset; }
    // The reads check nothing themselves: a has() call must have covered the bytes first.
    uint32_t u16(size_t at) const { return data[at] | (uint32_t(data[at + 1]) << 8); }
    uint32_t u32(size_t at) const { return u16(at) | (u16(at + 2) << 16); }
    int32_t i32(size_t at) const { return static_cast<int32_t>(u32(at)); }
};

// One colour channel described by a contiguous bit mask.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    bool set(uint32_t m) {
        mask = m;
        // An empty mask is accepted and means the channel is absent; it must leave here because
        // __builtin_ctz is undefined for 0.
        if (m == 0)
            return true;
        shift = __builtin_ctz(m);
        const uint32_t run = m >> shift;
        // A run of ones plus one shares no bit with the run. Mask 0xF0 gives run 15, and 15 & 16
        // is 0; mask 0xD0 gives run 13, and 13 & 14 is 12, so it is refused.
        if (run & (run + 1))
            return false; // holes in the mask
        bits = __builtin_popcount(run);
        return true;
    }
    unsigned char get(uint32_t pixel, unsigned char absent) const {
        if (mask == 0)
            return absent;
        const uint32_t v = (pixel & mask) >> shift;
        // Wide channels keep their top 8 bits: a 10-bit 1023 becomes 1023 >> 2 = 255.
        if (bits >= 8)
            return static_cast<unsigned char>(v >> (bits - 8));
        // Narrow channels are stretched so that their maximum reaches 255: with 5 bits, 31 gives
        // 255 and 16 gives 16 * 255 / 31 = 131.
        return static_cast<unsigned char>(v * 255u / ((1u << bits) - 1u));
    }
};

struct Header {
    int32_t width = 0;
    int32_t height = 0; // magnitude; see topDown
    bool topDown = false;
    uint32_t bitsPerPixel = 0;
    uint32_t compression = biRGB;
    int32_t xPixelsPerMetre = 0;
    int32_t yPixelsPerMetre = 0;
    uint64_t pixelOffset = 0;
    uint64_t rowBytes = 0;
    std::array<Channel, 4> channels;                         // red, green, blue, alpha (bit fields only)
    std::array<std::array<unsigned char, 3>, 256> palette{}; // rgb; unused entries black
    bool greyPalette = true;
};

// Entries are stored blue, green, red and turned round here. The caller must have limited entries
// to 256, the size of the table. One entry with unequal components clears greyPalette for good,
// which makes the image RGB.
bool readPalette(const Bytes& in, uint64_t at, uint32_t entries, uint32_t entryBytes, Header& h) {
    if (!in.has(at, uint64_t(entries) * entryBytes))
        return false;
    for (uint32_t i = 0; i < entries; ++i) {
        const unsigned char* e = in.data + at + uint64_t(i) * entryBytes;
        h.palette[i] = {e[2], e[1], e[0]};
        h.greyPalette = h.greyPalette && e[0] == e[1] && e[1] == e[2];
    }
    return true;
}

// With a count of 3 the alpha channel keeps its zero mask, so decoding later fills in 255.
KOVBMPRefusal readMasks(const Bytes& in, uint64_t at, int count, Header& h) {
    if (!in.has(at, 4u * count))
        return KOVBMPRefusal::TruncatedHeader;
    for (int i = 0; i < count; ++i)
        if (!h.channels[i].set(in.u32(at + 4u * i)))
            return KOVBMPRefusal::BadMasks;
    return KOVBMPRefusal::None;
}

using R = KOVBMPRefusal;

// Palette entries of a file that does not count them (the core header has no field for it,
// and 0 in the others means "all"): a full table, or as many as fit before the pixels when
// the writer stored fewer. 0 when no entry fits.
uint32_t impliedPaletteEntries(uint64_t pixelOffset, uint64_t tablesEnd, uint32_t entryBytes, uint32_t bpp) {
    // With 4 bits per pixel and tables ending at 54, pixels at 118 leave room for 16 entries, the
    // full table; pixels at 74 leave room for 5, and the other 11 stay black.
    const uint64_t room = pixelOffset > tablesEnd ? (pixelOffset - tablesEnd) / entryBytes : 0;
    return static_cast<uint32_t>(std::min<uint64_t>(room, 1u << bpp));
}

R parseHeader(const Bytes& in, Header& h) {
    // 18 bytes reach just past the information header's size field, which is read next to choose
    // the layout.
    if (!in.has(0, 18) || in.data[0] != 'B' || in.data[1] != 'M')
        return R::NotBMP;
    h.pixelOffset = in.u32(10);
    const uint32_t dibBytes = in.u32(14);
    uint32_t colorsUsed = 0;
    uint32_t paletteEntryBytes = 4;
    int64_t height = 0;
    if (dibBytes == 12) { // the old core header: 16-bit sizes, 3-byte palette entries
        if (!in.has(14, 12))
            return R::TruncatedHeader;
        h.width = static_cast<int32_t>(in.u16(18));
        // Read as unsigned, so a core header never describes a top-down image.
        height = in.u16(20);
        if (in.u16(22) != 1)
            return R::BadPlanes;
        h.bitsPerPixel = in.u16(24);
        paletteEntryBytes = 3;
    } else if (dibBytes == 40 || dibBytes == 52 || dibBytes == 56 || dibBytes == 108 || dibBytes == 124) {
        if (!in.has(14, dibBytes))
            return R::TruncatedHeader;
        h.width = in.i32(18);
        height = in.i32(22);
        if (in.u16(26) != 1)
            return R::BadPlanes;
        h.bitsPerPixel = in.u16(28);
        h.compression = in.u32(30);
        h.xPixelsPerMetre = in.i32(38);
        h.yPixelsPerMetre = in.i32(42);
        colorsUsed = in.u32(46);
    } else {
        return R::UnsupportedHeader;
    }
    // INT32_MIN is refused because its magnitude does not fit the 32-bit height field.
    if (h.width <= 0 || height == 0 || height == INT32_MIN)
        return R::BadSize;
    h.topDown = height < 0;
    h.height = static_cast<int32_t>(height < 0 ? -height : height);
    if (uint64_t(h.width) * uint64_t(h.height) > maxPixels)
        return R::TooLarge;

    const uint32_t bpp = h.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return R::UnsupportedDepth;
    uint64_t tablesEnd = 14 + uint64_t(dibBytes);
    if (h.compression == biBitfields || h.compression == biAlphaBitfields) {
        if (bpp != 32)
            return R::UnsupportedCompression;
        const int count = h.compression == biAlphaBitfields ? 4 : 3;
        if (dibBytes == 40) { // masks follow the header
            if (const R refusal = readMasks(in, tablesEnd, count, h); refusal != R::None)
                return refusal;
            // Masks after a 40-byte header push back the earliest place for pixels, from 54 to 66
            // with three masks. Larger headers hold the masks inside themselves, at the same
            // offset 54, so tablesEnd stays put for them.
            tablesEnd += 4u * count;
        } else if (const R refusal = readMasks(in, 54, dibBytes >= 56 ? 4 : 3, h); refusal != R::None) {
            return refusal;
        }
    } else if (h.compression != biRGB) {
        return R::UnsupportedCompression; // run-length, JPEG, PNG and the rest
    }
    if (bpp <= 8) {
        const uint32_t entries =
            colorsUsed ? colorsUsed : impliedPaletteEntries(h.pixelOffset, tablesEnd, paletteEntryBytes, bpp);
        // Only an implied count can be 0 here: the pixels start too early for even one entry.
        if (entries == 0)
            return R::BadPixelOffset;
        // Must come before readPalette, which writes into a 256-entry table without checking the
        // index.
        if (entries > (1u << bpp))
            return R::BadPalette;
        if (!readPalette(in, tablesEnd, entries, paletteEntryBytes, h))
            return R::TruncatedHeader;
        tablesEnd += uint64_t(entries) * paletteEntryBytes;
    }
    if (h.pixelOffset < tablesEnd || h.pixelOffset >= in.size)
        return R::BadPixelOffset;
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32
    // * 4 gives 16 bytes.
    h.rowBytes = (uint64_t(h.width) * bpp + 31) / 32 * 4;
    return in.has(h.pixelOffset, h.rowBytes * uint64_t(h.height)) ? R::None : R::TruncatedPixels;
}

void decodePaletteRow(const Header& h, const unsigned char* in, unsigned char* out, int bpp) {
    const uint32_t bits = h.bitsPerPixel;
    const uint32_t perByte = 8 / bits;
    const uint32_t valueMask = (1u << bits) - 1;
    for (int32_t x = 0; x < h.width; ++x) {
        const uint32_t byte = in[x / perByte];
        // The leftmost pixel sits in the highest bits: at 4 bits per pixel, x = 0 shifts by 4 and
        // x = 1 by 0.
        const uint32_t shift = 8 - bits * (x % perByte + 1);
        const auto& rgb = h.palette[(byte >> shift) & valueMask];
        if (bpp == 1) {
            // Stores the entry's grey value, not its index, so a palette running from white to
            // black still decodes correctly.
            out[x] = rgb[0];
        } else {
            out[3 * x] = rgb[0];
            out[3 * x + 1] = rgb[1];
            out[3 * x + 2] = rgb[2];
        }
    }
}

// Returns whether any pixel had a non-zero fourth byte.
bool decodeRow(const Header& h, const unsigned char* in, unsigned char* out, int bpp) {
    bool sawAlpha = false;
    if (h.bitsPerPixel <= 8) {
        decodePaletteRow(h, in, out, bpp);
    } else if (h.bitsPerPixel == 24) {
        for (int32_t x = 0; x < h.width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    } else if (h.compression == biRGB) {
        for (int32_t x = 0; x < h.width; ++x, in += 4, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
            sawAlpha = sawAlpha || in[3] != 0;
        }
    } else {
        for (int32_t x = 0; x < h.width; ++x, in += 4, out += 4) {
            const uint32_t pixel =
                in[0] | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
            for (int c = 0; c < 4; ++c)
                out[c] = h.channels[c].get(pixel, c == 3 ? 255 : 0);
        }
    }
    // Only the 32-bit uncompressed branch can make this true.
    return sawAlpha;
}

// The format fixes the bytes per pixel of the output, so it must agree with how far decodeRow
// advances for each depth.
int formatOf(const Header& h) {
    if (h.bitsPerPixel <= 8)
        return h.greyPalette ? KOVPixelFormatGrey : KOVPixelFormatRGB;
    return h.bitsPerPixel == 24 ? KOVPixelFormatRGB : KOVPixelFormatRGBA;
}

} // namespace

const char* KOVBMPRefusalName(KOVBMPRefusal refusal) {
    switch (refusal) {
    case R::None:
        return "none";
    case R::NotBMP:
        return "not-bmp";
    case R::TruncatedHeader:
        return "truncated-header";
    case R::UnsupportedHeader:
        return "unsupported-header";
    case R::BadSize:
        return "bad-size";
    case R::TooLarge:
        return "too-large";
    case R::BadPlanes:
        return "bad-planes";
    case R::UnsupportedDepth:
        return "unsupported-depth";
    case R::UnsupportedCompression:
        return "unsupported-compression";
    case R::BadMasks:
        return "bad-masks";
    case R::BadPalette:
        return "bad-palette";
    case R::BadPixelOffset:
        return "bad-pixel-offset";
    case R::TruncatedPixels:
        return "truncated-pixels";
    }
    // Reached only by a value outside the enumeration; without a default case, compilers can warn
    // when a new refusal has no name.
    return "unknown";
}

// Shares parseHeader with the decoder, so both judge a file alike; decoding can still give null
// when the image cannot be created.
KOVBMPRefusal KOVCheckBMP(const unsigned char* data, size_t size) {
    if (!data)
        return R::NotBMP;
    Header h;
    return parseHeader(Bytes{data, size}, h);
}

KOVPixelImage* KOVDecodeBMP(const unsigned char* data, size_t size) {
    if (!data)
        return nullptr;
    const Bytes in{data, size};
    Header h;
    if (parseHeader(in, h) != KOVBMPRefusal::None)
        return nullptr;
    auto* image = new (std::nothrow) KOVPixelImage(h.width, h.height, formatOf(h));
    if (!image)
        return nullptr;
    // The object exists even when its format says it failed, so it has to be released before
    // giving null.
    if (image->GetFormat() == KOVPixelFormatFailed) {
        image->Release();
        return nullptr;
    }
    const int bpp = image->GetBytesPerPixel();
    const size_t lineBytes = static_cast<size_t>(h.width) * bpp;
    unsigned char* pixels = image->GetPixelsToModify();
    bool sawAlpha = false;
    for (int32_t row = 0; row < h.height; ++row) {
        const int32_t line = h.topDown ? h.height - 1 - row : row; // lines are kept bottom first
        const unsigned char* in = data + h.pixelOffset + uint64_t(row) * h.rowBytes;
        // decodeRow stands first so that it runs for every row; after sawAlpha, the short-circuit
        // would skip decoding once alpha was seen.
        sawAlpha = decodeRow(h, in, pixels + static_cast<size_t>(line) * lineBytes, bpp) || sawAlpha;
    }
    // Has to wait for the last row, since one non-zero fourth byte makes all of them count as
    // alpha. Bit-field files are left alone: Channel::get has already dealt with a missing alpha
    // mask.
    if (h.bitsPerPixel == 32 && h.compression == biRGB && !sawAlpha) {
        for (size_t i = 3, n = image->GetByteCount(); i < n; i += 4)
            pixels[i] = 255;
    }
    // Pixels per metre become millimetres per pixel: 2835 gives about 0.353. Zero or negative
    // values, and core headers, which have none, leave the image's own pixel size.
    if (h.xPixelsPerMetre > 0 && h.yPixelsPerMetre > 0)
        image->SetPixelSize(1000.0f / static_cast<float>(h.xPixelsPerMetre),
                            1000.0f / static_cast<float>(h.yPixelsPerMetre));
    return image;
}
