#pragma once

#include "KOVGLHandle.h"

// An offscreen framebuffer: RGBA8 colour and 24-bit depth. With more than one sample the
// picture is drawn into a multisampled colour texture and resolved into single-sampled colour
// before it is read. The sample pattern is fixed per pixel, so a region drawn into a small
// target with a camera moved by whole pixels gets the same samples as in a large one.
class KOVGLRenderTarget {
public:
    KOVGLRenderTarget(int width, int height, int samples);

    bool IsComplete() const { return _complete; }
    int GetWidth() const { return _width; }
    int GetHeight() const { return _height; }
    int GetSamples() const { return _samples; }
    void Bind() const;
    // Queues the resolve of what was drawn; nothing to do with one sample.
    void Resolve() const;
    // The lower-left width x height RGBA pixels of the picture (resolved), bottom line first, into
    // lines of rowPixels pixels each, in whichever context of the share group is current (the
    // picture is a texture: no framebuffer needed).
    void ReadPicture(unsigned char* rgba, int width, int height, int rowPixels) const;
    // The lower-left width x height RGBA pixels, bottom line first, once resolved, into lines
    // of rowPixels pixels each, through this context's framebuffer.
    void ReadPixels(unsigned char* rgba, int width, int height, int rowPixels) const;

private:
    bool AttachSingleSampled();
    bool AttachMultisampled();

    KOVGLFramebuffer _framebuffer;
    KOVGLRenderbuffer _depth;
    // Single-sampled colour: what is drawn into, or what the samples resolve into.
    KOVGLFramebuffer _resolveFramebuffer;
    KOVGLTexture _color;
    KOVGLTexture _multisampleColor; // empty when _samples is 1
    int _width;
    int _height;
    int _samples;
    bool _complete = false;
};
