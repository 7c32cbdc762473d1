#pragma once

#include "KOVPixelImage.h"
#include "KOVSupport.h"
#include "KOVViewer.h"

#include <cstdlib>
#include <utility>

// Owner of one reference to a platform object.
template <class T>
class KOVGLTestRef {
public:
    KOVGLTestRef() = default;
    explicit KOVGLTestRef(T* object) : _object(object) {}
    ~KOVGLTestRef() { Reset(); }
    KOVGLTestRef(const KOVGLTestRef&) = delete;
    KOVGLTestRef& operator=(const KOVGLTestRef&) = delete;
    KOVGLTestRef(KOVGLTestRef&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    KOVGLTestRef& operator=(KOVGLTestRef&& other) noexcept {
        Reset();
        _object = std::exchange(other._object, nullptr);
        return *this;
    }
    void Reset() {
        if (_object)
            _object->Release();
        _object = nullptr;
    }
    T* get() const { return _object; }
    T* operator->() const { return _object; }
    T& operator*() const { return *_object; }
    explicit operator bool() const { return _object != nullptr; }

private:
    T* _object = nullptr;
};

// The source's viewpoints drawn by a new offscreen support into a new width x height image
// of `format`; null when no support could be made.
inline KOVGLTestRef<KOVPixelImage> KOVGLDrawPicture(KOVSupport& source, int width, int height,
                                                    int format = KOVPixelFormatRGBA, int optimised = 1) {
    KOVGLTestRef<KOVPixelImage> image(new KOVPixelImage(width, height, format));
    KOVGLTestRef<KOVSupport> support(createSupport(&source, image.get(), nullptr, optimised));
    if (!support)
        return KOVGLTestRef<KOVPixelImage>();
    support->SetSecondProjectionParameter(source.GetSecondProjectionParameter());
    support->Draw();
    return image;
}

// Pixel (x, y) of an image, y from the bottom.
inline const unsigned char* KOVGLPixel(const KOVPixelImage& image, int x, int y) {
    return image.GetPixelsToRead() + (static_cast<size_t>(y) * static_cast<size_t>(image.GetWidth()) +
                                      static_cast<size_t>(x)) * static_cast<size_t>(image.GetBytesPerPixel());
}

// Number of pixels whose red, green and blue are within `tolerance` of (r, g, b).
inline int KOVGLCountColor(const KOVPixelImage& image, int r, int g, int b, int tolerance = 0) {
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const unsigned char* p = KOVGLPixel(image, x, y);
            if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance)
                ++count;
        }
    return count;
}
