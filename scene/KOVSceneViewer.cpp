#include "KOVSceneViewer.h"

#include "KOVCaptureLayout.h"
#include "KOVCaptureScene.h"
#include "KOVSupport.h"
#include "KOVVisBackend.h"

#include <chrono>

bool KOVSceneViewer::Load(const KOVCaptureOptions& options, std::string& error, KOVJobProgress* progress) {
    const auto start = std::chrono::steady_clock::now();
    KOVRef<KOVScene> model(KOVLoadCaptureScene(options, error, progress));
    if (!model)
        return false;
    _readSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    _model = std::move(model);
    _drawing.Reset(KOVCaptureDrawingFor(options, *_model));
    return true;
}

bool KOVSceneViewer::Build(const KOVCaptureOptions& options, std::string& error) {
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
