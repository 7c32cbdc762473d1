#include "KOVGLPendingPicture.h"

#include "KOVGLRenderTarget.h"

#include <utility>

namespace {
// Waits in slices, so that a device busy for longer than one slice is waited for still.
constexpr GLuint64 WaitSliceNanoseconds = 1000000000ull;
} // namespace

KOVGLPendingPicture::KOVGLPendingPicture(std::shared_ptr<KOVGLRenderTarget> target, bool premultiplied)
    : _target(std::move(target)), _drawn(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)),
      _premultiplied(premultiplied) {
    // Hands the queued work over to the device now, not at the next wait.
    glFlush();
}

KOVGLPendingPicture::~KOVGLPendingPicture() {
    if (_drawn)
        glDeleteSync(_drawn);
}

// Without a fence, or when the wait failed, the read-back waits for the device itself.
void KOVGLPendingPicture::WaitUntilDrawn() const {
    if (!_drawn)
        return;
    GLenum state = GL_TIMEOUT_EXPIRED;
    while (state == GL_TIMEOUT_EXPIRED)
        state = glClientWaitSync(_drawn, GL_SYNC_FLUSH_COMMANDS_BIT, WaitSliceNanoseconds);
}

void KOVGLPendingPicture::Read(std::vector<unsigned char>& rgba) const {
    WaitUntilDrawn();
    _target->ReadPixels(rgba);
}

void KOVGLPendingPicture::Read(unsigned char* rgba) const {
    WaitUntilDrawn();
    _target->ReadPixels(rgba);
}

void KOVGLPendingPicture::Read(unsigned char* rgba, int width, int height, int rowPixels) const {
    WaitUntilDrawn();
    _target->ReadPixels(rgba, width, height, rowPixels);
}
