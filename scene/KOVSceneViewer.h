#pragma once

#include "KOVCaptureOptions.h"
#include "KOVRef.h"
#include "KOVScene.h"
#include "KOVViewer.h"
#include "KOVViewpoint.h"

#include <string>
#include <vector>

class KOVJobProgress;

// The scene a job captures, in a viewer: the options' model (or the demo part) with its 2D
// drawing, shown in a drawing area of the options' window with the layout's viewpoints, each
// framed from its preset view (or the options' camera), multisampled as asked. What kovcapture
// captures from the command line and a host captures from a model.
class KOVSceneViewer {
public:
    // Reads options.model (empty: the demo part or terrain) and makes its drawing; the reading
    // is the "reading" phase of `progress` when given. False with a reason in `error`.
    bool Load(const KOVCaptureOptions& options, std::string& error, KOVJobProgress* progress = nullptr);
    // A new viewer of the options' window on the scene read, with the layout's viewpoints.
    // False with the reason the backend gives (no OpenGL, or a window larger than it draws).
    bool Build(const KOVCaptureOptions& options, std::string& error);

    KOVScene* Model() const { return _model.get(); }
    KOVViewer* Viewer() const { return _viewer.get(); }
    const std::vector<KOVRef<KOVViewpoint>>& Viewpoints() const { return _viewpoints; }
    double ReadSeconds() const { return _readSeconds; }

private:
    KOVRef<KOVScene> _model;
    KOVRef<KOVScene> _drawing;
    KOVRef<KOVViewer> _viewer;
    std::vector<KOVRef<KOVViewpoint>> _viewpoints;
    double _readSeconds = 0.0;
};
