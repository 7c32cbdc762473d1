#pragma once

#include "KOVBaseUnknown.h"
#include "KOVMeshResolution.h"
#include "KOVRef.h"
#include "KOVScene.h"

#include <string>

// A model whose scene is meshed for the picture it is drawn into: a CAD part's faces and
// edges, the demo part's circles. A front end draws Scene() on screen, and before a capture
// asks for the scene of the capture's resolution once (never per tile), then shows that scene
// in every viewpoint, so that every tile draws the same triangles. A mesh file's model gives
// its one scene whatever is asked.
class KOVMeshedModel : public KOVBaseUnknown {
public:
    // The scene as meshed last (at first for a window of about a thousand pixels); the model
    // keeps its reference.
    KOVScene* Scene() const { return _scene.get(); }

    // The scene meshed so that no facet or edge segment strays more than half a pixel of
    // `resolution` from its curve: the one held when it is already fine enough, else a new
    // one, which Scene() gives from then on. `note` is set when the mesh could not be made as
    // fine (the triangle budget of the free memory), saying what was reached. The caller owns
    // the reference it gets.
    KOVScene* SceneFor(const KOVMeshResolution& resolution, std::string& note);

    // Whether SceneFor(resolution) would mesh anew: a front end shows a "meshing" phase then.
    virtual bool NeedsFinerMesh(const KOVMeshResolution& resolution) const = 0;

    // A model of a scene that stays as it is.
    static KOVMeshedModel* OfFixedScene(KOVScene* scene);

protected:
    ~KOVMeshedModel() override = default;
    // A scene for the resolution, or null to keep the one held.
    virtual KOVScene* Remesh(const KOVMeshResolution& resolution, std::string& note) = 0;
    void SetScene(KOVScene* scene) { _scene.Reset(scene); }

private:
    KOVRef<KOVScene> _scene;
};

// Meshes `model` for a picture of `magnification` output pixels per drawing-area pixel drawn
// from `viewpoints` (KOVMeshResolutionOf) and shows that scene in the viewpoints that showed
// `shown`. Returns the scene shown now (the caller owns the reference); `note` as SceneFor
// sets it.
KOVScene* KOVMeshViewpointsFor(KOVMeshedModel& model, const KOVScene* shown,
                               const std::vector<KOVRef<KOVViewpoint>>& viewpoints, double magnification,
                               std::string& note);
