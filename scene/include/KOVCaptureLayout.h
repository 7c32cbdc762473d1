#pragma once

#include "KOVCaptureOptions.h"
#include "KOVRef.h"
#include "KOVViewpoint.h"

#include <vector>

class KOVScene;
class KOVViewer;

// Viewpoint rectangle of a layout: GL viewport, lower-left corner, y up.
struct KOVLayoutCell {
    int x, y, width, height;
    bool drawing; // a 2D viewpoint showing the part's drawing
};

// The cells of the layout in a window of width x height, in reading order (top left first).
// Every cell gets an explicit viewport, the single one too: the whole window as
// (0, 0, width, height), so that the capture takes its viewpoint-by-viewpoint path.
std::vector<KOVLayoutCell> KOVLayoutCells(KOVCaptureOptions::Layout layout, int width, int height);

// Adds the layout's viewpoints to the viewer, bottom row first: 3D viewpoints on `model`, each
// framing its bounds from its own side (the top-left one from options.view), and the 2D cell
// on `drawing`. Returns one reference to each viewpoint added, in the viewer's order.
std::vector<KOVRef<KOVViewpoint>> KOVAddLayoutViewpoints(KOVViewer& viewer, const KOVCaptureOptions& options,
                                                         KOVScene* model, KOVScene* drawing);

class KOV3DViewpoint;

// The viewpoint --view, --camera and --orbit speak of: the top-left 3D one of the layout's
// viewpoints (the only one of a single view), or null.
KOV3DViewpoint* KOVAskedViewpoint(const std::vector<KOVRef<KOVViewpoint>>& viewpoints);
