/*
 * Holds a model with the viewer that shows it, and moves that viewer's cameras. Load reads the
 * model and calls Rebuild, which makes the viewer and its viewpoints from _options; Resize calls
 * Rebuild too, then copies the cameras back. The mouse gestures find the viewpoint under a pixel
 * through ViewpointAt and change its camera without drawing, so the caller has to ask Render for
 * the new picture. Around a capture, MeshForCapture and EndCapture swap a temporary mesh in and
 * out.
 */
#include "KOVViewerScene.h"

#include "KOV2DViewpoint.h"
#include "KOV3DViewpoint.h"
#include "KOVCaptureLayout.h"
#include "KOVCaptureScene.h"
#include "KOVSupport.h"
#include "KOVViewCamera.h"
#include "KOVViewFraming.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A drag of 100 pixels turns the camera by 1 radian, about 57 degrees.
constexpr float kOrbitRadiansPerPixel = 0.01f;
// Two steps multiply the zoom by 1.15 * 1.15 = 1.3225; one step back divides it by 1.15.
constexpr float kZoomPerStep = 1.15f;

// Cameras compared as kovcapture would be given them: the 3D ones in --camera's words.
bool SameCamera(const KOVViewpoint& a, const KOVViewpoint& b) {
    // Two viewpoints of different kinds fail both pairs of casts and count as different. Comparing
    // text means that a 3D difference too small to show in the formatted camera does not count;
    // the 2D values must be equal exactly.
    const auto* a3 = dynamic_cast<const KOV3DViewpoint*>(&a);
    const auto* b3 = dynamic_cast<const KOV3DViewpoint*>(&b);
    if (a3 && b3)
        return KOVFormatViewCamera(KOVViewCameraOf(*a3)) == KOVFormatViewCamera(KOVViewCameraOf(*b3));
    const auto* a2 = dynamic_cast<const KOV2DViewpoint*>(&a);
    const auto* b2 = dynamic_cast<const KOV2DViewpoint*>(&b);
    return a2 && b2 && a2->GetOrigin().x == b2->GetOrigin().x && a2->GetOrigin().y == b2->GetOrigin().y &&
           a2->GetVisibleHeight() == b2->GetVisibleHeight();
}

KOVMathVectorf Rotated(const KOVMathVectorf& v, const KOVMathVectorf& axis, float angle) {
    // Rodrigues' rotation about a unit axis.
    const float c = std::cos(angle), s = std::sin(angle);
    // Here ^ is the cross product and * between two vectors the dot product. Turning x about z by
    // 90 degrees: c = 0, s = 1, cross = y and along = 0, which gives y.
    const KOVMathVectorf cross = axis ^ v;
    const float along = axis * v;
    return c * v + s * cross + ((1.f - c) * along) * axis;
}

KOVMathPointf Rotated(const KOVMathPointf& p, const KOVMathPointf& pivot, const KOVMathVectorf& axis,
                      float angle) {
    return pivot + Rotated(p - pivot, axis, angle);
}

} // namespace

KOVViewerScene::KOVViewerScene(const KOVCaptureOptions& iOptions) : _options(iOptions) {}

bool KOVViewerScene::Load(const std::string& iModel, std::string& oError) {
    // Works on a copy, so a model that cannot be read leaves the options, the model and the viewer
    // shown so far as they were.
    KOVCaptureOptions options = _options;
    options.model = iModel;
    std::string note;
    KOVRef<KOVMeshedModel> source(KOVLoadCaptureModel(options, oError, note));
    if (!note.empty())
        std::fprintf(stderr, "kovviewer: %s\n", note.c_str());
    if (!source)
        return false;
    _options = options;
    _source = std::move(source);
    // _source keeps its own hold on this scene, so the reference that _model will give back is
    // added by hand.
    _model.Reset(_source->Scene());
    _model->AddRef();
    // Made whatever the layout, which the menu may change to one with a 2D cell.
    _drawing.Reset(KOVCaptureDrawingOf(_options, *_model));
    // Comes after _options, _model and _drawing are set, since Rebuild makes the viewpoints from
    // all three.
    if (!Rebuild(oError))
        return false;
    MeshForWindow();
    return true;
}

