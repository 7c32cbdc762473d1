#pragma once

#include "KOVGLSceneUpload.h"

#include <cstdint>
#include <map>
#include <memory>

// Uploads of the scenes drawn in the context, keyed by scene id: the first draw of a scene
// uploads it, every later draw by any support or tile reuses it. Uploads of destroyed scenes
// are dropped at the next lookup (a scene can die on any thread, GL objects only go where the
// context is current).
class KOVGLSceneCache {
public:
    KOVGLSceneCache();
    ~KOVGLSceneCache();
    KOVGLSceneCache(const KOVGLSceneCache&) = delete;
    KOVGLSceneCache& operator=(const KOVGLSceneCache&) = delete;

    const KOVGLSceneUpload& Get(const KOVScene& scene);

private:
    void DropDestroyed();

    std::map<uint64_t, std::unique_ptr<KOVGLSceneUpload>> _uploads;
};
