#pragma once

#include "KOVBaseUnknown.h"
#include "KOVString.h"

#include <cstddef>

// Pixel format codes. Bytes per pixel are code + 1.
enum KOVPixelFormat : int {
    KOVPixelFormatGrey = 0, // one byte
    KOVPixelFormatRGB = 2,  // red, green, blue
    KOVPixelFormatRGBA = 3, // red, green, blue, alpha
    KOVPixelFormatFailed = 5
};

// The host's pixel image. Lines are stored bottom line first (as glReadPixels gives them),
// tightly packed: the stride of a line is width * bytes per pixel.
//
// Construction never throws: sizes of 0 or less, unknown codes or a failed allocation leave an
// image that reports KOVPixelFormatFailed and holds no pixels.
class KOV_PLATFORM_API KOVPixelImage : public KOVBaseUnknown {
public:
    KOVPixelImage(int width, int height, int format);

    int GetFormat() const { return _format; }
    int GetBytesPerPixel() const { return _format + 1; }
    // Converts in place to code 0, 2 or 3. RGB(A) to grey uses Rec. 601 luma; alpha added is
    // 255. Returns 1 on success, 0 when the conversion is impossible (the image is unchanged).
    int ChangeFormat(int format);

    const unsigned char* GetPixelsToRead() const { return _pixels; }
    unsigned char* GetPixelsToModify() { return _pixels; }
    void GetSize(int& width, int& height) const {
        width = _width;
        height = _height;
    }
    int GetWidth() const { return _width; }
    int GetHeight() const { return _height; }
    size_t GetByteCount() const;

    // Physical size of a pixel in millimetres (0.278 x 0.278 by default).
    float GetXPixelSize() const { return _xPixelSize; }
    float GetYPixelSize() const { return _yPixelSize; }
    void SetPixelSize(float x, float y) {
        _xPixelSize = x;
        _yPixelSize = y;
    }

    // New image of columns [x0, x1) and lines [y0, y1), y counted from the bottom. Null when
    // the rectangle is empty or not inside the image.
    KOVPixelImage* CreateSubImage(int x0, int y0, int x1, int y1) const;
    // New image resampled to width x height: area average where it shrinks, bilinear where it
    // grows, separably per axis. Null for sizes below 1 or a failed allocation.
    KOVPixelImage* CreateZoomedImage(int width, int height, int mode) const;

    // Reads a BMP file (8-bit palette, 24-bit, 32-bit; uncompressed or bitfields). The file is
    // outside input: any malformed or oversized header gives null.
    static KOVPixelImage* CreateFromFile(const KOVString& path, int readOnlyState, int flags);
    // Same, from bytes in memory (used by the reader and the fuzzer).
    static KOVPixelImage* CreateFromBMPBytes(const unsigned char* data, size_t size);

protected:
    ~KOVPixelImage() override;

private:
    int _width = 0;
    int _height = 0;
    int _format = KOVPixelFormatFailed;
    unsigned char* _pixels = nullptr;
    float _xPixelSize = 0.278f;
    float _yPixelSize = 0.278f;
};

// Writes the image as BMP: 8-bit grey with palette for code 0, 24-bit for 2, 32-bit for 3.
// The file is written under a temporary name in the target directory and renamed into place,
// so a reader never sees a torn file and a symbolic link at the path is replaced, never
// followed. Returns 1 on success, 0 on failure, errno then telling why (ENOSPC, EISDIR for a
// folder at the path, EINVAL for an image BMP cannot hold, ...).
KOV_PLATFORM_API int WriteBMPPixelImage(const KOVPixelImage* image, const KOVString& path, int flags);
