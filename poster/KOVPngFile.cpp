/*
 * Reads a PNG file through libpng into a new KOVPixelImage with 8 bits a channel, its rows stored
 * bottom first. KOVReadPngFile checks the signature, lets ReadInfo set up the conversions,
 * allocates the image from the resulting size and channel count, and has ReadImage decode straight
 * into it. An error inside libpng leaves its message in a PngErrorText and jumps back to whichever
 * of the two helpers is running, which then returns false.
 */
#include "KOVPngFile.h"

#include "KOVPixelImage.h"

#include <png.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// libpng reports errors by longjmp. The functions that call it hold only plain values and
// pointers between setjmp and the library calls, so a jump skips no destructor; buffers that
// need freeing are owned by the callers.

namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr png_uint_32 kMaxReadSide = 1u << 16; // refuses absurd headers before allocating

struct PngErrorText {
    char text[256];
};

// libpng requires that its error function never return, hence the jump. The message is copied
// first, cut to 255 characters, because the caller reports it after the png structures are
// destroyed.
void OnPngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<PngErrorText*>(png_get_error_ptr(png));
    if (error)
        std::snprintf(error->text, sizeof error->text, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// A file without a pHYs chunk leaves the last three fields as they are, so unit stays -1 and no
// resolution is taken from it.
struct ReadHeader {
    png_uint_32 width = 0, height = 0;
    int channels = 0;
    png_uint_32 xPerMetre = 0, yPerMetre = 0;
    int unit = -1;
};

// Reads the header and sets up the expansions to 8-bit grey, RGB or RGBA. Leaves png and info
// ready for ReadImage.
bool ReadInfo(png_structp png, png_infop info, ReadHeader& header) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(png, info, &header.width, &header.height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    // Conversions must be requested before this call; after it the channel count is that of the
    // rows delivered, not of the file. A palette picture without transparency counts 3.
    png_read_update_info(png, info);
    header.channels = png_get_channels(png, info);
    png_get_pHYs(png, info, &header.xPerMetre, &header.yPerMetre, &header.unit);
    return true;
}

// Needs a setjmp of its own: the one in ReadInfo is void once that function has returned. `rows`
// holds one pointer for each line of the picture.
bool ReadImage(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    // Reads on to the end of the file's chunks, so an error raised after the pixels fails the read
    // too.
    png_read_end(png, info);
    return true;
}

int FormatOfChannels(int channels) {
    switch (channels) {
    case 1:
        return KOVPixelFormatGrey;
    case 3:
        return KOVPixelFormatRGB;
    case 4:
        return KOVPixelFormatRGBA;
    default:
        return -1;
    }
}

// Closes the file on every way out.
struct FileCloser {
    FILE* file;
    ~FileCloser() {
        if (file)
            std::fclose(file);
    }
};

} // namespace

// Returns an image the caller must Release, or null with `error` set. `resolution` may be null,
// and is written only on success.
KOVPixelImage* KOVReadPngFile(const std::string& path, KOVPngResolution* resolution, std::string& error) {
    FileCloser closer{std::fopen(path.c_str(), "rb")};
    if (!closer.file) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    unsigned char signature[8] = {};
    if (std::fread(signature, 1, sizeof signature, closer.file) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0) {
        error = path + " is not a PNG file";
        return nullptr;
    }
    PngErrorText pngError{};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &pngError, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory reading " + path;
        return nullptr;
    }
    png_init_io(png, closer.file);
    // The signature has already been read from the file; without this libpng would look for it in
    // the bytes that follow.
    png_set_sig_bytes(png, sizeof signature);
    // Must be set before ReadInfo, which then fails on a larger header; it also keeps both sides
    // within int for the image below.
    png_set_user_limits(png, kMaxReadSide, kMaxReadSide);

    ReadHeader header;
    KOVPixelImage* image = nullptr;
    if (ReadInfo(png, info, header)) {
        const int format = FormatOfChannels(header.channels);
        if (format >= 0)
            image =
                new KOVPixelImage(static_cast<int>(header.width), static_cast<int>(header.height), format);
        // The stride below is worked out from the requested format, so an image that reports
        // another one is refused before any row is written.
        if (image && image->GetFormat() == format) {
            const size_t stride = static_cast<size_t>(header.width) * static_cast<size_t>(header.channels);
            std::vector<png_bytep> rows(header.height);
            for (png_uint_32 k = 0; k < header.height; ++k)
                rows[k] = image->GetPixelsToModify() + static_cast<size_t>(header.height - 1 - k) * stride;
            if (!ReadImage(png, info, rows.data())) {
                image->Release();
                image = nullptr;
            }
        } else {
            if (image)
                image->Release();
            image = nullptr;
            if (!pngError.text[0])
                std::snprintf(pngError.text, sizeof pngError.text, "unsupported layout of %d channels",
                              header.channels);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!image) {
        error = "cannot read " + path + ": " + (pngError.text[0] ? pngError.text : "malformed file");
        return nullptr;
    }
    if (resolution) {
        *resolution = KOVPngResolution();
        // Only a density in dots per metre can be converted: 11811 gives 299.9994. Otherwise the
        // default values set above stand.
        if (header.unit == PNG_RESOLUTION_METER) {
            resolution->xDotsPerInch = header.xPerMetre * kMetresPerInch;
            resolution->yDotsPerInch = header.yPerMetre * kMetresPerInch;
        }
    }
    return image;
}
