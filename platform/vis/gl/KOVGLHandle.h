/*
 * Gives GL objects move-only owners, so that each name is deleted once, when its handle is reset,
 * overwritten or destroyed. One template holds the name and checks for a current context; a small
 * deleter per object kind picks the GL call, and the make functions generate a name and hand it
 * straight to a handle.
 */
#pragma once

#include "KOVAssert.h"
#include "KOVGLHeaders.h"

#include <utility>

// Whether a GL context is current on the calling thread.
bool KOVGLIsContextCurrent();

// Move-only owner of one GL object name. Deleter is a function object taking the name; a
// moved-from handle holds 0 and deletes nothing. The context must be current when a handle
// with a name dies: every handle lives inside objects the GL context itself outlives.
template <typename Deleter> class KOVGLHandle {
public:
    KOVGLHandle() = default;
    // Takes ownership of the name. Being explicit, it keeps a bare GLuint from turning into a
    // temporary owner that would delete the object at the end of the expression.
    explicit KOVGLHandle(GLuint name) : _name(name) {}
    ~KOVGLHandle() { Reset(); }
    KOVGLHandle(const KOVGLHandle&) = delete;
    KOVGLHandle& operator=(const KOVGLHandle&) = delete;
    KOVGLHandle(KOVGLHandle&& other) noexcept : _name(std::exchange(other._name, 0)) {}
    KOVGLHandle& operator=(KOVGLHandle&& other) noexcept {
        // Without this test a self-move would delete the handle's own object. Otherwise the old
        // object is deleted before the new name is taken over.
        if (this != &other) {
            Reset();
            _name = std::exchange(other._name, 0);
        }
        return *this;
    }

    GLuint Get() const { return _name; }
    explicit operator bool() const { return _name != 0; }
    void Reset() {
        // An empty handle passes without any context, so unused and moved-from handles may die
        // anywhere.
        KOV_ASSERT(!_name || KOVGLIsContextCurrent(),
                   "a GL name dies only while its context is current: otherwise the delete is lost, or "
                   "frees a name of whatever context is current");
        if (_name)
            Deleter()(_name);
        // Zeroing makes a repeated Reset harmless, such as the destructor's after an explicit
        // call.
        _name = 0;
    }

private:
    GLuint _name = 0;
};

struct KOVGLBufferDeleter {
    void operator()(GLuint name) const { glDeleteBuffers(1, &name); }
};
struct KOVGLVertexArrayDeleter {
    void operator()(GLuint name) const { glDeleteVertexArrays(1, &name); }
};
struct KOVGLFramebufferDeleter {
    void operator()(GLuint name) const { glDeleteFramebuffers(1, &name); }
};
struct KOVGLRenderbufferDeleter {
    void operator()(GLuint name) const { glDeleteRenderbuffers(1, &name); }
};
struct KOVGLTextureDeleter {
    void operator()(GLuint name) const { glDeleteTextures(1, &name); }
};
struct KOVGLProgramDeleter {
    void operator()(GLuint name) const { glDeleteProgram(name); }
};
// GL only marks a shader for deletion while it is attached to a program, so this handle may die
// before the program does.
struct KOVGLShaderDeleter {
    void operator()(GLuint name) const { glDeleteShader(name); }
};

using KOVGLBuffer = KOVGLHandle<KOVGLBufferDeleter>;
using KOVGLVertexArray = KOVGLHandle<KOVGLVertexArrayDeleter>;
using KOVGLFramebuffer = KOVGLHandle<KOVGLFramebufferDeleter>;
using KOVGLRenderbuffer = KOVGLHandle<KOVGLRenderbufferDeleter>;
using KOVGLTexture = KOVGLHandle<KOVGLTextureDeleter>;
using KOVGLProgram = KOVGLHandle<KOVGLProgramDeleter>;
using KOVGLShader = KOVGLHandle<KOVGLShaderDeleter>;

// The name starts at 0, so a call that generates nothing yields an empty handle. glGenBuffers
// merely reserves a name; the buffer object itself comes into being when the name is first bound.
inline KOVGLBuffer KOVGLMakeBuffer() {
    GLuint name = 0;
    glGenBuffers(1, &name);
    return KOVGLBuffer(name);
}
inline KOVGLVertexArray KOVGLMakeVertexArray() {
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    return KOVGLVertexArray(name);
}
inline KOVGLFramebuffer KOVGLMakeFramebuffer() {
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    return KOVGLFramebuffer(name);
}
inline KOVGLRenderbuffer KOVGLMakeRenderbuffer() {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    return KOVGLRenderbuffer(name);
}
inline KOVGLTexture KOVGLMakeTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    return KOVGLTexture(name);
}