bool KOVViewerScene::Rebuild(std::string& oError) {
    _viewpoints.clear();
    _viewer.Reset(KOVViewer::Create(_options.windowWidth, _options.windowHeight));
    if (!_viewer) {
        oError = "no OpenGL: could not create an EGL context (is Mesa's EGL installed, or a GPU driver?)";
        return false;
    }
    // The new viewer's context has to be current before its support is set up and, later, drawn.
    _viewer->MakeCurrent();
    if (KOVSupport* window = _viewer->GetSupport())
        window->SetNbMultisamples(_options.samples);
    _viewpoints = KOVAddLayoutViewpoints(*_viewer, _options, _model.get(), _drawing.get());
    // Clones of the untouched cameras, in the order of _viewpoints: OthersLeftTheirPresets
    // compares the two lists index by index.
    _presets.clear();
    for (const KOVRef<KOVViewpoint>& viewpoint : _viewpoints)
        _presets.emplace_back(viewpoint->FullClone());
    return true;
}

void KOVViewerScene::MeshForCapture(int iWidth, int iHeight) {
    float gw = 0.f, gh = 0.f;
    if (!_source || !_viewer)
        return;
    _viewer->GetGraphicSize(&gw, &gh);
    if (gw <= 0.f || gh <= 0.f)
        return;
    std::string note;
    // The larger of the two ratios decides, so the mesh is fine enough along both axes: for a
    // graphic size of 800 x 600 and a capture of 1600 x 900, max(2, 1.5) = 2.
    _captureModel.Reset(
        KOVMeshViewpointsFor(*_source, _model.get(), _viewpoints, std::max(iWidth / gw, iHeight / gh), note));
    if (!note.empty())
        std::fprintf(stderr, "kovviewer: %s\n", note.c_str());
}

void KOVViewerScene::MeshForWindow() {
    // While a capture's mesh is in place the viewpoints must keep it, so nothing is done then; nor
    // is a mesh replaced that is already fine enough at scale 1.
    if (!_source || _captureModel || !_source->NeedsFinerMesh(KOVMeshResolutionOf(_viewpoints, 1.0)))
        return;
    std::string note;
    _model.Reset(KOVMeshViewpointsFor(*_source, _model.get(), _viewpoints, 1.0, note));
    if (!note.empty())
        std::fprintf(stderr, "kovviewer: %s\n", note.c_str());
}

void KOVViewerScene::EndCapture() {
    if (!_captureModel)
        return;
    // Viewpoints with another scene, such as the 2D drawing, are left alone. The others go back to
    // the window's mesh before the capture's is released.
    for (const KOVRef<KOVViewpoint>& viewpoint : _viewpoints)
        if (viewpoint->GetScene() == _captureModel.get())
            viewpoint->SetScene(_model.get());
    _captureModel.Reset();
}

bool KOVViewerScene::Resize(int iWidth, int iHeight, std::string& oError) {
    if (iWidth == _options.windowWidth && iHeight == _options.windowHeight)
        return true;
    // Rebuild drops the viewpoints and makes new ones at their presets, so the cameras are cloned
    // first.
    std::vector<KOVRef<KOVViewpoint>> cameras;
    for (const KOVRef<KOVViewpoint>& viewpoint : _viewpoints)
        cameras.emplace_back(viewpoint->FullClone());
    _options.windowWidth = iWidth;
    _options.windowHeight = iHeight;
    if (!Rebuild(oError))
        return false;
    // The same layout gives the same viewpoints in the same order; each keeps its new cell.
    for (size_t i = 0; i < _viewpoints.size() && i < cameras.size(); ++i) {
        // The clone carries the viewport of the old size, so the new cell is read before the
        // camera is copied and set again after it.
        int x = 0, y = 0, w = 0, h = 0;
        _viewpoints[i]->GetGLViewport(x, y, w, h);
        _viewpoints[i]->CopyCameraFrom(*cameras[i]);
        _viewpoints[i]->SetGLViewport(x, y, w, h);
    }
    MeshForWindow();
    return true;
}

