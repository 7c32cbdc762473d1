#include "KOVVisBackend.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

#ifdef KOV_STATIC_VIS_BACKEND
// A static build links the OpenGL backend in with the platform instead of loading it.
extern "C" KOVVisBackend* KOVVisBackendEntry();
#endif

namespace {

// The soname of the default backend; the build gives it as a definition so that the name and
// the library's SOVERSION cannot drift apart.
#ifndef KOV_DEFAULT_VIS_BACKEND_LIBRARY
#define KOV_DEFAULT_VIS_BACKEND_LIBRARY "libKOVVisGLPlatform.so"
#endif

std::atomic<KOVVisBackend*> chosenBackend{nullptr};
std::once_flag defaultLoaded;
KOVVisBackend* defaultBackend = nullptr;
std::string loadFailure;

#ifdef KOV_STATIC_VIS_BACKEND
void LoadDefaultBackend() {
    defaultBackend = KOVVisBackendEntry();
}
#else
std::string FolderOfThisLibrary() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&KOVGetVisBackend), &info) || !info.dli_fname)
        return std::string();
    const std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The library is looked for beside this one first (the build tree and an installed tree keep
// them together), then by the loader's own search (an executable that links it, LD_LIBRARY_PATH).
void* OpenDefaultLibrary() {
    const std::string beside = FolderOfThisLibrary() + KOV_DEFAULT_VIS_BACKEND_LIBRARY;
    if (void* handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_GLOBAL))
        return handle;
    if (void* handle = dlopen(KOV_DEFAULT_VIS_BACKEND_LIBRARY, RTLD_NOW | RTLD_GLOBAL))
        return handle;
    const char* error = dlerror();
    loadFailure = std::string("cannot load the rendering backend ") + KOV_DEFAULT_VIS_BACKEND_LIBRARY +
                  (error ? std::string(": ") + error : std::string());
    return nullptr;
}

void LoadDefaultBackend() {
    // The library stays loaded for the process's lifetime: supports made by it may be released
    // by a host's static destructors.
    void* handle = OpenDefaultLibrary();
    if (!handle)
        return;
    auto entry = reinterpret_cast<KOVVisBackendEntryFunction>(dlsym(handle, KOV_VIS_BACKEND_ENTRY));
    if (!entry) {
        loadFailure = std::string(KOV_DEFAULT_VIS_BACKEND_LIBRARY) + " has no " + KOV_VIS_BACKEND_ENTRY;
        return;
    }
    defaultBackend = entry();
}
#endif

} // namespace

void KOVSetVisBackend(KOVVisBackend* backend) {
    chosenBackend.store(backend);
}

KOVVisBackend* KOVGetVisBackend() {
    if (KOVVisBackend* backend = chosenBackend.load())
        return backend;
    std::call_once(defaultLoaded, LoadDefaultBackend);
    return defaultBackend;
}

const char* KOVGetVisBackendFailure() {
    KOVVisBackend* backend = KOVGetVisBackend();
    return backend ? backend->GetFailureReason() : loadFailure.c_str();
}
