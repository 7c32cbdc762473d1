#pragma once

#include "KOVGLHandle.h"

#include <cstddef>
#include <vector>

// An offscreen framebuffer: RGBA8 colour and 24-bit depth renderbuffers. With more than one
// sample the picture is drawn into multisampled renderbuffers and resolved into single-sampled
// colour before it is read. The sample pattern is fixed per pixel, so a region drawn into a
// small target with a camera moved by whole pixels gets the same samples as in a large one.
class KOVGLRenderTarget {
public:
    KOVGLRenderTarget(int width, int height, int samples);

    bool IsComplete() const { return _complete; }
    int GetWidth() const { return _width; }
    int GetHeight() const { return _height; }
    int GetSamples() const { return _samples; }
    void Bind() const;
    // width * height RGBA pixels, bottom line first (resolved when multisampled).
    void ReadPixels(std::vector<unsigned char>& rgba) const;

private:
    bool Attach(const KOVGLFramebuffer& framebuffer, const KOVGLRenderbuffer& color,
                const KOVGLRenderbuffer* depth, int samples) const;

    KOVGLFramebuffer _framebuffer;
    KOVGLRenderbuffer _color;
    KOVGLRenderbuffer _depth;
    // Single-sampled resolve target; empty handles when _samples is 1.
    KOVGLFramebuffer _resolveFramebuffer;
    KOVGLRenderbuffer _resolveColor;
    int _width;
    int _height;
    int _samples;
    bool _complete = false;
};
