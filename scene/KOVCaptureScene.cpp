#include "KOVCaptureScene.h"

#include "KOVDemoPart.h"
#include "KOVFeatureEdges.h"
#include "KOVJobProgress.h"
#include "KOVModelLoader.h"
#include "KOVScene.h"
#include "KOVViewFraming.h"

KOVScene* KOVLoadCaptureScene(const KOVCaptureOptions& iOptions, std::string& oError,
                              KOVJobProgress* iProgress) {
    if (!iOptions.model.empty()) {
        if (iProgress)
            iProgress->BeginPhase("reading");
        KOVScene* scene = KOVLoadModel(iOptions.model, oError, [iProgress](double f) {
            if (iProgress)
                iProgress->Advance(f);
        });
        if (scene) {
            if (iProgress)
                iProgress->EndPhase();
            KOVAddFeatureEdges(*scene, iOptions.edgeAngle);
        }
        return scene;
    }
    if (iOptions.demoMeshTriangles > 0)
        return KOVCreateDemoTerrain(iOptions.demoMeshTriangles);
    return KOVCreateDemoPart();
}

KOVScene* KOVCaptureDrawingOf(const KOVCaptureOptions& iOptions, KOVScene& iModel) {
    if (iOptions.model.empty() && iOptions.demoMeshTriangles == 0)
        return KOVCreateDemoDrawing();
    const char up = iOptions.up ? iOptions.up : KOVDefaultUpAxis(iOptions.model);
    if (up != 'z')
        return KOVSceneTurnedToZUp(iModel, up);
    iModel.AddRef();
    return &iModel;
}

KOVScene* KOVCaptureDrawingFor(const KOVCaptureOptions& iOptions, KOVScene& iModel) {
    using L = KOVCaptureOptions::Layout;
    if (iOptions.layout != L::TwoByTwo && iOptions.layout != L::Mixed)
        return nullptr;
    return KOVCaptureDrawingOf(iOptions, iModel);
}
