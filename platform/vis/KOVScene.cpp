/*
 * Gives each scene a process-wide number, reports that number when the scene is destroyed, and
 * computes the box around all its geometry. The counter and the observer are shared by all scenes
 * and atomic, so scenes may be made and destroyed on several threads.
 */
#include "KOVScene.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<uint64_t> nextSceneId{1};
std::atomic<KOVScene::DestroyObserver> destroyObserver{nullptr};

struct BoundsAccumulator {
    KOVMathPointf min{0.f, 0.f, 0.f};
    KOVMathPointf max{0.f, 0.f, 0.f};
    bool any = false;

    void Add(float x, float y, float z) {
        // The first point sets both corners. Starting from the zero corners would pull the origin
        // into a box that spans, say, 5 to 7.
        if (!any) {
            min = max = KOVMathPointf(x, y, z);
            any = true;
            return;
        }
        min = KOVMathPointf(std::min(min.x, x), std::min(min.y, y), std::min(min.z, z));
        max = KOVMathPointf(std::max(max.x, x), std::max(max.y, y), std::max(max.z, z));
    }
    void Add(const KOVMathPointf& p) { Add(p.x, p.y, p.z); }
};
} // namespace

KOVScene::KOVScene() : _id(nextSceneId.fetch_add(1, std::memory_order_relaxed)) {}

KOVScene::~KOVScene() {
    if (DestroyObserver observer = destroyObserver.load())
        observer(_id);
}

void KOVScene::SetDestroyObserver(DestroyObserver observer) {
    destroyObserver.store(observer);
}

bool KOVScene::GetBounds(KOVMathPointf& min, KOVMathPointf& max) const {
    BoundsAccumulator bounds;
    // An incomplete triple at the end is ignored: 7 floats count as two positions.
    for (const KOVSceneMesh& mesh : meshes)
        for (size_t i = 0; i + 2 < mesh.positions.size(); i += 3)
            bounds.Add(mesh.positions[i], mesh.positions[i + 1], mesh.positions[i + 2]);
    for (const KOVScenePolyline& line : polylines)
        for (const KOVMathPointf& p : line.points)
            bounds.Add(p);
    for (const KOVScenePoint& point : points)
        bounds.Add(point.position);
    for (const KOVSceneLabel& label : labels)
        bounds.Add(label.anchor);
    // Without any point both corners are zero and the result is false.
    min = bounds.min;
    max = bounds.max;
    return bounds.any;
}
