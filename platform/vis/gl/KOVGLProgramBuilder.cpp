/*
 * Builds a GL program from shader sources: each stage is compiled by itself, then the stages are
 * attached and linked. Failures at either step are reported with the driver's log and give an
 * empty handle, so callers need to test only the result.
 */
#include "KOVGLProgramBuilder.h"

#include <cstdio>
#include <vector>

namespace {
std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating null in the length. With no log the length is 0, and the single
    // zero byte yields an empty string.
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    return std::string(text.data());
}

const char* StageName(GLenum stage) {
    switch (stage) {
    case GL_VERTEX_SHADER:
        return "vertex";
    case GL_GEOMETRY_SHADER:
        return "geometry";
    default:
        return "fragment";
    }
}

// A driver that refuses a shader must say so: without the log a broken driver looks like a
// machine without OpenGL. The log goes to the caller when it asks for it, to stderr otherwise.
void Report(const std::string& what, const std::string& infoLog, std::string* log) {
    // Text is appended to the caller's log, so reports of several stages add up in one string.
    const std::string text = what + (infoLog.empty() ? std::string("\n") : ":\n" + infoLog);
    if (log)
        *log += text;
    else
        std::fprintf(stderr, "KOVVis OpenGL: %s", text.c_str());
}

KOVGLShader Compile(GLenum stage, const char* source, std::string* log) {
    KOVGLShader shader(glCreateShader(stage));
    glShaderSource(shader.Get(), 1, &source, nullptr);
    glCompileShader(shader.Get());
    GLint ok = GL_FALSE;
    glGetShaderiv(shader.Get(), GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The log is read while the handle still holds the shader; the empty handle returned next
        // tells the caller of the failure.
        Report(std::string("the ") + StageName(stage) + " shader does not compile",
               InfoLog(shader.Get(), false), log);
        return KOVGLShader();
    }
    return shader;
}
} // namespace

KOVGLProgram KOVGLBuildProgram(const char* vertex, const char* geometry, const char* fragment,
                               std::string* log) {
    // All stages are compiled before any result is tested, so one call reports the errors of each
    // stage.
    KOVGLShader vs = Compile(GL_VERTEX_SHADER, vertex, log);
    KOVGLShader gs = geometry ? Compile(GL_GEOMETRY_SHADER, geometry, log) : KOVGLShader();
    KOVGLShader fs = Compile(GL_FRAGMENT_SHADER, fragment, log);
    // An empty geometry handle counts as a failure only when a geometry source was given.
    if (!vs || !fs || (geometry && !gs))
        return KOVGLProgram();
    KOVGLProgram program(glCreateProgram());
    glAttachShader(program.Get(), vs.Get());
    if (gs)
        glAttachShader(program.Get(), gs.Get());
    glAttachShader(program.Get(), fs.Get());
    glLinkProgram(program.Get());
    GLint ok = GL_FALSE;
    // Stages that compile alone can still fail to link, for instance when their interfaces do not
    // match, so the link has its own check.
    glGetProgramiv(program.Get(), GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        Report("the shader program does not link", InfoLog(program.Get(), true), log);
        return KOVGLProgram();
    }
    return program;
}
