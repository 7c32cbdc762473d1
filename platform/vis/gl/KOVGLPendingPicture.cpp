#include "KOVGLPendingPicture.h"

#include "KOVGLContext.h"
#include "KOVGLErrors.h"
#include "KOVGLRenderTarget.h"
#include "KOVGLRenderer.h"

#include <cstddef>
#include <utility>

namespace {
// Waits in slices, so that a device busy for longer than one slice is waited for still.
constexpr GLuint64 WaitSliceNanoseconds = 1000000000ull;
} // namespace

KOVGLPictureFence::~KOVGLPictureFence() {
    if (_sync)
        glDeleteSync(_sync);
}

void KOVGLPictureFence::Submit() {
    if (_submitted)
        return;
    _submitted = true;
    _sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Hands the queued work over to the device now, not at the next wait.
    glFlush();
}

void KOVGLPictureFence::Wait() {
    Submit();
    if (!_sync)
        return;
    GLenum state = GL_TIMEOUT_EXPIRED;
    while (state == GL_TIMEOUT_EXPIRED)
        state = glClientWaitSync(_sync, GL_SYNC_FLUSH_COMMANDS_BIT, WaitSliceNanoseconds);
}

KOVGLPendingPicture::KOVGLPendingPicture(std::shared_ptr<KOVGLRenderTarget> target,
                                         std::shared_ptr<KOVGLPictureFence> fence, bool submitted,
                                         bool premultiplied)
    : _target(std::move(target)), _fence(std::move(fence)), _inReadContext(!submitted),
      _premultiplied(premultiplied) {
    if (submitted)
        _fence->Submit();
}

void KOVGLPendingPicture::Read(std::vector<unsigned char>& rgba) const {
    rgba.resize(static_cast<size_t>(_target->GetWidth()) * static_cast<size_t>(_target->GetHeight()) * 4);
    Read(rgba.data());
}

void KOVGLPendingPicture::Read(unsigned char* rgba) const {
    Read(rgba, _target->GetWidth(), _target->GetHeight(), _target->GetWidth());
}

void KOVGLPendingPicture::Read(unsigned char* rgba, int width, int height, int rowPixels) const {
    // Its own drawing, should nothing have submitted it yet (no picture drawn ahead of it).
    _fence->Submit();
    if (_inReadContext && ReadInReadContext(rgba, width, height, rowPixels))
        return;
    _fence->Wait();
    _target->ReadPixels(rgba, width, height, rowPixels);
}

bool KOVGLPendingPicture::ReadInReadContext(unsigned char* rgba, int width, int height, int rowPixels) const {
    KOVGLContext* context = KOVGLContext::Get();
    if (!context->MakeReadCurrent()) {
        context->MakeCurrent();
        return false;
    }
    // Its drawing, in the drawing context, is done before the other context touches the target.
    _fence->Wait();
    _target->ReadPicture(rgba, width, height, rowPixels);
    KOVGLReportErrors("reading a picture back in the read context");
    context->MakeCurrent();
    // The picture drawn ahead meanwhile goes to the device now.
    context->Renderer().SubmitStarted();
    return true;
}
