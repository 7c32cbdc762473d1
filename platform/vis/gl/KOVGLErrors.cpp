#include "KOVGLErrors.h"

#include "KOVGLHeaders.h"

#include <cstdio>

namespace {
const char* ErrorName(GLenum error) {
    switch (error) {
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    default:
        return "an unknown GL error";
    }
}

// A context without errors pending answers GL_NO_ERROR at once; the bound only guards against
// a lost context, which may answer with an error for ever.
constexpr int MaxErrorsRead = 16;
} // namespace

bool KOVGLReportErrors(const char* doing) {
    bool clean = true;
    for (int i = 0; i < MaxErrorsRead; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        std::fprintf(stderr, "KOVVis OpenGL: %s (0x%04x) while %s\n", ErrorName(error),
                     static_cast<unsigned>(error), doing);
        clean = false;
    }
    return clean;
}
