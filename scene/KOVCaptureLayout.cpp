#include "KOVCaptureLayout.h"

#include "KOV2DViewpoint.h"
#include "KOV3DViewpoint.h"
#include "KOVScene.h"
#include "KOVViewCamera.h"
#include "KOVViewFraming.h"
#include "KOVViewer.h"

#include <algorithm>
#include <string>

namespace {

// The views of a layout: the asked one first, then other sides the user would want next to it.
std::vector<std::string> LayoutViews(const std::string& first, int count) {
    std::vector<std::string> views{first};
    for (const char* next : {"front", "top", "right", "iso"})
        if (static_cast<int>(views.size()) < count &&
            std::find(views.begin(), views.end(), next) == views.end())
            views.push_back(next);
    return views;
}

KOVViewpoint* New3DViewpoint(const KOVCaptureOptions& options, const KOVLayoutCell& cell,
                             const std::string& view, KOVScene* model) {
    auto* viewpoint = new KOV3DViewpoint();
    viewpoint->SetProjectionType(options.perspective ? KOV3DViewpoint::Perspective
                                                     : KOV3DViewpoint::Parallel);
    const char up = options.up ? options.up : KOVDefaultUpAxis(options.model);
    // The camera and the orbit are the asked view's; the other cells of a layout keep theirs.
    const bool asked = view == options.view;
    if (asked && options.camera) {
        KOVApplyViewCamera(*options.camera, *viewpoint);
        viewpoint->SetZoom(viewpoint->GetZoom() * options.zoom);
    } else if (model) {
        KOVFrameScene(*viewpoint, *model, KOVPresetViewOf(view, up), cell.width, cell.height, options.zoom);
    }
    if (asked && (options.orbitAzimuth != 0. || options.orbitElevation != 0.))
        KOVOrbitViewpoint(*viewpoint, KOVPresetViewOf("front", up).up, options.orbitAzimuth,
                          options.orbitElevation);
    viewpoint->SetScene(model);
    return viewpoint;
}

// The drawing fills its cell with a margin, whichever of its sides is the tighter fit.
KOVViewpoint* New2DViewpoint(const KOVLayoutCell& cell, KOVScene* drawing) {
    auto* viewpoint = new KOV2DViewpoint();
    KOVMathPointf min, max;
    if (drawing && drawing->GetBounds(min, max)) {
        const float aspect = static_cast<float>(cell.width) / static_cast<float>(std::max(1, cell.height));
        const float height = std::max(max.y - min.y, (max.x - min.x) / aspect);
        viewpoint->SetOrigin({0.5f * (min.x + max.x), 0.5f * (min.y + max.y)});
        viewpoint->SetBaseHeight(std::max(height, 1e-3f) * 1.1f);
    }
    viewpoint->SetScene(drawing);
    return viewpoint;
}

} // namespace

std::vector<KOVLayoutCell> KOVLayoutCells(KOVCaptureOptions::Layout layout, int w, int h) {
    using L = KOVCaptureOptions::Layout;
    const int halfW = w / 2, halfH = h / 2;
    switch (layout) {
    case L::SideBySide:
        return {{0, 0, halfW, h, false}, {halfW, 0, w - halfW, h, false}};
    case L::Stacked:
        return {{0, halfH, w, h - halfH, false}, {0, 0, w, halfH, false}};
    case L::TwoByTwo:
        return {{0, halfH, halfW, h - halfH, false},
                {halfW, halfH, w - halfW, h - halfH, false},
                {0, 0, halfW, halfH, false},
                {halfW, 0, w - halfW, halfH, true}};
    case L::Mixed: {
        const int left = w * 2 / 3;
        return {{0, 0, left, h, false}, {left, 0, w - left, h, true}};
    }
    case L::Single:
        break;
    }
    return {{0, 0, w, h, false}};
}

std::vector<KOVRef<KOVViewpoint>> KOVAddLayoutViewpoints(KOVViewer& viewer, const KOVCaptureOptions& options,
                                                         KOVScene* model, KOVScene* drawing) {
    std::vector<KOVLayoutCell> cells =
        KOVLayoutCells(options.layout, options.windowWidth, options.windowHeight);
    const int views3D = static_cast<int>(
        std::count_if(cells.begin(), cells.end(), [](const KOVLayoutCell& c) { return !c.drawing; }));
    const std::vector<std::string> views = LayoutViews(options.view, views3D);
    // Views are handed out in reading order (the asked one top left), but the viewer lists its
    // viewpoints from the bottom up and left to right: the capture's combined tile grid counts
    // a viewpoint's rows or columns only when it lies above or right of every earlier one.
    std::vector<std::pair<KOVLayoutCell, std::string>> placed;
    size_t next3D = 0;
    for (const KOVLayoutCell& cell : cells)
        placed.emplace_back(cell, cell.drawing ? std::string() : views[next3D++]);
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        return a.first.y != b.first.y ? a.first.y < b.first.y : a.first.x < b.first.x;
    });
    std::vector<KOVRef<KOVViewpoint>> viewpoints;
    for (const auto& [cell, view] : placed) {
        KOVViewpoint* viewpoint =
            cell.drawing ? New2DViewpoint(cell, drawing) : New3DViewpoint(options, cell, view, model);
        viewpoint->SetGLViewport(cell.x, cell.y, cell.width, cell.height);
        viewer.AddViewpoint(viewpoint, cell.x, cell.y, cell.width, cell.height);
        viewpoints.emplace_back(viewpoint);
    }
    return viewpoints;
}

KOV3DViewpoint* KOVAskedViewpoint(const std::vector<KOVRef<KOVViewpoint>>& viewpoints) {
    KOV3DViewpoint* asked = nullptr;
    int top = 0, left = 0;
    for (const KOVRef<KOVViewpoint>& viewpoint : viewpoints) {
        auto* camera = dynamic_cast<KOV3DViewpoint*>(viewpoint.get());
        int x = 0, y = 0, w = 0, h = 0;
        if (camera)
            camera->GetGLViewport(x, y, w, h);
        // GL viewports count from the bottom: the top row reaches highest.
        if (camera && (!asked || y + h > top || (y + h == top && x < left))) {
            asked = camera;
            top = y + h;
            left = x;
        }
    }
    return asked;
}

int KOVCaptureOptions::ViewpointCount() const {
    switch (layout) {
    case Layout::Single:
        return 1;
    case Layout::SideBySide:
    case Layout::Stacked:
    case Layout::Mixed:
        return 2;
    case Layout::TwoByTwo:
        return 4;
    }
    return 1;
}
