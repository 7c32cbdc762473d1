/*
 * Keeps the ordered list of viewpoints to draw, the background overload and the drawing settings,
 * and places a viewpoint within a target. The support holds one reference to each listed viewpoint
 * and to the overload, released on removal, replacement or destruction. A second list, the home
 * order, remembers where removed viewpoints stood so that they can return there.
 */
#include "KOVSupport.h"

#include "KOVPixelImage.h"
#include "KOVViewpoint.h"
#include "KOVVisInfiniteEnvPrintOverload.h"

#include <algorithm>
#include <cmath>

KOVSupport::KOVSupport(float width, float height) : _width(width), _height(height) {}

KOVSupport::~KOVSupport() {
    for (KOVViewpoint* viewpoint : _viewpoints)
        viewpoint->Release();
    if (_overload)
        _overload->Release();
}

void KOVSupport::SetBackgroundOverload(KOVVisInfiniteEnvPrintOverload* overload) {
    if (overload == _overload)
        return;
    // The new reference is taken first, so the newcomer survives even if releasing the old
    // overload drops a reference to it.
    if (overload)
        overload->AddRef();
    if (_overload)
        _overload->Release();
    _overload = overload;
}

void KOVSupport::ClearBackgroundOverload(int /*flags*/) {
    SetBackgroundOverload(nullptr);
}

// Adding a listed viewpoint again does nothing and takes no second reference. Mode 1 puts a
// removed viewpoint back in its old place; with another mode, or for one not seen before, it goes
// to the end of both lists.
void KOVSupport::AddViewpoint(KOVViewpoint* viewpoint, int mode) {
    if (!viewpoint || HasViewpoint(viewpoint))
        return;
    viewpoint->AddRef();
    auto home = std::find(_homeOrder.begin(), _homeOrder.end(), viewpoint);
    if (home == _homeOrder.end() || mode != 1) {
        if (home != _homeOrder.end())
            _homeOrder.erase(home);
        _homeOrder.push_back(viewpoint);
        _viewpoints.push_back(viewpoint);
        return;
    }
    // Back among the viewpoints that stood before it, whatever order the others were taken
    // out and put back in.
    const size_t position = static_cast<size_t>(std::count_if(
        _homeOrder.begin(), home, [this](const KOVViewpoint* before) { return HasViewpoint(before); }));
    _viewpoints.insert(_viewpoints.begin() + static_cast<std::ptrdiff_t>(position), viewpoint);
}

void KOVSupport::RemoveViewpoint(KOVViewpoint* viewpoint) {
    auto it = std::find(_viewpoints.begin(), _viewpoints.end(), viewpoint);
    if (it == _viewpoints.end())
        return;
    _viewpoints.erase(it); // its place in _homeOrder is kept for AddViewpoint(viewpoint, 1)
    viewpoint->Release();
}

KOVViewpoint* KOVSupport::GetViewpoint(int index) const {
    if (index < 0 || index >= GetViewpointCount())
        return nullptr;
    return _viewpoints[static_cast<size_t>(index)];
}

bool KOVSupport::HasViewpoint(const KOVViewpoint* viewpoint) const {
    return std::find(_viewpoints.begin(), _viewpoints.end(), viewpoint) != _viewpoints.end();
}

void KOVSupport::CopyDrawingStateFrom(const KOVSupport& source) {
    for (KOVViewpoint* viewpoint : _viewpoints)
        viewpoint->Release();
    _viewpoints = source._viewpoints;
    // The home order starts from the listed viewpoints alone, so places the source remembers for
    // removed ones do not carry over.
    _homeOrder = source._viewpoints;
    for (KOVViewpoint* viewpoint : _viewpoints)
        viewpoint->AddRef();
    SetBackgroundOverload(source._overload);
    _blankingMode = source._blankingMode;
    _mirroring = source._mirroring;
    _multisamples = source._multisamples;
    _screenSizeScale = source._screenSizeScale;
    _projection[0] = source._projection[0];
    _projection[1] = source._projection[1];
}

// Null unless there is a source and a valid target of at least one pixel with writable pixel data;
// the source itself then makes the offscreen support.
KOVSupport* createSupport(KOVSupport* source, KOVPixelImage* target, void* /*reserved*/, int optimised) {
    if (!source || !target || target->GetFormat() == KOVPixelFormatFailed)
        return nullptr;
    if (target->GetWidth() < 1 || target->GetHeight() < 1 || !target->GetPixelsToModify())
        return nullptr;
    return source->CreateOffscreenSupport(target, optimised);
}

bool KOVSupport::PlaceViewpoint(const KOVViewpoint& viewpoint, int targetWidth, int targetHeight,
                                float layoutWidth, float layoutHeight, int& x, int& y, int& width,
                                int& height) {
    // A layout size that is not positive leaves the viewport unscaled along that axis.
    const double sx = layoutWidth > 0.f ? targetWidth / static_cast<double>(layoutWidth) : 1.;
    const double sy = layoutHeight > 0.f ? targetHeight / static_cast<double>(layoutHeight) : 1.;
    const auto scale = [](int value, double factor) { return static_cast<int>(std::lround(value * factor)); };
    int vx = 0, vy = 0, vw = 0, vh = 0;
    viewpoint.GetGLViewport(vx, vy, vw, vh);
    x = 0;
    y = 0;
    width = targetWidth;
    height = targetHeight;
    // A viewport of four zeros stands for the whole target.
    if (vx != 0 || vy != 0 || vw != 0 || vh != 0) {
        x = scale(vx, sx);
        y = scale(vy, sy);
        // Both edges are rounded and then subtracted, so neighbours share an edge without gap or
        // overlap. Three columns of width 1 scaled from 3 to 5 pixels get widths 2, 1 and 2;
        // rounding each width would give 6 in all.
        width = scale(vx + vw, sx) - x;
        height = scale(vy + vh, sy) - y;
    }
    // A small viewport can round to no pixels at all; the result is then false, though the outputs
    // are set.
    return width > 0 && height > 0;
}