const KOVPixelImage* KOVViewerScene::Render() {
    // Before a successful Load there is no viewer, hence no picture.
    if (!_viewer)
        return nullptr;
    _viewer->MakeCurrent();
    _viewer->GetSupport()->Draw();
    return _viewer->GetSupport()->GetTarget();
}

KOVViewpoint* KOVViewerScene::ViewpointAt(int iX, int iY, int& oCellHeight) const {
    // Viewports count y from the bottom, the mouse from the top: in a window 600 high, row 0
    // becomes 599.
    const int glY = _options.windowHeight - 1 - iY;
    for (const KOVRef<KOVViewpoint>& viewpoint : _viewpoints) {
        int x = 0, y = 0, w = 0, h = 0;
        viewpoint->GetGLViewport(x, y, w, h);
        // A viewport of 0 x 0 stands for the whole window.
        if (w == 0 && h == 0) {
            w = _options.windowWidth;
            h = _options.windowHeight;
        }
        // The right and top edges are excluded, so adjoining cells do not both claim a pixel.
        if (iX >= x && iX < x + w && glY >= y && glY < y + h) {
            // Pan divides by this height, so it is never 0.
            oCellHeight = std::max(1, h);
            return viewpoint.get();
        }
    }
    return nullptr;
}

// The centre of the scene's bounding box, or a default point when there is no scene or it has no
// bounds.
KOVMathPointf KOVViewerScene::Pivot(const KOVViewpoint& iViewpoint) const {
    KOVMathPointf min, max;
    if (iViewpoint.GetScene() && iViewpoint.GetScene()->GetBounds(min, max))
        return {0.5f * (min.x + max.x), 0.5f * (min.y + max.y), 0.5f * (min.z + max.z)};
    return {};
}

void KOVViewerScene::Orbit(int iX, int iY, int iDx, int iDy) {
    int cellHeight = 1;
    auto* camera = dynamic_cast<KOV3DViewpoint*>(ViewpointAt(iX, iY, cellHeight));
    if (!camera)
        return;
    const KOVMathPointf pivot = Pivot(*camera);
    // Turning about the model's vertical keeps its up axis up, as CAD users expect; tilting
    // turns about the picture's horizontal.
    const char up = UpAxis();
    const KOVMathVectorf vertical(up == 'x' ? 1.f : 0.f, up == 'y' ? 1.f : 0.f, up == 'z' ? 1.f : 0.f);
    // The camera turns against the drag, so the model seems to turn with it: 100 pixels to the
    // right give a yaw of -1 radian.
    const float yaw = -kOrbitRadiansPerPixel * static_cast<float>(iDx);
    const float pitch = -kOrbitRadiansPerPixel * static_cast<float>(iDy);
    KOVMathVectorf sight = camera->GetSightDirection();
    KOVMathVectorf upward = camera->GetUpDirection();
    KOVMathPointf origin = camera->GetOrigin();
    sight = Rotated(sight, vertical, yaw);
    upward = Rotated(upward, vertical, yaw);
    origin = Rotated(origin, pivot, vertical, yaw);
    // Taken after the yaw, so the tilt is about the horizontal of the picture as already turned.
    // Rotating the origin about the pivot by the same angles as the directions keeps the camera's
    // distance from the model.
    const KOVMathVectorf right(KOVMathDirectionf(sight ^ upward));
    sight = Rotated(sight, right, pitch);
    upward = Rotated(upward, right, pitch);
    origin = Rotated(origin, pivot, right, pitch);
    camera->SetSightDirection(KOVMathDirectionf(sight));
    camera->SetUpDirection(KOVMathDirectionf(upward));
    camera->SetOrigin(origin);
}

