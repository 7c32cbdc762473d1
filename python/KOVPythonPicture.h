#pragma once

#include "KOVPixelImage.h"
#include "KOVRef.h"

#include <pybind11/pybind11.h>

#include <string>

// A captured picture held in memory, shown to Python through the buffer protocol: a NumPy array
// of it views its pixels (top line first, height x width x channels, grey height x width) and
// keeps the picture alive as long as it lives.
class KOVPythonPicture {
public:
    explicit KOVPythonPicture(KOVRef<KOVPixelImage> image, float xDpi, float yDpi);

    int Width() const { return _image->GetWidth(); }
    int Height() const { return _image->GetHeight(); }
    int Channels() const { return _image->GetBytesPerPixel(); }
    std::string Format() const;
    pybind11::buffer_info Buffer();
    // Writes the picture (PNG, TIFF, BMP, JPEG or WebP by the extension).
    void Save(const std::string& path, int compression, int quality) const;
    // The picture as PNG bytes, for notebooks.
    pybind11::bytes Png() const;
    std::string Repr() const;

private:
    KOVRef<KOVPixelImage> _image;
    float _xDpi;
    float _yDpi;
};

void KOVDeclarePythonPicture(pybind11::module_& module);
