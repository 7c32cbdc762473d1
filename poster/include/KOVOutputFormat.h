#pragma once

#include <cstdint>
#include <string>

// The kind of file -o asks for, by its extension (case-insensitive): .bmp, .tif/.tiff,
// .jpg/.jpeg, .webp, else PNG.
enum class KOVOutputKind { Png, Bmp, Tiff, Jpeg, Webp };

KOVOutputKind KOVOutputKindOf(const std::string& path);

// Bytes of a BMP file of a width x height picture of pixel format `code` (0 grey with its
// palette, 2 RGB, 3 RGBA), headers included, as the platform's writer makes it.
uint64_t KOVBmpFileBytes(int width, int height, int code);

// Whether a width x height picture of format `code` can be written to `path` at all; checked
// before the grab so that a long capture never ends in a file its format cannot hold. False
// with a one-line reason in `error` that says what to use instead.
bool KOVCheckOutputFits(const std::string& path, int width, int height, int code, std::string& error);
