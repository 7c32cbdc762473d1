#pragma once

// BMP encoding and decoding of KOVPixelImage, kept apart from file handling so the decoder can
// be fed bytes directly (tests, fuzzer).

#include "KOVPixelImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Why the decoder refuses a file; None when it takes it.
enum class KOVBMPRefusal {
    None,
    NotBMP,                 // no "BM" signature, or too short to have one
    TruncatedHeader,        // the headers, masks or palette run past the end
    UnsupportedHeader,      // an information header size we do not know
    BadSize,                // width <= 0, height 0
    TooLarge,               // more pixels than any picture we would load
    BadPlanes,              // planes other than 1
    UnsupportedDepth,       // bits per pixel other than 1, 4, 8, 24, 32
    UnsupportedCompression, // run-length, JPEG, PNG, bit fields on a depth other than 32...
    BadMasks,               // a bit-field mask with holes
    BadPalette,             // more palette entries than the depth can index
    BadPixelOffset,         // pixels overlapping the headers, or beyond the file
    TruncatedPixels         // fewer pixel bytes than the header implies
};

KOV_PLATFORM_API const char* KOVBMPRefusalName(KOVBMPRefusal refusal);
// Checks the headers of a BMP held in memory against its size, reading nothing else.
KOV_PLATFORM_API KOVBMPRefusal KOVCheckBMP(const unsigned char* data, size_t size);

// Decodes a BMP held in memory: 1, 4 or 8-bit palette (grey palettes give code 0, others
// code 2), 24-bit (code 2), 32-bit uncompressed or with bit fields (code 3), bottom-up or
// top-down. Anything else, or any header that does not fit the bytes given, gives null.
// In 32-bit uncompressed files the fourth byte is taken as alpha, unless it is 0 in every
// pixel: then the writer did not use it and the image is opaque.
KOV_PLATFORM_API KOVPixelImage* KOVDecodeBMP(const unsigned char* data, size_t size);

// Serialises an image as BMP piece by piece, so a multi-gigabyte picture is never copied
// whole: code 0 as 8-bit with a grey palette, code 2 as 24-bit, code 3 as 32-bit with bit
// fields for red, green, blue and alpha (a version 4 header). Lines bottom-up, each padded to
// 4 bytes; the resolution comes from the image's pixel size.
class KOV_PLATFORM_API KOVBMPEncoder {
public:
    explicit KOVBMPEncoder(const KOVPixelImage& image);

    // False for a failed image or one too large for the format's 32-bit file size.
    bool IsValid() const { return !_header.empty(); }
    // File header, information header and palette: everything before the pixels.
    const std::vector<unsigned char>& GetHeader() const { return _header; }
    size_t GetRowBytes() const { return _rowBytes; }
    int GetRowCount() const { return _image.GetHeight(); }
    // Writes file row `row` (0 = bottom line) with its padding into `out` (GetRowBytes()).
    void EncodeRow(int row, unsigned char* out) const;

private:
    const KOVPixelImage& _image;
    std::vector<unsigned char> _header;
    size_t _rowBytes = 0;
};

// The whole file in memory (small images, tests). Empty when the encoder refuses the image.
KOV_PLATFORM_API std::vector<unsigned char> KOVEncodeBMP(const KOVPixelImage& image);