void KOVViewerScene::Pan(int iX, int iY, int iDx, int iDy) {
    int cellHeight = 1;
    KOVViewpoint* viewpoint = ViewpointAt(iX, iY, cellHeight);
    if (auto* camera = dynamic_cast<KOV3DViewpoint*>(viewpoint)) {
        // The model under the cursor follows it: scale pixels at the pivot's depth.
        const KOVMathVectorf sight = camera->GetSightDirection();
        const KOVMathVectorf right(KOVMathDirectionf(sight ^ KOVMathVectorf(camera->GetUpDirection())));
        const KOVMathVectorf up(KOVMathDirectionf(right ^ sight));
        // In perspective the size of a pixel depends on the distance along the line of sight; in a
        // parallel view the focus distance sets the scale.
        const float depth = camera->GetProjectionType() == KOV3DViewpoint::Perspective
                                ? std::fabs((Pivot(*camera) - camera->GetOrigin()) * sight)
                                : camera->GetFocusDistance();
        // With depth 100, a field angle of 90 degrees and zoom 1, half the height is 100 units; in
        // a cell 500 pixels high one pixel is then 0.4 units.
        const float halfHeight = depth * std::tan(0.5f * camera->GetFieldAngle()) / camera->GetZoom();
        const float perPixel = 2.f * halfHeight / static_cast<float>(cellHeight);
        // The camera moves opposite to the drag: at 0.4 units a pixel, 10 pixels to the right move
        // it 4 units left. Window y points down, so the sign of iDy is the other way round.
        camera->SetOrigin(camera->GetOrigin() + (-perPixel * static_cast<float>(iDx) * right +
                                                 perPixel * static_cast<float>(iDy) * up));
    } else if (auto* drawing = dynamic_cast<KOV2DViewpoint*>(viewpoint)) {
        const float perPixel = drawing->GetVisibleHeight() / static_cast<float>(cellHeight);
        const KOVMathPoint2Df o = drawing->GetOrigin();
        drawing->SetOrigin(
            {o.x - perPixel * static_cast<float>(iDx), o.y + perPixel * static_cast<float>(iDy)});
    }
}

void KOVViewerScene::Zoom(int iX, int iY, float iSteps) {
    int cellHeight = 1;
    if (KOVViewpoint* viewpoint = ViewpointAt(iX, iY, cellHeight)) {
        // The zoom is multiplied, so equal steps feel equal at any scale; the limits keep it above
        // zero and finite however long the wheel turns.
        const float zoom = viewpoint->GetZoom() * std::pow(kZoomPerStep, iSteps);
        viewpoint->SetZoom(std::min(1e4f, std::max(1e-3f, zoom)));
    }
}

char KOVViewerScene::UpAxis() const {
    return _options.up ? _options.up : KOVDefaultUpAxis(_options.model);
}

bool KOVViewerScene::OthersLeftTheirPresets() const {
    // The asked viewpoint is left out, as its camera can be passed on in the command.
    const KOV3DViewpoint* asked = KOVAskedViewpoint(_viewpoints);
    for (size_t i = 0; i < _viewpoints.size() && i < _presets.size(); ++i)
        if (_viewpoints[i].get() != asked && !SameCamera(*_viewpoints[i], *_presets[i]))
            return true;
    return false;
}

void KOVViewerScene::FitAll() {
    for (const KOVRef<KOVViewpoint>& viewpoint : _viewpoints) {
        auto* camera = dynamic_cast<KOV3DViewpoint*>(viewpoint.get());
        if (!camera || !camera->GetScene())
            continue;
        int x = 0, y = 0, w = 0, h = 0;
        camera->GetGLViewport(x, y, w, h);
        // The present directions take the place of a preset's, so framing changes the distance and
        // not the way the camera looks.
        const KOVPresetView now{camera->GetSightDirection(), camera->GetUpDirection()};
        KOVFrameScene(*camera, *camera->GetScene(), now, w > 0 ? w : _options.windowWidth,
                      h > 0 ? h : _options.windowHeight, _options.zoom);
    }
}
