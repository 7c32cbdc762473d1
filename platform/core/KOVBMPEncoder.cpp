/*
 * Builds BMP bytes from a pixel image in two stages. The constructor vets the image, works out the
 * padded row size and assembles everything that precedes the pixels; a refused image gets no
 * header. EncodeRow then converts one row at a time into a buffer the caller supplies, so a writer
 * can stream a large picture, while KOVEncodeBMP runs the same stages into a single vector.
 */
#include "KOVBMPCodec.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t fileHeaderBytes = 14;
constexpr uint32_t infoHeaderBytes = 40;
constexpr uint32_t v4HeaderBytes = 108;
constexpr uint32_t biRGB = 0;
constexpr uint32_t biBitfields = 3;

// Low byte first, the order BMP uses, whatever the host's own order; bits above the low 16 are
// dropped.
void put16(std::vector<unsigned char>& out, uint32_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(std::vector<unsigned char>& out, uint32_t v) {
    put16(out, v & 0xFFFFu);
    put16(out, v >> 16);
}

// Pixels per metre for a pixel of `millimetres`; 0 (unknown) for nonsense sizes.
int32_t pixelsPerMetre(float millimetres) {
    if (!(millimetres > 0.0f) || !std::isfinite(millimetres))
        return 0;
    const double ppm = std::round(1000.0 / millimetres);
    // A 0.25 mm pixel gives 4000. One of 2500 mm rounds down to 0, and a tiny one can exceed the
    // signed field; both are written as unknown.
    return ppm >= 1.0 && ppm <= 2147483647.0 ? static_cast<int32_t>(ppm) : 0;
}

} // namespace

KOVBMPEncoder::KOVBMPEncoder(const KOVPixelImage& image) : _image(image) {
    const int format = image.GetFormat();
    if (!image.GetPixelsToRead() ||
        (format != KOVPixelFormatGrey && format != KOVPixelFormatRGB && format != KOVPixelFormatRGBA))
        return;
    const uint32_t bitsPerPixel = 8u * static_cast<uint32_t>(image.GetBytesPerPixel());
    const uint32_t dibBytes = format == KOVPixelFormatRGBA ? v4HeaderBytes : infoHeaderBytes;
    const uint32_t paletteEntries = format == KOVPixelFormatGrey ? 256 : 0;
    // Grey gives 14 + 40 + 1024 = 1078, RGB 54 and RGBA 122. The header built below must come to
    // exactly this length, because the pixels are appended straight after it.
    const uint32_t pixelOffset = fileHeaderBytes + dibBytes + 4 * paletteEntries;
    // BMP rows are padded to a multiple of four bytes: 5 RGB pixels are 120 bits, which become 16
    // bytes for 15 used.
    const uint64_t rowBytes = (uint64_t(image.GetWidth()) * bitsPerPixel + 31) / 32 * 4;
    const uint64_t pixelBytes = rowBytes * uint64_t(image.GetHeight());
    // Subtracting on the right keeps the comparison itself from overflowing.
    if (pixelBytes > 0xFFFFFFFFull - pixelOffset)
        return; // the format cannot say how big the file is
    _rowBytes = static_cast<size_t>(rowBytes);

    try {
        std::vector<unsigned char> h;
        h.reserve(pixelOffset);
        h.push_back('B');
        h.push_back('M');
        put32(h, static_cast<uint32_t>(pixelOffset + pixelBytes));
        put32(h, 0);
        put32(h, pixelOffset);
        put32(h, dibBytes);
        put32(h, static_cast<uint32_t>(image.GetWidth()));
        put32(h, static_cast<uint32_t>(image.GetHeight())); // positive: bottom-up, as stored
        put16(h, 1);
        put16(h, bitsPerPixel);
        put32(h, format == KOVPixelFormatRGBA ? biBitfields : biRGB);
        put32(h, static_cast<uint32_t>(pixelBytes));
        put32(h, static_cast<uint32_t>(pixelsPerMetre(image.GetXPixelSize())));
        put32(h, static_cast<uint32_t>(pixelsPerMetre(image.GetYPixelSize())));
        put32(h, paletteEntries);
        put32(h, 0);
        if (format == KOVPixelFormatRGBA) {
            // Read as little-endian words, these masks put blue in the first byte and alpha in the
            // fourth, the order EncodeRow writes.
            put32(h, 0x00FF0000u);                        // red
            put32(h, 0x0000FF00u);                        // green
            put32(h, 0x000000FFu);                        // blue
            put32(h, 0xFF000000u);                        // alpha
            put32(h, 0x73524742u);                        // colour space "sRGB"
            h.resize(fileHeaderBytes + v4HeaderBytes, 0); // end points and gamma: unused
        }
        // An identity palette, so a grey byte serves unchanged as its own index.
        for (uint32_t i = 0; i < paletteEntries; ++i) {
            const auto grey = static_cast<unsigned char>(i);
            h.insert(h.end(), {grey, grey, grey, 0});
        }
        // Stored only once complete, so running out of memory midway cannot leave a partial
        // header.
        _header = std::move(h);
    } catch (const std::bad_alloc&) {
        _header.clear();
    }
}

// The caller keeps `row` within the image and gives `out` room for GetRowBytes() bytes, padding
// included.
void KOVBMPEncoder::EncodeRow(int row, unsigned char* out) const {
    const int width = _image.GetWidth();
    const int bpp = _image.GetBytesPerPixel();
    const unsigned char* in = _image.GetPixelsToRead() + static_cast<size_t>(row) * width * bpp;
    const size_t used = static_cast<size_t>(width) * bpp;
    if (bpp == 1) {
        std::memcpy(out, in, used);
    } else if (bpp == 3) {
        for (int x = 0; x < width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        // The loop moved `out` past the last pixel; step back so that the padding offset below
        // holds for every format.
        out -= used;
    } else {
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
        }
        out -= used;
    }
    std::memset(out + used, 0, _rowBytes - used);
}

std::vector<unsigned char> KOVEncodeBMP(const KOVPixelImage& image) {
    const KOVBMPEncoder encoder(image);
    if (!encoder.IsValid())
        return {};
    try {
        std::vector<unsigned char> file = encoder.GetHeader();
        const size_t offset = file.size();
        // Grown to full size first, so each row can be written in place at its own offset.
        file.resize(offset + encoder.GetRowBytes() * static_cast<size_t>(encoder.GetRowCount()));
        for (int row = 0; row < encoder.GetRowCount(); ++row)
            encoder.EncodeRow(row, file.data() + offset + static_cast<size_t>(row) * encoder.GetRowBytes());
        return file;
    } catch (const std::bad_alloc&) {
        return {};
    }
}
