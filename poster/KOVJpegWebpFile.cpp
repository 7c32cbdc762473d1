/*
 * Encodes an image in memory as JPEG or WebP and writes it to a file. Both writers first pass the
 * image through CheckImage, then compress into a buffer the codec allocates, and hand the bytes to
 * WriteWhole. The JPEG path also patches the density and a comment into the encoded bytes before
 * writing; the WebP path stores neither. Image rows are stored bottom first, which each writer has
 * to undo.
 */
#include "KOVJpegWebpFile.h"

#include "KOVPixelImage.h"
#include "KOVReplacingFile.h"

#include <turbojpeg.h>
#include <webp/encode.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Checks run in order: no pixels, then the side limit of the caller's format, then quality. The
// size arithmetic in the writers relies on width and height being at least 1.
bool CheckImage(const KOVPixelImage& image, int maxSide, const char* format, int quality,
                std::string& error) {
    const int width = image.GetWidth(), height = image.GetHeight();
    if (width < 1 || height < 1 || !image.GetPixelsToRead()) {
        error = "the image has no pixels to write (format code " + std::to_string(image.GetFormat()) + ")";
        return false;
    }
    if (width > maxSide || height > maxSide) {
        error = std::string("a ") + std::to_string(width) + "x" + std::to_string(height) +
                " picture is larger than " + format + " allows (" + std::to_string(maxSide) +
                " pixels a side)";
        return false;
    }
    if (quality < 1 || quality > 100) {
        error = "quality " + std::to_string(quality) + " is not between 1 and 100";
        return false;
    }
    return true;
}

bool WriteWhole(const std::string& path, const unsigned char* data, size_t size, std::string& error) {
    KOVReplacingFile file(path);
    // The chain stops at the first step that fails, so Commit is reached only after the file
    // opened and the write succeeded.
    if (!file.IsOpen() || !file.Write(data, size) || !file.Commit()) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

uint16_t DensityOf(double dpi) {
    return static_cast<uint16_t>(std::lround(std::fmin(std::fmax(dpi, 1.0), 65535.0)));
}

// Overwrites two bytes in place, high byte first as JPEG wants; at + 1 must lie inside the vector.
// 300 is stored as 01 2C.
void PutU16(std::vector<unsigned char>& out, size_t at, uint16_t v) {
    out[at] = static_cast<unsigned char>(v >> 8);
    out[at + 1] = static_cast<unsigned char>(v);
}

// The resolution into the JFIF header TurboJPEG writes (units 0, density 1:1), and a comment
// segment after it; a file without that header is left as it is.
void Annotate(std::vector<unsigned char>& jpeg, double xDpi, double yDpi, const std::string& comment) {
    // SOI, then APP0: FF E0, length, "JFIF\0", version (2), units, x and y density.
    if (jpeg.size() < 20 || jpeg[2] != 0xFF || jpeg[3] != 0xE0 || std::memcmp(&jpeg[6], "JFIF", 5) != 0)
        return;
    jpeg[13] = 1; // dots per inch
    PutU16(jpeg, 14, DensityOf(xDpi));
    PutU16(jpeg, 16, DensityOf(yDpi));
    if (comment.empty())
        return;
    // The APP0 length counts its own two bytes but not the marker, so it is added to offset 4,
    // where it stands. The usual length of 16 gives 20, the first byte after the segment.
    const size_t afterApp0 = 4 + ((size_t(jpeg[4]) << 8) | jpeg[5]);
    const std::string text = comment.substr(0, 65533); // the length counts its own two bytes
    // The comment marker FF FE, with two zero bytes that the next line fills with the length.
    std::vector<unsigned char> segment = {0xFF, 0xFE, 0, 0};
    PutU16(segment, 2, static_cast<uint16_t>(text.size() + 2));
    segment.insert(segment.end(), text.begin(), text.end());
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(afterApp0), segment.begin(), segment.end());
}

// Takes the software and creation time as well, which Summary leaves out.
std::string CommentOf(const KOVFileDescription& description) {
    std::string comment;
    for (const auto& entry : description.Entries())
        comment += (comment.empty() ? "" : "; ") + entry.first + ": " + entry.second;
    return comment;
}

} // namespace

