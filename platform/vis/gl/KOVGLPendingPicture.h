#pragma once

#include "KOVGLHeaders.h"

#include <memory>
#include <vector>

class KOVGLRenderTarget;

// A picture handed over to the device and not yet read back. It keeps its framebuffer out of
// use until then, so that the next picture, drawn meanwhile, goes into another one. The GL
// context must be current when it is read or dies.
class KOVGLPendingPicture {
public:
    KOVGLPendingPicture(std::shared_ptr<KOVGLRenderTarget> target, bool premultiplied);
    ~KOVGLPendingPicture();
    KOVGLPendingPicture(const KOVGLPendingPicture&) = delete;
    KOVGLPendingPicture& operator=(const KOVGLPendingPicture&) = delete;

    // Whether the colours are premultiplied by their alpha (a transparent background).
    bool IsPremultiplied() const { return _premultiplied; }
    // Waits for the device to finish the picture, then reads it: width * height RGBA pixels,
    // bottom line first.
    void Read(std::vector<unsigned char>& rgba) const;
    // The same into memory of width * height * 4 bytes the caller holds (a target image's own
    // pixels: no copy in between).
    void Read(unsigned char* rgba) const;
    // The lower-left width x height pixels into lines of rowPixels pixels each (a region of a
    // larger RGBA picture, whose first line rgba points into).
    void Read(unsigned char* rgba, int width, int height, int rowPixels) const;

private:
    void WaitUntilDrawn() const;

    std::shared_ptr<KOVGLRenderTarget> _target;
    GLsync _drawn;
    bool _premultiplied;
};
