#include "KOVMMediaTileCameras.h"

#include "KOV2DViewpoint.h"
#include "KOV3DViewpoint.h"
#include "KOVMMediaTilePlan.h"
#include "KOVSupport.h"

#include <algorithm>
#include <cmath>

namespace {

template <class Saved> bool Listed(const std::vector<Saved>& list, const KOVViewpoint* viewpoint) {
    return std::any_of(list.begin(), list.end(), [&](const Saved& s) { return s.viewpoint == viewpoint; });
}

template <class T> void RestoreFromCopy(T* viewpoint, const T* copy) {
    viewpoint->BeginModification();
    *viewpoint = *copy;
    viewpoint->EndModification(0);
}

} // namespace

KOVMMediaTileCameras::KOVMMediaTileCameras(KOVSupport* support, const KOVMMediaCaptureArea& area,
                                           const KOVMMediaTilePlan& plan)
    : _support(support), _area(area), _zoom(plan.zoom),
      // Every tile window, the first included, is one step of the plan wide and high, the share
      // of the capture area a 3D tile shows, so 2D tiles land where the 3D ones do with or
      // without edge correction.
      _windowStepX(area.Width() / plan.stepX), _windowStepY(area.Height() / plan.stepY) {
    Collect();
}

KOVMMediaTileCameras::~KOVMMediaTileCameras() {
    RestoreAll();
    for (Saved3D& s : _saved3D)
        s.copy->Release();
    for (Saved2D& s : _saved2D)
        s.copy->Release();
}

void KOVMMediaTileCameras::Collect() {
    for (int i = 0; i < _support->GetViewpointCount(); ++i) {
        KOVViewpoint* viewpoint = _support->GetViewpoint(i);
        if (!viewpoint)
            continue;
        if (viewpoint->IsAKindOf(KOV3DViewpoint::ClassName())) {
            auto* v3 = static_cast<KOV3DViewpoint*>(viewpoint);
            if (!Listed(_saved3D, v3))
                _saved3D.push_back({v3, static_cast<KOV3DViewpoint*>(v3->FullClone())});
        } else if (auto* v2 = dynamic_cast<KOV2DViewpoint*>(viewpoint)) {
            if (Listed(_saved2D, v2))
                continue;
            Saved2D saved{v2, static_cast<KOV2DViewpoint*>(v2->FullClone()), 0, 0, 0, 0, 0, 0, 0, 0};
            InitWindow(saved);
            _saved2D.push_back(saved);
        }
    }
}

void KOVMMediaTileCameras::InitWindow(Saved2D& s) const {
    const float p1 = _support->GetFirstProjectionParameter();
    const float p2 = _support->GetSecondProjectionParameter();
    float ax = 0, ay = 0, bx = 0, by = 0;
    s.viewpoint->ComputeModelFromPixel(_area.x0, _area.y0, ax, ay, _area.gw, _area.gh, p1, p2);
    s.viewpoint->ComputeModelFromPixel(_area.x1, _area.y1, bx, by, _area.gw, _area.gh, p1, p2);
    s.vxmin = std::min(ax, bx);
    s.vxmax = std::max(ax, bx);
    s.vymin = std::min(ay, by);
    s.vymax = std::max(ay, by);
    s.txmin = s.vxmin;
    s.txmax = s.vxmin + (s.vxmax - s.vxmin) / _windowStepX;
    s.tymin = s.vymin;
    s.tymax = s.vymin + (s.vymax - s.vymin) / _windowStepY;
}

bool KOVMMediaTileCameras::InSupport(const KOVViewpoint* viewpoint) const {
    return _support->HasViewpoint(viewpoint);
}

void KOVMMediaTileCameras::SetTile(float cx, float cy) {
    for (const Saved3D& s : _saved3D)
        if (InSupport(s.viewpoint))
            Move3D(s.viewpoint, cx, cy);
    for (const Saved2D& s : _saved2D)
        if (InSupport(s.viewpoint))
            Move2D(s);
}

