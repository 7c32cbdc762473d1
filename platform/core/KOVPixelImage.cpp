#include "KOVPixelImage.h"

#include "KOVBMPCodec.h"
#include "KOVPixelResampler.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Largest pixel buffer an image may hold. Far beyond any capture (30000 x 30000 RGBA is
// 3.6 GB), and it keeps the size arithmetic of callers clear of overflow.
constexpr uint64_t maxImageBytes = uint64_t(1) << 40;

bool isPixelFormat(int format) {
    return format == KOVPixelFormatGrey || format == KOVPixelFormatRGB || format == KOVPixelFormatRGBA;
}

// Bytes of a width x height image of `bytesPerPixel`, or 0 when refused.
uint64_t checkedByteCount(int width, int height, int bytesPerPixel) {
    if (width <= 0 || height <= 0)
        return 0;
    const uint64_t perLine = uint64_t(width) * uint64_t(bytesPerPixel);
    if (perLine > maxImageBytes / uint64_t(height))
        return 0;
    const uint64_t total = perLine * uint64_t(height);
    return total <= SIZE_MAX ? total : 0;
}

// Rec. 601 luma in integers: (299 R + 587 G + 114 B) / 1000, rounded.
inline unsigned char luma(const unsigned char* rgb) {
    return static_cast<unsigned char>((299u * rgb[0] + 587u * rgb[1] + 114u * rgb[2] + 500u) / 1000u);
}

// One loop per pair of formats, its pixel sizes known to the compiler: the converted tiles of
// a large capture pass through here, and a loop that decides the formats at every pixel runs
// several times slower.
template <int FromBytes, int ToBytes>
void convertPixelsOf(const unsigned char* from, unsigned char* to, size_t count) {
    for (size_t i = 0; i < count; ++i, from += FromBytes, to += ToBytes) {
        if (ToBytes == 1) {
            to[0] = FromBytes == 1 ? from[0] : luma(from);
            continue;
        }
        if (FromBytes == 1) {
            to[0] = to[1] = to[2] = from[0];
        } else {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
        if (ToBytes == 4)
            to[3] = FromBytes == 4 ? from[3] : 255;
    }
}

void convertPixels(const unsigned char* from, int fromBytes, unsigned char* to, int toBytes, size_t count) {
    switch (fromBytes * 10 + toBytes) {
    case 13:
        return convertPixelsOf<1, 3>(from, to, count);
    case 14:
        return convertPixelsOf<1, 4>(from, to, count);
    case 31:
        return convertPixelsOf<3, 1>(from, to, count);
    case 34:
        return convertPixelsOf<3, 4>(from, to, count);
    case 41:
        return convertPixelsOf<4, 1>(from, to, count);
    case 43:
        return convertPixelsOf<4, 3>(from, to, count);
    default: // the same format: ChangeFormat never converts it
        std::memcpy(to, from, count * static_cast<size_t>(toBytes));
        return;
    }
}

} // namespace

KOVPixelImage::KOVPixelImage(int width, int height, int format) {
    if (!isPixelFormat(format))
        return;
    const uint64_t bytes = checkedByteCount(width, height, format + 1);
    if (bytes == 0)
        return;
    // calloc: large buffers come as untouched zero pages, so a fresh image costs no time to clear.
    _pixels = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(bytes), 1));
    if (!_pixels)
        return;
    _width = width;
    _height = height;
    _format = format;
}

KOVPixelImage::~KOVPixelImage() {
    std::free(_pixels);
}

size_t KOVPixelImage::GetByteCount() const {
    if (!_pixels)
        return 0;
    return static_cast<size_t>(_width) * static_cast<size_t>(_height) *
           static_cast<size_t>(GetBytesPerPixel());
}

int KOVPixelImage::ChangeFormat(int format) {
    if (!_pixels || !isPixelFormat(format))
        return 0;
    if (format == _format)
        return 1;
    const int fromBytes = GetBytesPerPixel();
    const int toBytes = format + 1;
    const uint64_t bytes = checkedByteCount(_width, _height, toBytes);
    unsigned char* converted =
        bytes ? static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes))) : nullptr;
    if (!converted)
        return 0;
    convertPixels(_pixels, fromBytes, converted, toBytes,
                  static_cast<size_t>(_width) * static_cast<size_t>(_height));
    std::free(_pixels);
    _pixels = converted;
    _format = format;
    return 1;
}

KOVPixelImage* KOVPixelImage::CreateSubImage(int x0, int y0, int x1, int y1) const {
    if (!_pixels || x0 < 0 || y0 < 0 || x1 > _width || y1 > _height || x0 >= x1 || y0 >= y1)
        return nullptr;
    auto* sub = new (std::nothrow) KOVPixelImage(x1 - x0, y1 - y0, _format);
    if (!sub)
        return nullptr;
    if (sub->GetFormat() == KOVPixelFormatFailed) {
        sub->Release();
        return nullptr;
    }
    const size_t bpp = static_cast<size_t>(GetBytesPerPixel());
    const size_t sourceStride = static_cast<size_t>(_width) * bpp;
    const size_t lineBytes = static_cast<size_t>(x1 - x0) * bpp;
    for (int y = y0; y < y1; ++y)
        std::memcpy(sub->_pixels + static_cast<size_t>(y - y0) * lineBytes,
                    _pixels + static_cast<size_t>(y) * sourceStride + static_cast<size_t>(x0) * bpp,
                    lineBytes);
    sub->SetPixelSize(_xPixelSize, _yPixelSize);
    return sub;
}

KOVPixelImage* KOVPixelImage::CreateZoomedImage(int width, int height, int /*mode*/) const {
    if (!_pixels || width < 1 || height < 1)
        return nullptr;
    auto* zoomed = new (std::nothrow) KOVPixelImage(width, height, _format);
    if (!zoomed)
        return nullptr;
    if (zoomed->GetFormat() == KOVPixelFormatFailed ||
        !KOVResamplePixels({_pixels, _width, _height}, GetBytesPerPixel(), zoomed->_pixels, width, height)) {
        zoomed->Release();
        return nullptr;
    }
    // The picture keeps its physical size: pixels get larger as they get fewer.
    zoomed->SetPixelSize(_xPixelSize * static_cast<float>(_width) / static_cast<float>(width),
                         _yPixelSize * static_cast<float>(_height) / static_cast<float>(height));
    return zoomed;
}

KOVPixelImage* KOVPixelImage::CreateFromBMPBytes(const unsigned char* data, size_t size) {
    return KOVDecodeBMP(data, size);
}
