#include "KOVGLRenderTarget.h"

namespace {
void Storage(const KOVGLRenderbuffer& buffer, GLenum format, int samples, int width, int height) {
    glBindRenderbuffer(GL_RENDERBUFFER, buffer.Get());
    if (samples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
}

bool IsBoundFramebufferComplete() {
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}
} // namespace

KOVGLRenderTarget::KOVGLRenderTarget(int width, int height, int samples)
    : _framebuffer(KOVGLMakeFramebuffer()), _depth(KOVGLMakeRenderbuffer()), _color(KOVGLMakeRenderbuffer()),
      _width(width), _height(height), _samples(samples > 1 ? samples : 1) {
    _complete = _samples > 1 ? AttachMultisampled() : AttachSingleSampled();
}

bool KOVGLRenderTarget::AttachSingleSampled() {
    Storage(_color, GL_RGBA8, 1, _width, _height);
    Storage(_depth, GL_DEPTH_COMPONENT24, 1, _width, _height);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer.Get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color.Get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth.Get());
    return IsBoundFramebufferComplete();
}

bool KOVGLRenderTarget::AttachMultisampled() {
    _multisampleColor = KOVGLMakeTexture();
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, _multisampleColor.Get());
    // Fixed locations: the same pattern in every pixel of every target of this count.
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, _samples, GL_RGBA8, _width, _height, GL_TRUE);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    Storage(_depth, GL_DEPTH_COMPONENT24, _samples, _width, _height);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer.Get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE,
                           _multisampleColor.Get(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth.Get());
    if (!IsBoundFramebufferComplete())
        return false;
    _resolveFramebuffer = KOVGLMakeFramebuffer();
    Storage(_color, GL_RGBA8, 1, _width, _height);
    glBindFramebuffer(GL_FRAMEBUFFER, _resolveFramebuffer.Get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color.Get());
    return IsBoundFramebufferComplete();
}

void KOVGLRenderTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer.Get());
}

void KOVGLRenderTarget::Resolve() const {
    if (_samples <= 1)
        return;
    // Each pixel's own samples only, every one the texture holds (a driver may keep more than
    // were asked for): nothing crosses from one pixel to the next, so tiles resolve to the
    // pixels of the same region of a larger picture. The software driver queues the blit for
    // its own threads, as a drawing.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _framebuffer.Get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolveFramebuffer.Get());
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void KOVGLRenderTarget::ReadPixels(std::vector<unsigned char>& rgba) const {
    rgba.resize(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4);
    ReadPixels(rgba.data());
}

void KOVGLRenderTarget::ReadPixels(unsigned char* rgba) const {
    ReadPixels(rgba, _width, _height, _width);
}

void KOVGLRenderTarget::ReadPixels(unsigned char* rgba, int width, int height, int rowPixels) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _samples > 1 ? _resolveFramebuffer.Get() : _framebuffer.Get());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowPixels == width ? 0 : rowPixels);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}
