#pragma once

#include "KOVGLHandle.h"

#include <cstddef>
#include <vector>

// An offscreen framebuffer: RGBA8 colour and 24-bit depth renderbuffers (single-sampled, so
// pictures are deterministic).
class KOVGLRenderTarget {
public:
    KOVGLRenderTarget(int width, int height);

    bool IsComplete() const { return _complete; }
    int GetWidth() const { return _width; }
    int GetHeight() const { return _height; }
    void Bind() const;
    // width * height RGBA pixels, bottom line first.
    void ReadPixels(std::vector<unsigned char>& rgba) const;

private:
    KOVGLFramebuffer _framebuffer;
    KOVGLRenderbuffer _color;
    KOVGLRenderbuffer _depth;
    int _width;
    int _height;
    bool _complete = false;
};
