#include "KOVGLRenderTarget.h"

KOVGLRenderTarget::KOVGLRenderTarget(int width, int height)
    : _framebuffer(KOVGLMakeFramebuffer()), _color(KOVGLMakeRenderbuffer()), _depth(KOVGLMakeRenderbuffer()),
      _width(width), _height(height) {
    glBindRenderbuffer(GL_RENDERBUFFER, _color.Get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, _depth.Get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer.Get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color.Get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth.Get());
    _complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void KOVGLRenderTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer.Get());
}

void KOVGLRenderTarget::ReadPixels(std::vector<unsigned char>& rgba) const {
    rgba.resize(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _framebuffer.Get());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}
