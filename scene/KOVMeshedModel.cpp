/*
 * Keeps a model's current scene and replaces it when a resolution calls for another mesh. SceneFor
 * returns the scene with a reference added, which the caller must release. KOVMeshViewpointsFor
 * gets a scene this way and moves over just the viewpoints that were showing the old one.
 */
#include "KOVMeshedModel.h"

namespace {

class FixedScene : public KOVMeshedModel {
public:
    explicit FixedScene(KOVScene* scene) {
        scene->AddRef();
        SetScene(scene);
    }

    bool NeedsFinerMesh(const KOVMeshResolution&) const override { return false; }

protected:
    KOVScene* Remesh(const KOVMeshResolution&, std::string&) override { return nullptr; }
};

} // namespace

KOVScene* KOVMeshedModel::SceneFor(const KOVMeshResolution& resolution, std::string& note) {
    note.clear();
    // When Remesh returns null, the current scene stays and is handed out again; an empty
    // resolution does not ask for a remesh at all.
    if (!resolution.IsEmpty())
        if (KOVScene* remeshed = Remesh(resolution, note))
            SetScene(remeshed);
    KOVScene* scene = Scene();
    if (scene)
        scene->AddRef();
    return scene;
}

KOVMeshedModel* KOVMeshedModel::OfFixedScene(KOVScene* scene) {
    return scene ? new FixedScene(scene) : nullptr;
}

KOVScene* KOVMeshViewpointsFor(KOVMeshedModel& model, const KOVScene* shown,
                               const std::vector<KOVRef<KOVViewpoint>>& viewpoints, double magnification,
                               std::string& note) {
    KOVScene* meshed = model.SceneFor(KOVMeshResolutionOf(viewpoints, magnification), note);
    if (meshed != shown)
        for (const KOVRef<KOVViewpoint>& viewpoint : viewpoints)
            if (viewpoint->GetScene() == shown)
                viewpoint->SetScene(meshed);
    return meshed;
}