void KOVMMediaTileCameras::Move3D(KOV3DViewpoint* vp, float cx, float cy) const {
    vp->BeginModification();
    KOVMathPointf p1, p2;
    vp->ComputeModelFromPixel(cx, cy, p1, p2, _area.gw, _area.gh, _support->GetFirstProjectionParameter(),
                              _support->GetSecondProjectionParameter());
    if (vp->GetProjectionType() == KOV3DViewpoint::Perspective) {
        // Keep the picture plane, aim through the tile centre: an off-axis frustum that shows
        // exactly this tile's share of the picture. The plane is the one the camera projects
        // on now, which for a viewpoint re-framed for a multi-viewpoint grab is no longer
        // normal to its sight: turning it to the sight would tilt every tile differently
        // from the picture they make up.
        const KOVMathDirectionf plane = vp->GetProjectionDirection();
        vp->ResetProjectionDirection();
        vp->SetProjectionDirection(plane);
        vp->SetSightDirection(KOVMathDirectionf(p2 - p1));
    } else {
        // Slide the camera sideways, at its depth along the sight, onto the tile centre.
        const KOVMathDirectionf d = vp->GetSightDirection();
        const KOVMathPointf o = vp->GetOrigin();
        vp->SetOrigin(p2 + (((o - p2) * d) * d));
    }
    vp->SetZoom(vp->GetZoom() * _zoom);
    vp->EndModification(0);
}

void KOVMMediaTileCameras::Move2D(const Saved2D& s) const {
    KOV2DViewpoint* vp = s.viewpoint;
    vp->BeginModification();
    vp->SetAnchor(0);
    vp->SetOrigin(KOVMathPoint2Df((s.txmin + s.txmax) * 0.5f, (s.tymin + s.tymax) * 0.5f));
    vp->SetZoomType(1);
    const float dx = std::fabs(s.txmax - s.txmin);
    const float dy = std::fabs(s.tymax - s.tymin);
    float ax = 0, ay = 0, bx = 0, by = 0;
    const float p1 = _support->GetFirstProjectionParameter();
    const float p2 = _support->GetSecondProjectionParameter();
    vp->ComputeModelFromPixel(0.f, _area.gh, ax, ay, _area.gw, _area.gh, p1, p2);
    vp->ComputeModelFromPixel(_area.gw, 0.f, bx, by, _area.gw, _area.gh, p1, p2);
    const float visibleHeight = by - ay;
    // A window of no height cannot be fitted; the zoom is left alone rather than made infinite.
    if ((dx > 1e-15 || dy > 1e-15) && dy > 0.f)
        vp->SetZoom(vp->GetZoom() * visibleHeight / dy);
    vp->EndModification(0);
}

void KOVMMediaTileCameras::RestoreAfterTile() {
    for (const Saved3D& s : _saved3D)
        if (InSupport(s.viewpoint))
            RestoreFromCopy(s.viewpoint, s.copy);
}

void KOVMMediaTileCameras::NextColumn() {
    for (Saved2D& s : _saved2D) {
        const float step = (s.vxmax - s.vxmin) / _windowStepX;
        s.txmin += step;
        s.txmax += step;
    }
}

void KOVMMediaTileCameras::NextRow() {
    for (Saved2D& s : _saved2D) {
        s.txmin = s.vxmin;
        s.txmax = s.vxmin + (s.vxmax - s.vxmin) / _windowStepX;
        const float step = (s.vymax - s.vymin) / _windowStepY;
        s.tymin += step;
        s.tymax += step;
    }
}

void KOVMMediaTileCameras::RestoreAll() {
    if (_restored)
        return;
    _restored = true;
    for (const Saved3D& s : _saved3D)
        if (InSupport(s.viewpoint))
            RestoreFromCopy(s.viewpoint, s.copy);
    for (const Saved2D& s : _saved2D)
        if (InSupport(s.viewpoint))
            RestoreFromCopy(s.viewpoint, s.copy);
}
