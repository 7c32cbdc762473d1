/*
 * Turns capture options into a viewer with viewpoints in three steps: Load reads the model, Build
 * makes the viewer and lays the scene out in it, and MeshFor refines the mesh once the viewpoints
 * exist. Build can run again after one Load for another layout, replacing the viewer but keeping
 * the model.
 */
#include "KOVSceneViewer.h"

#include "KOVCaptureLayout.h"
#include "KOVCaptureScene.h"
#include "KOVJobProgress.h"
#include "KOVMeshResolution.h"
#include "KOVSupport.h"
#include "KOVVisBackend.h"

#include <chrono>

bool KOVSceneViewer::Load(const KOVCaptureOptions& options, std::string& error, KOVJobProgress* progress) {
    const auto start = std::chrono::steady_clock::now();
    _source.Reset(KOVLoadCaptureModel(options, error, _note, progress));
    if (!_source)
        return false;
    _readSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The scene stays shared with `_source`, so `_model` needs a reference of its own; the factory
    // results given to Reset elsewhere get none.
    _model.Reset(_source->Scene());
    _model->AddRef();
    _drawing.Reset(KOVCaptureDrawingFor(options, *_model));
    return true;
}

bool KOVSceneViewer::Build(const KOVCaptureOptions& options, std::string& error) {
    // Cleared first, so that a failed Build leaves no viewpoints of the former viewer, and MeshFor
    // then returns early.
    _viewpoints.clear();
    _viewer.Reset(KOVViewer::Create(options.windowWidth, options.windowHeight));
    if (!_viewer) {
        // The backend says what refused: the driver (no EGL, no context, a shader) or the size.
        const std::string refusal = KOVGetVisBackendFailure();
        if (!refusal.empty())
            error = "no OpenGL: " + refusal + " (is Mesa's EGL installed, or a GPU driver?)";
        else
            error = "OpenGL cannot make a " + std::to_string(options.windowWidth) + "x" +
                    std::to_string(options.windowHeight) +
                    " drawing area: larger than the device's largest; ask for a smaller --window";
        return false;
    }
    _viewer->MakeCurrent();
    if (KOVSupport* window = _viewer->GetSupport())
        window->SetNbMultisamples(options.samples);
    // A batch reads the model once for pictures of other layouts: the drawing when one asks for it.
    if (!_drawing && _model)
        _drawing.Reset(KOVCaptureDrawingFor(options, *_model));
    _viewpoints = KOVAddLayoutViewpoints(*_viewer, options, _model.get(), _drawing.get());
    return true;
}

void KOVSceneViewer::MeshFor(double magnification, std::string& note, KOVJobProgress* progress) {
    note.clear();
    if (!_source || _viewpoints.empty() ||
        !_source->NeedsFinerMesh(KOVMeshResolutionOf(_viewpoints, magnification)))
        return;
    if (progress)
        progress->BeginPhase("meshing");
    // The old model is an argument of the call that makes its successor: Reset lets go of it only
    // after that call has returned.
    _model.Reset(KOVMeshViewpointsFor(*_source, _model.get(), _viewpoints, magnification, note));
    if (progress)
        progress->EndPhase();
}
