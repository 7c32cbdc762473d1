/*
 * Picks the output format from a path's extension and tells whether a picture of a given size fits
 * that format. KOVCheckOutputFits compares sides for JPEG and WebP, and the computed file size for
 * BMP; other formats pass.
 */
#include "KOVOutputFormat.h"

#include "KOVFileExtension.h"
#include "KOVJpegWebpFile.h"

#include <cstdio>

namespace {

constexpr uint64_t kBmpLimit = 0xFFFFFFFFull; // the header's 32-bit file size

std::string GiB(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f GiB", static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0));
    return text;
}

} // namespace

// An unknown or missing extension counts as PNG, so there is no error result.
KOVOutputKind KOVOutputKindOf(const std::string& path) {
    if (KOVHasExtension(path, ".bmp"))
        return KOVOutputKind::Bmp;
    if (KOVHasExtension(path, ".tif") || KOVHasExtension(path, ".tiff"))
        return KOVOutputKind::Tiff;
    if (KOVHasExtension(path, ".jpg") || KOVHasExtension(path, ".jpeg"))
        return KOVOutputKind::Jpeg;
    if (KOVHasExtension(path, ".webp"))
        return KOVOutputKind::Webp;
    return KOVOutputKind::Png;
}

// The code is one less than the bytes per pixel. Code 3 takes the 108-byte header, the others 40,
// and code 0 adds a palette of 256 four-byte entries.
uint64_t KOVBmpFileBytes(int width, int height, int code) {
    const uint64_t bytesPerPixel = static_cast<uint64_t>(code) + 1;
    const uint64_t headers = 14 + (code == 3 ? 108 : 40) + (code == 0 ? 4 * 256 : 0);
    // BMP rows are padded to four bytes: 5 pixels at code 2 take 15 bytes, stored as 16. The
    // 64-bit arithmetic keeps sizes past 4 GiB from wrapping before they are compared.
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * bytesPerPixel + 3) / 4 * 4;
    return headers + rowBytes * static_cast<uint64_t>(height);
}

bool KOVCheckOutputFits(const std::string& path, int width, int height, int code, std::string& error) {
    const KOVOutputKind kind = KOVOutputKindOf(path);
    if (kind == KOVOutputKind::Jpeg || kind == KOVOutputKind::Webp) {
        const bool jpeg = kind == KOVOutputKind::Jpeg;
        // The same limits the two writers enforce.
        const int limit = jpeg ? KOVJpegMaxSide : KOVWebpMaxSide;
        if (width <= limit && height <= limit)
            return true;
        error = "-o: a " + std::to_string(width) + "x" + std::to_string(height) + (jpeg ? " JPEG" : " WebP") +
                " file cannot be made: the format holds at most " + std::to_string(limit) +
                " pixels a side; write a .png or .tif instead (or ask for a smaller --size)";
        return false;
    }
    if (kind != KOVOutputKind::Bmp)
        return true; // PNG holds any size kovcapture makes, TIFF turns into BigTIFF
    const uint64_t bytes = KOVBmpFileBytes(width, height, code);
    if (bytes <= kBmpLimit)
        return true;
    error = "-o: a " + std::to_string(width) + "x" + std::to_string(height) + " BMP file would take " +
            GiB(bytes) + ", more than the 4 GiB the format can hold; write a .tif (BigTIFF) or .png instead";
    return false;
}
