#pragma once

#include "KOVPlatformExport.h"

class KOVSupport;

// What the visualization platform asks of the rendering backend: the window support a viewer
// draws into and the largest offscreen buffer the tiling should use. Offscreen supports are made
// by the window support itself (createSupport), so a backend is only asked twice.
//
// The default backend is OpenGL through EGL, in its own library (libKOVVisGLPlatform), loaded on
// first use from beside this one. A host with another renderer, or a test, sets its own with
// KOVSetVisBackend before it creates a viewer.
class KOV_PLATFORM_API KOVVisBackend {
public:
    virtual ~KOVVisBackend() = default;

    // A window support of width x height (caller owns one reference), or null when the size is
    // not positive or no device can be opened.
    virtual KOVSupport* CreateWindowSupport(int width, int height) = 0;
    // Largest offscreen buffer the device offers; 0 x 0 when it sets no limit.
    virtual void GetMaxPBufferSize(int& width, int& height) = 0;
    // Why the device could not be opened, or, once it drew, what it could not draw (labels
    // without a font), for a user's message; empty while nothing failed.
    virtual const char* GetFailureReason() const { return ""; }
};

// Replaces the backend (not owned: it must outlive every viewer and support made through it).
// Null goes back to the default one.
KOV_PLATFORM_API void KOVSetVisBackend(KOVVisBackend* backend);

// The backend in use: the one set, else the default one, loaded on the first call. Null when
// the default backend's library cannot be loaded (KOVGetVisBackendFailure says why).
KOV_PLATFORM_API KOVVisBackend* KOVGetVisBackend();

// Why there is no backend, why the backend could not open its device, or what it could not draw
// (the OpenGL backend: labels left out, or drawn in another font than KOV_FONT names, after a
// picture that had labels); empty when nothing failed.
KOV_PLATFORM_API const char* KOVGetVisBackendFailure();

// The backend that needs no device, always there whatever the default one: its supports fill
// each viewpoint's part of their target with a colour worked out from its camera instead of
// drawing the scene (null/KOVNullBackend.h), for logic that needs supports but not pictures.
// Picked with KOVSetVisBackend(KOVGetNullVisBackend()).
KOV_PLATFORM_API KOVVisBackend* KOVGetNullVisBackend();

// The entry point a backend library exports for the default loader.
#define KOV_VIS_BACKEND_ENTRY "KOVVisBackendEntry"
extern "C" {
typedef KOVVisBackend* (*KOVVisBackendEntryFunction)();
}
