#pragma once

#include <memory>

class KOVGLRenderer;

// The process's one OpenGL 3.3 core context, on EGL's surfaceless platform, made on first use
// and shared by every support (so the scene lives once in GL memory). Get() gives null when no
// GL device can be opened; callers then refuse to make supports.
class KOVGLContext {
public:
    static KOVGLContext* Get();
    // Why Get() gives null, for a user's message; empty when the context opened.
    static const char* GetFailureReason();

    ~KOVGLContext();
    KOVGLContext(const KOVGLContext&) = delete;
    KOVGLContext& operator=(const KOVGLContext&) = delete;

    // Makes the context current on the calling thread (cheap when it already is).
    bool MakeCurrent();
    // Makes the read context current: a second context sharing this one's objects, in which
    // pictures are read back while drawing queued in this one stays unsubmitted (neither flushes
    // as the other is made current). False when there is none (the driver cannot keep a context
    // from flushing as it is released) or it cannot be made current.
    bool MakeReadCurrent();
    KOVGLRenderer& Renderer() { return *_renderer; }

    int GetMaxRenderbufferSize() const { return _maxRenderbufferSize; }
    int GetMaxViewportWidth() const { return _maxViewport[0]; }
    int GetMaxViewportHeight() const { return _maxViewport[1]; }
    // Largest pbuffer of the display's configs; 0 x 0 when EGL offers none.
    void GetMaxPBufferSize(int& width, int& height) const;

private:
    KOVGLContext() = default;
    bool Open();

    void* _display = nullptr; // EGLDisplay, kept opaque so this header stays EGL-free
    void* _context = nullptr; // EGLContext
    void* _readContext = nullptr;
    int _maxRenderbufferSize = 0;
    int _maxViewport[2] = {0, 0};
    int _maxPBuffer[2] = {0, 0};
    std::unique_ptr<KOVGLRenderer> _renderer;
};
