/*
 * Opens an OpenGL 3.3 core context through EGL without a window or surface, and keeps it with its
 * renderer for the whole process. Get runs Open once: display, extension checks, main context,
 * optional read context, size limits, then the renderer, in that order, since later steps need the
 * handles or the current context of earlier ones. A step that fails leaves its reason in a shared
 * string, which GetFailureReason returns. MakeCurrent and MakeReadCurrent switch the calling
 * thread between the two contexts.
 */
#include "KOVGLContext.h"

#include "KOVGLErrors.h"
#include "KOVGLHeaders.h"
#include "KOVGLRenderer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {
// Why the context could not be opened; written once, under the opening's call_once.
std::string failureReason;

// Records the reason and returns false, so that a caller can fail and report in one statement.
bool Fail(const char* what) {
    failureReason = what;
    // eglGetError also resets the stored error, so it is read once and kept. A code of 0x3003 adds
    // " (EGL error 0x3003)" to the text; with no pending error the text stays as given.
    const EGLint error = eglGetError();
    if (error != EGL_SUCCESS) {
        char code[32];
        std::snprintf(code, sizeof code, " (EGL error 0x%04x)", static_cast<unsigned>(error));
        failureReason += code;
    }
    return false;
}

EGLDisplay OpenSurfacelessDisplay() {
    // Asking without a display gives the client extensions, which tell whether the surfaceless
    // platform exists before any display is opened.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!extensions || !std::strstr(extensions, "EGL_MESA_platform_surfaceless")) {
        Fail("EGL offers no surfaceless platform (EGL_MESA_platform_surfaceless)");
        return EGL_NO_DISPLAY;
    }
    // An extension function has to be fetched at run time, as the EGL library need not export it
    // for linking.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        Fail("EGL has no eglGetPlatformDisplayEXT");
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        Fail("EGL gives no surfaceless display");
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        Fail("eglInitialize refused the surfaceless display");
        return EGL_NO_DISPLAY;
    }
    return display;
}

// Leaves size as it was when no config offers both pbuffers and desktop OpenGL; that does not make
// the opening fail.
void QueryMaxPBuffer(EGLDisplay display, int size[2]) {
    // clang-format off
    const EGLint attributes[] = {
        EGL_SURFACE_TYPE,    EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_NONE,
    };
    // clang-format on
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
        return;
    EGLint width = 0, height = 0;
    eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_WIDTH, &width);
    eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_HEIGHT, &height);
    size[0] = width;
    size[1] = height;
}
} // namespace

KOVGLContext* KOVGLContext::Get() {
    // Opened once; a failed attempt is remembered so that a machine without GL does not retry
    // on every support creation. The context lives as long as the process: closing it from a
    // static destructor would unload the driver under its own exit handlers, and under other
    // static objects that may still hold GL names.
    static KOVGLContext* instance = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        // Open can fail halfway, with a display or context already made. The unique_ptr then
        // destroys the object, and its destructor takes down whatever exists; after success,
        // release keeps the object alive for good.
        std::unique_ptr<KOVGLContext> context(new KOVGLContext());
        if (context->Open())
            instance = context.release();
    });
    return instance;
}

// Without flush control, EGL_NONE takes the place of the release behaviour key and ends the
// attribute list there, so the value after it is not read.
bool KOVGLContext::Open() {
    EGLDisplay display = OpenSurfacelessDisplay();
    if (display == EGL_NO_DISPLAY)
        return false;
    _display = display;
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (!extensions || !std::strstr(extensions, "EGL_KHR_surfaceless_context") ||
        !std::strstr(extensions, "EGL_KHR_no_config_context"))
        return Fail("the EGL display lacks EGL_KHR_surfaceless_context or EGL_KHR_no_config_context");
    // The bound API decides which kind of context eglCreateContext makes, so this must come before
    // the contexts are created.
    if (!eglBindAPI(EGL_OPENGL_API))
        return Fail("EGL refuses the desktop OpenGL API");
    // Neither context flushes as the other is made current: a tile drawn ahead stays unsubmitted
    // while the last one is read back.
    const bool flushControl = std::strstr(extensions, "EGL_KHR_context_flush_control") != nullptr;
    // clang-format off
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,       3,
        EGL_CONTEXT_MINOR_VERSION,       3,
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
        flushControl ? EGL_CONTEXT_RELEASE_BEHAVIOR_KHR : EGL_NONE, EGL_CONTEXT_RELEASE_BEHAVIOR_NONE_KHR,
        EGL_NONE,
    };
    // clang-format on
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT)
        return Fail("EGL cannot create an OpenGL 3.3 core profile context");
    _context = context;
    if (flushControl) {
        // Passing the main context as the share context lets both use the same buffers and
        // textures. A failure here is tolerated: _readContext stays unset, and the renderer is
        // told so below.
        EGLContext readContext = eglCreateContext(display, EGL_NO_CONFIG_KHR, context, attributes);
        if (readContext != EGL_NO_CONTEXT)
            _readContext = readContext;
    }
    if (!MakeCurrent())
        return Fail("the OpenGL context cannot be made current");
    // GL queries need a current context, so the limits are read after MakeCurrent, as is the
    // renderer's setup.
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &_maxRenderbufferSize);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, _maxViewport);
    QueryMaxPBuffer(display, _maxPBuffer);
    _renderer = std::make_unique<KOVGLRenderer>(_readContext != nullptr);
    KOVGLReportErrors("setting up the renderer");
    if (!_renderer->IsValid()) {
        failureReason = "the OpenGL driver refused the renderer's shaders (their logs went to stderr)";
        return false;
    }
    return true;
}

// Calls Get first so that the opening has been tried before the reason is read. The text is empty
// when the opening succeeded.
const char* KOVGLContext::GetFailureReason() {
    Get();
    return failureReason.c_str();
}

KOVGLContext::~KOVGLContext() {
    if (_context) {
        // GL objects of the renderer must go while their context is current.
        MakeCurrent();
        _renderer.reset();
        // A context that is still current is not destroyed until it is released, so it is unbound
        // before the destroy calls.
        eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (_readContext)
            eglDestroyContext(_display, _readContext);
        eglDestroyContext(_display, _context);
    }
    // Checked apart from the context, because Open may have stored the display and then failed
    // before creating a context.
    if (_display)
        eglTerminate(_display);
}

bool KOVGLIsContextCurrent() {
    return eglGetCurrentContext() != EGL_NO_CONTEXT;
}

bool KOVGLContext::MakeCurrent() {
    // Skips the switch when the context is already current on this thread, so callers can ask for
    // it before any GL work.
    if (eglGetCurrentContext() == _context)
        return true;
    return eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context) == EGL_TRUE;
}

// Returns false when there is no read context, leaving the current context unchanged; the caller
// has to check the result before relying on the switch.
bool KOVGLContext::MakeReadCurrent() {
    if (!_readContext)
        return false;
    if (eglGetCurrentContext() == _readContext)
        return true;
    return eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _readContext) == EGL_TRUE;
}

void KOVGLContext::GetMaxPBufferSize(int& width, int& height) const {
    width = _maxPBuffer[0];
    height = _maxPBuffer[1];
}
