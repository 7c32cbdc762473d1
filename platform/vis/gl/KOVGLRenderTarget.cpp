#include "KOVGLRenderTarget.h"

#include <algorithm>
#include <cstddef>
#include <limits>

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

void PictureStorage(const KOVGLTexture& texture, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, texture.Get());
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void PackRows(int width, int rowPixels) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowPixels == width ? 0 : rowPixels);
}
} // namespace

KOVGLRenderTarget::KOVGLRenderTarget(int width, int height, int samples)
    : _framebuffer(KOVGLMakeFramebuffer()), _depth(KOVGLMakeRenderbuffer()), _color(KOVGLMakeTexture()),
      _width(width), _height(height), _samples(samples > 1 ? samples : 1) {
    _complete = _samples > 1 ? AttachMultisampled() : AttachSingleSampled();
}

bool KOVGLRenderTarget::AttachSingleSampled() {
    PictureStorage(_color, _width, _height);
    Storage(_depth, GL_DEPTH_COMPONENT24, 1, _width, _height);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer.Get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color.Get(), 0);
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
    PictureStorage(_color, _width, _height);
    glBindFramebuffer(GL_FRAMEBUFFER, _resolveFramebuffer.Get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color.Get(), 0);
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

void KOVGLRenderTarget::ReadPixels(unsigned char* rgba, int width, int height, int rowPixels) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _samples > 1 ? _resolveFramebuffer.Get() : _framebuffer.Get());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    PackRows(width, rowPixels);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

void KOVGLRenderTarget::ReadPicture(unsigned char* rgba, int width, int height, int rowPixels) const {
    PackRows(width, rowPixels);
    // The bytes a read may span are counted in a GLsizei: the lines of a very wide picture go in
    // bands that each fit.
    const size_t rowBytes = static_cast<size_t>(rowPixels) * 4, lineBytes = static_cast<size_t>(width) * 4;
    const size_t maxSpan = static_cast<size_t>(std::numeric_limits<GLsizei>::max());
    const int band =
        static_cast<int>(std::min<size_t>(static_cast<size_t>(height), (maxSpan - lineBytes) / rowBytes + 1));
    for (int line = 0; line < height; line += band) {
        const int lines = std::min(band, height - line);
        const size_t span = rowBytes * static_cast<size_t>(lines - 1) + lineBytes;
        glGetTextureSubImage(_color.Get(), 0, 0, line, 0, width, lines, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                             static_cast<GLsizei>(span), rgba + rowBytes * static_cast<size_t>(line));
    }
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}
