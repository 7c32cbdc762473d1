/*
 * Keeps one upload per scene id. Ids of destroyed scenes wait in a mutex-guarded list outside the
 * class until the next Get, which erases their uploads before it looks up its own.
 */
#include "KOVGLSceneCache.h"

#include <mutex>
#include <vector>

namespace {
std::mutex destroyedMutex;
std::vector<uint64_t>& DestroyedIds() {
    static std::vector<uint64_t> ids;
    return ids;
}

void OnSceneDestroyed(uint64_t id) {
    std::lock_guard<std::mutex> lock(destroyedMutex);
    DestroyedIds().push_back(id);
}
} // namespace

KOVGLSceneCache::KOVGLSceneCache() {
    KOVScene::SetDestroyObserver(&OnSceneDestroyed);
}

KOVGLSceneCache::~KOVGLSceneCache() {
    KOVScene::SetDestroyObserver(nullptr);
}

void KOVGLSceneCache::DropDestroyed() {
    std::vector<uint64_t> ids;
    {
        std::lock_guard<std::mutex> lock(destroyedMutex);
        // Swapping empties the shared list under the lock, so the uploads are freed after it is
        // released.
        ids.swap(DestroyedIds());
    }
    for (uint64_t id : ids)
        _uploads.erase(id);
}

const KOVGLSceneUpload& KOVGLSceneCache::Get(const KOVScene& scene) {
    DropDestroyed();
    std::unique_ptr<KOVGLSceneUpload>& upload = _uploads[scene.GetId()];
    if (!upload)
        upload = std::make_unique<KOVGLSceneUpload>(scene);
    return *upload;
}
