#pragma once

#include "KOVGLHeaders.h"

#include <memory>
#include <vector>

class KOVGLRenderTarget;

// The fence of a picture's drawing, set when the drawing is handed over to the device.
class KOVGLPictureFence {
public:
    KOVGLPictureFence() = default;
    ~KOVGLPictureFence();
    KOVGLPictureFence(const KOVGLPictureFence&) = delete;
    KOVGLPictureFence& operator=(const KOVGLPictureFence&) = delete;

    // Sets the fence behind what was queued and hands it over to the device; once only.
    void Submit();
    // Waits until the device is done with everything before the fence (submitted first when it
    // was not). Without a fence, or when the wait failed, the read-back waits for the device
    // itself.
    void Wait();

private:
    GLsync _sync = nullptr;
    bool _submitted = false;
};

// A picture handed over to the device and not yet read back. It keeps its framebuffer out of
// use until then, so that the next picture, drawn meanwhile, goes into another one. The GL
// context must be current when it is read or dies.
//
// With a read context, a single-sampled picture read back waits for its own drawing only. The
// software driver waits for everything submitted whenever a buffer that was drawn into is read
// (by glReadPixels, into a pixel buffer too) or sampled: a tile read after the next one was
// submitted waited for the next one too. So the next drawing stays unsubmitted in the drawing
// context until the picture before it was read, and the read goes through the read context,
// which has nothing queued to flush.
class KOVGLPendingPicture {
public:
    // submitted: resolved and fenced already, read back in this context. Otherwise (single-
    // sampled pictures) submitted when read, or when the next picture starts or the one before
    // it was read, and read in the read context.
    KOVGLPendingPicture(std::shared_ptr<KOVGLRenderTarget> target, std::shared_ptr<KOVGLPictureFence> fence,
                        bool submitted, bool premultiplied);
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
    // The read in the read context; false when it cannot be made current.
    bool ReadInReadContext(unsigned char* rgba, int width, int height, int rowPixels) const;

    std::shared_ptr<KOVGLRenderTarget> _target;
    std::shared_ptr<KOVGLPictureFence> _fence;
    bool _inReadContext;
    bool _premultiplied;
};
