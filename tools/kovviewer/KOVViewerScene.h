#pragma once

#include "KOVCaptureOptions.h"
#include "KOVMeshedModel.h"
#include "KOVRef.h"
#include "KOVScene.h"
#include "KOVViewer.h"
#include "KOVViewpoint.h"

#include <string>
#include <vector>

class KOVPixelImage;

// The host viewer the desktop window shows, built as kovcapture builds it: the same model or
// demo part, layout, view and projection, so a capture of it is kovcapture's picture of the
// same scene. Changing the view, projection or layout builds the viewpoints afresh; the mouse
// moves the camera of the viewpoint under it.
class KOVViewerScene {
public:
    // The scene options: window size, layout, view, projection and the model (empty: demo part).
    explicit KOVViewerScene(const KOVCaptureOptions& iOptions);

    // Reads the model (empty path: the demo part) and builds the viewer; false with a reason.
    bool Load(const std::string& iModel, std::string& oError);
    // Builds the viewer again after an option changed (cameras start from the preset view).
    bool Rebuild(std::string& oError);
    // A drawing area of a new size, with the cameras as they are (the layout's cells follow).
    bool Resize(int iWidth, int iHeight, std::string& oError);
    // Meshes the model for a capture of iWidth x iHeight, once before its grab, as kovcapture
    // meshes it for the same picture; EndCapture puts the window's mesh back, so the view is
    // drawn as before.
    void MeshForCapture(int iWidth, int iHeight);
    void EndCapture();
    // The model meshed for the drawing area as it is (its device pixels and cameras), when the
    // mesh held is coarser than that: on loading and on every resize.
    void MeshForWindow();

    KOVCaptureOptions& Options() { return _options; }
    const KOVCaptureOptions& Options() const { return _options; }
    KOVViewer* Viewer() const { return _viewer.get(); }
    // The viewer's viewpoints, in its order.
    const std::vector<KOVRef<KOVViewpoint>>& Viewpoints() const { return _viewpoints; }

    // Draws the window support and hands out its picture (bottom line first), or null.
    const KOVPixelImage* Render();

    // Mouse gestures at window pixel (x, y), y down, moved by (dx, dy) pixels.
    void Orbit(int iX, int iY, int iDx, int iDy);
    void Pan(int iX, int iY, int iDx, int iDy);
    // Steps > 0 come closer.
    void Zoom(int iX, int iY, float iSteps);
    // Frames the model again in every 3D viewpoint, each looking the way it looks now.
    void FitAll();
    // The model's up axis ('x', 'y' or 'z'): the one chosen, else the file format's own.
    char UpAxis() const;
    // True when a viewpoint other than the asked one (the top-left 3D one) no longer has the
    // camera the layout gives it in this window: kovcapture takes the asked one's camera only,
    // so its command would draw that viewpoint at its preset.
    bool OthersLeftTheirPresets() const;

private:
    KOVViewpoint* ViewpointAt(int iX, int iY, int& oCellHeight) const;
    KOVMathPointf Pivot(const KOVViewpoint& iViewpoint) const;

    KOVCaptureOptions _options;
    KOVRef<KOVMeshedModel> _source;
    KOVRef<KOVScene> _model;
    KOVRef<KOVScene> _captureModel; // the capture's mesh while it runs
    KOVRef<KOVScene> _drawing;
    KOVRef<KOVViewer> _viewer;
    std::vector<KOVRef<KOVViewpoint>> _viewpoints;
    std::vector<KOVRef<KOVViewpoint>> _presets; // the viewpoints as the layout made them
};
