#pragma once

#include "KOVFileDescription.h"

#include <functional>
#include <string>

class KOVPixelImage;

// PNG files of pixel images, with their physical resolution (the pHYs chunk) so that a page
// layout program prints them at the size the user chose. Grey, RGB and RGBA images map to the
// PNG colour types of the same channels; lines are flipped between the image's bottom-first
// order and the file's top-first order.

struct KOVPngWriteOptions {
    int level = 6;                        // zlib compression level, 0 (stored) to 9
    int threads = 0;                      // encoding threads; 0: one per core this process may use
    int stripLines = 0;                   // lines per strip; 0: about 1 MiB of pixels each
    std::function<void(double)> progress; // when set: the fraction written, after each strip
    KOVFileDescription description;       // its text chunks; the colour space is always said
};

// Writes `image` to `path` with its resolution along x and y in pixels per inch, filtered and compressed on
// `options.threads` threads. The file is written under a new temporary name beside `path` and
// renamed over it when whole (KOVReplacingFile): a link at the path is replaced, never
// followed, and a failed write leaves whatever was there. Returns false with a one-line reason
// in `error`.
bool KOVWritePngFile(const KOVPixelImage& image, const std::string& path, double xDotsPerInch,
                     double yDotsPerInch, std::string& error,
                     const KOVPngWriteOptions& options = KOVPngWriteOptions());

// What a PNG file says about its resolution; zero when the file has no pHYs chunk in metres.
struct KOVPngResolution {
    double xDotsPerInch = 0.0;
    double yDotsPerInch = 0.0;
};

// Reads an 8-bit grey, grey-alpha, RGB, RGBA or palette PNG into a new image (code 0, 2 or 3;
// grey-alpha and palette files are expanded to RGBA or RGB). The caller owns the reference.
// Returns null with a reason in `error`.
KOVPixelImage* KOVReadPngFile(const std::string& path, KOVPngResolution* resolution, std::string& error);
