/*
 * Turns the capture options into something to draw. KOVLoadCaptureModel picks the source: a named
 * file goes to the CAD or the mesh loader, and without one the triangle count decides between the
 * demo part and the terrain. KOVLoadCaptureScene wraps that call, prints the note to stderr and
 * hands out just the model's scene. The two drawing functions then derive the 2D cell's scene from
 * the same options and that scene.
 */
#include "KOVCaptureScene.h"

#include "KOVCadModel.h"
#include "KOVCadReader.h"
#include "KOVDemoPart.h"
#include "KOVFeatureEdges.h"
#include "KOVJobProgress.h"
#include "KOVModelLoader.h"
#include "KOVScene.h"
#include "KOVViewFraming.h"

#include <cstdio>

namespace {

KOVMeshedModel* LoadCadModel(const KOVCaptureOptions& options, std::string& error, std::string& note,
                             KOVJobProgress* progress) {
    KOVCadModel* model = KOVReadCadModel(options.model, error, note, [progress](double f) {
        if (progress)
            progress->Advance(f);
    });
    if (!model)
        return nullptr;
    if (!note.empty())
        note = "'" + options.model + "': " + note;
    // Only an explicit choice other than B-rep changes the edges; otherwise they stay as the
    // reader left them. An angle of 0 turns them off.
    if (options.edgesGiven && !options.brepEdges)
        model->SetEdges(options.edgeAngle > 0.f ? KOVCadEdges::FeatureAngle : KOVCadEdges::Off,
                        options.edgeAngle,
                        [](KOVScene& scene, float angle) { KOVAddFeatureEdges(scene, angle); });
    return model;
}

KOVMeshedModel* LoadMeshModel(const KOVCaptureOptions& options, std::string& error, std::string& note,
                              KOVJobProgress* progress) {
    KOVRef<KOVScene> scene(KOVLoadModel(options.model, error, [progress](double f) {
        if (progress)
            progress->Advance(f);
    }));
    if (!scene)
        return nullptr;
    float angle = options.edgeAngle;
    if (options.brepEdges) {
        note = "--edges brep: '" + options.model +
               "' is a mesh, with no B-rep edges; its feature edges at 30 "
               "degrees are drawn instead";
        angle = 30.f;
    }
    // The edges go in before the scene is wrapped as a fixed one. An angle of 0 adds none.
    KOVAddFeatureEdges(*scene, angle);
    return KOVMeshedModel::OfFixedScene(scene.get());
}

} // namespace

KOVMeshedModel* KOVLoadCaptureModel(const KOVCaptureOptions& iOptions, std::string& oError,
                                    std::string& oNote, KOVJobProgress* iProgress) {
    oNote.clear();
    if (!iOptions.model.empty()) {
        if (iProgress)
            iProgress->BeginPhase("reading");
        KOVMeshedModel* model = KOVIsCadFile(iOptions.model)
                                    ? LoadCadModel(iOptions, oError, oNote, iProgress)
                                    : LoadMeshModel(iOptions, oError, oNote, iProgress);
        if (model && iProgress)
            iProgress->EndPhase();
        return model;
    }
    if (iOptions.demoMeshTriangles == 0)
        return KOVCreateDemoPartModel();
    KOVRef<KOVScene> scene(KOVCreateDemoTerrain(iOptions.demoMeshTriangles));
    return KOVMeshedModel::OfFixedScene(scene.get());
}

KOVScene* KOVLoadCaptureScene(const KOVCaptureOptions& iOptions, std::string& oError,
                              KOVJobProgress* iProgress) {
    std::string note;
    KOVRef<KOVMeshedModel> model(KOVLoadCaptureModel(iOptions, oError, note, iProgress));
    if (!note.empty())
        std::fprintf(stderr, "%s\n", note.c_str());
    if (!model)
        return nullptr;
    KOVScene* scene = model->Scene();
    // The local model reference ends with this function, so the caller needs its own reference to
    // keep the scene alive.
    scene->AddRef();
    return scene;
}

KOVScene* KOVCaptureDrawingOf(const KOVCaptureOptions& iOptions, KOVScene& iModel) {
    if (iOptions.model.empty() && iOptions.demoMeshTriangles == 0)
        return KOVCreateDemoDrawing();
    // An up axis of 0 in the options stands for the default of the model's file.
    const char up = iOptions.up ? iOptions.up : KOVDefaultUpAxis(iOptions.model);
    if (up != 'z')
        return KOVSceneTurnedToZUp(iModel, up);
    // Already z up: the same scene goes back, with a reference added so that the caller can
    // release it like a newly made one.
    iModel.AddRef();
    return &iModel;
}

KOVScene* KOVCaptureDrawingFor(const KOVCaptureOptions& iOptions, KOVScene& iModel) {
    using L = KOVCaptureOptions::Layout;
    if (iOptions.layout != L::TwoByTwo && iOptions.layout != L::Mixed)
        return nullptr;
    return KOVCaptureDrawingOf(iOptions, iModel);
}
