/*
 * Presents the OpenGL implementation as one process-wide backend object, which the exported C
 * entry point returns. Its calls go on to the GL support and the shared GL context.
 */
#include "KOVGLBackend.h"

#include "KOVGLContext.h"
#include "KOVGLRenderer.h"
#include "KOVGLSupport.h"
#include "KOVPlatformExport.h"

KOVGLBackend& KOVGLBackend::Get() {
    static KOVGLBackend backend;
    return backend;
}

KOVSupport* KOVGLBackend::CreateWindowSupport(int width, int height) {
    return KOVGLSupport::CreateWindowSupport(width, height);
}

void KOVGLBackend::GetMaxPBufferSize(int& width, int& height) {
    // Both sizes stay zero when no context can be opened.
    width = 0;
    height = 0;
    if (KOVGLContext* context = KOVGLContext::Get())
        context->GetMaxPBufferSize(width, height);
}

const char* KOVGLBackend::GetFailureReason() const {
    KOVGLContext* context = KOVGLContext::Get();
    return context ? context->Renderer().GetFontProblem() : KOVGLContext::GetFailureReason();
}

extern "C" KOV_PLATFORM_API KOVVisBackend* KOVVisBackendEntry() {
    return &KOVGLBackend::Get();
}
