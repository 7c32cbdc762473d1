#pragma once

#include "KOVVisBackend.h"

// The OpenGL backend: window supports drawn through the process's one EGL context.
class KOVGLBackend : public KOVVisBackend {
public:
    // The backend of this library; it lives as long as the process, like the GL context.
    static KOVGLBackend& Get();

    KOVSupport* CreateWindowSupport(int width, int height) override;
    void GetMaxPBufferSize(int& width, int& height) override;
    const char* GetFailureReason() const override;
};
