#pragma once

#include "KOVCaptureOptions.h"
#include "KOVMeshedModel.h"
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
    // is the "reading" phase of `progress` when given. False with a reason in `error`; Note()
    // then or after tells what a partial read left out.
    bool Load(const KOVCaptureOptions& options, std::string& error, KOVJobProgress* progress = nullptr);
    // A new viewer of the options' window on the scene read, with the layout's viewpoints.
    // False with the reason the backend gives (no OpenGL, or a window larger than it draws).
    bool Build(const KOVCaptureOptions& options, std::string& error);

    // Meshes the model once for a picture of `magnification` output pixels per drawing-area
    // pixel, before anything is drawn, and shows that scene in every 3D viewpoint, so that each
    // tile draws the same triangles ("meshing" on `progress`). `note` says when the free memory
    // kept the mesh coarser than the picture asks.
    void MeshFor(double magnification, std::string& note, KOVJobProgress* progress = nullptr);

    KOVScene* Model() const { return _model.get(); }
    KOVMeshedModel* Source() const { return _source.get(); }
    const std::string& Note() const { return _note; }
    KOVViewer* Viewer() const { return _viewer.get(); }
    const std::vector<KOVRef<KOVViewpoint>>& Viewpoints() const { return _viewpoints; }
    double ReadSeconds() const { return _readSeconds; }

private:
    KOVRef<KOVMeshedModel> _source;
    KOVRef<KOVScene> _model;
    std::string _note;
    KOVRef<KOVScene> _drawing;
    KOVRef<KOVViewer> _viewer;
    std::vector<KOVRef<KOVViewpoint>> _viewpoints;
    double _readSeconds = 0.0;
};
