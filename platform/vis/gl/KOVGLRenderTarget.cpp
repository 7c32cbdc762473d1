#include "KOVGLRenderTarget.h"

KOVGLRenderTarget::KOVGLRenderTarget(int width, int height, int samples)
    : _framebuffer(KOVGLMakeFramebuffer()), _color(KOVGLMakeRenderbuffer()), _depth(KOVGLMakeRenderbuffer()),
      _width(width), _height(height), _samples(samples > 1 ? samples : 1) {
    _complete = Attach(_framebuffer, _color, &_depth, _samples);
    if (_complete && _samples > 1) {
        _resolveFramebuffer = KOVGLMakeFramebuffer();
        _resolveColor = KOVGLMakeRenderbuffer();
        _complete = Attach(_resolveFramebuffer, _resolveColor, nullptr, 1);
    }
}

bool KOVGLRenderTarget::Attach(const KOVGLFramebuffer& framebuffer, const KOVGLRenderbuffer& color,
                               const KOVGLRenderbuffer* depth, int samples) const {
    auto storage = [&](const KOVGLRenderbuffer& buffer, GLenum format) {
        glBindRenderbuffer(GL_RENDERBUFFER, buffer.Get());
        if (samples > 1)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, _width, _height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, format, _width, _height);
    };
    storage(color, GL_RGBA8);
    if (depth)
        storage(*depth, GL_DEPTH_COMPONENT24);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.Get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color.Get());
    if (depth)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->Get());
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void KOVGLRenderTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer.Get());
}

void KOVGLRenderTarget::ReadPixels(std::vector<unsigned char>& rgba) const {
    rgba.resize(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4);
    GLuint source = _framebuffer.Get();
    if (_samples > 1) {
        // The resolve averages each pixel's own samples: nothing crosses from one pixel to the
        // next, so tiles resolve to the pixels of the same region of a larger picture.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _framebuffer.Get());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolveFramebuffer.Get());
        glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = _resolveFramebuffer.Get();
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}
