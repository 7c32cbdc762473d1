#pragma once

#include "KOVGLHandle.h"

// Averages the samples of a multisampled colour texture into the draw framebuffer, pixel by
// pixel. Drawn rather than blitted: the software driver resolves a blit on the calling thread
// at once, but queues a drawing for its own threads, so the caller can prepare the next
// picture meanwhile.
class KOVGLSampleResolve {
public:
    KOVGLSampleResolve();

    bool IsValid() const { return static_cast<bool>(_program); }
    // Covers the whole width x height draw framebuffer now bound.
    void Draw(GLuint multisampleTexture, int samples, int width, int height) const;

private:
    KOVGLProgram _program;
    KOVGLVertexArray _emptyVertexArray;
};
