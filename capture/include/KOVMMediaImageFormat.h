#pragma once

#include <cstdint>

// The capture viewer's image format option: how many bytes each pixel of a grab keeps.
// SetImageFormat takes its integer value (KOVMMediaImageFormatOption). The option numbers its
// formats in its own way, not as the pixel format codes of KOVPixelImage do (grey 0, RGB 2,
// RGBA 3): the two must not be mixed.
enum class KOVMMediaImageFormat : uint8_t {
    Grey = 0, // one byte a pixel (luma)
    RGBA = 1, // four bytes a pixel; the default, and what any value outside this list is taken as
    RGB = 2,  // three bytes a pixel
};

// The integer SetImageFormat takes for a format.
constexpr int KOVMMediaImageFormatOption(KOVMMediaImageFormat format) {
    return static_cast<int>(format);
}