bool KOVWriteJpegFile(const KOVPixelImage& image, const std::string& path, int quality, double xDpi,
                      double yDpi, const KOVFileDescription& description, std::string& error) {
    if (!CheckImage(image, KOVJpegMaxSide, "JPEG", quality, error))
        return false;
    const int format = image.GetFormat();
    const int pixelFormat = format == KOVPixelFormatGrey  ? TJPF_GRAY
                            : format == KOVPixelFormatRGB ? TJPF_RGB
                                                          : TJPF_RGBX; // the alpha byte is skipped
    // The handle is released on every return; unique_ptr does not call tjDestroy when
    // tjInitCompress gave null.
    const std::unique_ptr<void, int (*)(tjhandle)> compressor(tjInitCompress(), tjDestroy);
    if (!compressor) {
        error = std::string("cannot start the JPEG compressor: ") + tjGetErrorStr2(nullptr);
        return false;
    }
    // Starting from null lets TurboJPEG allocate the output, which then has to be freed with
    // tjFree, on failure as well.
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    // Rows are taken as packed without padding: 100 RGB pixels make 300 bytes.
    const int stride = image.GetWidth() * image.GetBytesPerPixel();
    // The image's lines run bottom first.
    if (tjCompress2(compressor.get(), image.GetPixelsToRead(), image.GetWidth(), stride, image.GetHeight(),
                    pixelFormat, &encoded, &size, format == KOVPixelFormatGrey ? TJSAMP_GRAY : TJSAMP_444,
                    quality, TJFLAG_BOTTOMUP | TJFLAG_ACCURATEDCT) != 0) {
        error = "cannot compress " + path + " as JPEG: " + tjGetErrorStr2(compressor.get());
        tjFree(encoded);
        return false;
    }
    // Copied into a vector because Annotate may insert a segment, which the codec's buffer has no
    // room for.
    std::vector<unsigned char> jpeg(encoded, encoded + size);
    tjFree(encoded);
    Annotate(jpeg, xDpi, yDpi, CommentOf(description));
    return WriteWhole(path, jpeg.data(), jpeg.size(), error);
}

bool KOVWriteWebpFile(const KOVPixelImage& image, const std::string& path, int quality, std::string& error) {
    if (!CheckImage(image, KOVWebpMaxSide, "WebP", quality, error))
        return false;
    const int width = image.GetWidth(), height = image.GetHeight();
    const int format = image.GetFormat();
    // Grey goes in as RGB; the lines are read from the top, the image's last.
    std::vector<unsigned char> rgb;
    const unsigned char* pixels = image.GetPixelsToRead();
    int bytesPerPixel = image.GetBytesPerPixel();
    // The WebP calls used here take three or four bytes per pixel, so each grey value is repeated
    // three times. The rgb vector is declared outside this block because pixels points into it
    // until encoding ends.
    if (format == KOVPixelFormatGrey) {
        rgb.resize(size_t(width) * size_t(height) * 3);
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
            rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = pixels[i];
        pixels = rgb.data();
        bytesPerPixel = 3;
    }
    const int stride = width * bytesPerPixel;
    // The last row in memory is the top of the picture, and the negative stride walks back from
    // it. With three rows of 300 bytes the encoder reads at 600, 300, then 0.
    const unsigned char* top = pixels + size_t(stride) * size_t(height - 1);
    unsigned char* encoded = nullptr;
    const size_t size =
        bytesPerPixel == 4
            ? WebPEncodeRGBA(top, width, height, -stride, static_cast<float>(quality), &encoded)
            : WebPEncodeRGB(top, width, height, -stride, static_cast<float>(quality), &encoded);
    // The encoder reports failure as a size of zero, not by an error code.
    if (size == 0) {
        WebPFree(encoded);
        error = "cannot compress " + path + " as WebP (out of memory?)";
        return false;
    }
    // The result is kept so that the encoder's buffer is freed whether or not the write succeeded.
    const bool written = WriteWhole(path, encoded, size, error);
    WebPFree(encoded);
    return written;
}
