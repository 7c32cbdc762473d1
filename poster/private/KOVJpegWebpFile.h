#pragma once

#include "KOVFileDescription.h"

#include <string>

class KOVPixelImage;

// Pictures for slides and the web: JPEG (libturbojpeg) and WebP (libwebp), lossy at a quality
// from 1 (smallest) to 100 (best). Both are made from the whole picture in memory, and both
// formats bound its sides; posters beyond them stay PNG or TIFF. The JPEG bound is the codec's
// (libjpeg's JPEG_MAX_DIMENSION), a little under the 65535 the file's header could say.
constexpr int KOVJpegMaxSide = 65500;
constexpr int KOVWebpMaxSide = 16383;

// JPEG of a grey, RGB or RGBA image (the alpha is left out: JPEG keeps none), full chroma (no
// subsampling, for the thin coloured lines of a drawing), with the resolution in the JFIF
// header and the description as a comment. Written under a new temporary name beside `path`
// and renamed when whole. False with a reason.
bool KOVWriteJpegFile(const KOVPixelImage& image, const std::string& path, int quality, double xDpi,
                      double yDpi, const KOVFileDescription& description, std::string& error);

// WebP of a grey, RGB or RGBA image (the alpha kept; grey is written as RGB, which WebP holds).
bool KOVWriteWebpFile(const KOVPixelImage& image, const std::string& path, int quality, std::string& error);
