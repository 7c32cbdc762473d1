/*
 * Finds how long one pixel is in model units, so that a mesh can be made as fine as its views
 * need. KOVMeshResolutionOf turns each usable 3D viewpoint into a view record, and PixelSizeFor
 * takes the smallest pixel any record gives over a box. A perspective record holds the pixel's
 * size per unit of depth, another record a plain length.
 */
#include "KOVMeshResolution.h"

#include "KOV3DViewpoint.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A box that reaches the eye or behind it is meshed as if its nearest point lay at this
// share of the box's size in front of it: nearer points are clipped by the near plane.
constexpr double kNearestShareOfSize = 1e-2;

double Dot(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The smallest depth of the box along the view's sight, from its eye.
double NearestDepth(const KOVViewResolution& view, const double min[3], const double max[3]) {
    double nearest = std::numeric_limits<double>::max();
    // Depth is linear in position, so its minimum over the box lies at a corner; the three bits of
    // the number choose min or max per axis. The sight must have unit length for the result to be
    // a distance.
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {(corner & 1 ? max : min)[0] - view.eye[0],
                             (corner & 2 ? max : min)[1] - view.eye[1],
                             (corner & 4 ? max : min)[2] - view.eye[2]};
        nearest = std::min(nearest, Dot(p, view.forward));
    }
    const double size =
        std::sqrt((max[0] - min[0]) * (max[0] - min[0]) + (max[1] - min[1]) * (max[1] - min[1]) +
                  (max[2] - min[2]) * (max[2] - min[2]));
    // With the eye inside a box of diagonal 10, the nearest depth is negative and 0.1 is used
    // instead. The inner floor keeps the depth positive for a box shrunk to a point.
    return std::max(nearest, kNearestShareOfSize * std::max(size, 1e-9));
}

} // namespace

double KOVMeshResolution::PixelSizeFor(const double min[3], const double max[3]) const {
    double smallest = 0.0;
    for (const KOVViewResolution& view : _views) {
        const double size = view.perspective ? view.pixelSize * NearestDepth(view, min, max) : view.pixelSize;
        // Zero stands for no size yet, and is also the answer when no view gives a usable one. A
        // perspective size of 0.001 at depth 50 counts as 0.05.
        if (size > 0.0 && std::isfinite(size) && (smallest == 0.0 || size < smallest))
            smallest = size;
    }
    return smallest;
}

KOVMeshResolution KOVMeshResolution::Uniform(double pixelSize) {
    KOVMeshResolution resolution;
    KOVViewResolution view;
    view.pixelSize = pixelSize;
    resolution.AddView(view);
    return resolution;
}

KOVMeshResolution KOVMeshResolutionOf(const std::vector<KOVRef<KOVViewpoint>>& viewpoints,
                                      double magnification) {
    KOVMeshResolution resolution;
    // Written as a negation so that a NaN is turned away along with zero and negative values.
    if (!(magnification > 0.0))
        return resolution;
    for (const KOVRef<KOVViewpoint>& viewpoint : viewpoints) {
        // The kind test is what makes the static_cast below valid.
        if (!viewpoint || !viewpoint->IsAKindOf(KOV3DViewpoint::ClassName()))
            continue;
        int x = 0, y = 0, width = 0, height = 0;
        viewpoint->GetGLViewport(x, y, width, height);
        if (height <= 0)
            continue;
        const KOV3DPictureFrame frame = static_cast<const KOV3DViewpoint&>(*viewpoint).GetPictureFrame();
        KOVViewResolution view;
        view.perspective = frame.perspective;
        std::copy(frame.origin, frame.origin + 3, view.eye);
        std::copy(frame.forward, frame.forward + 3, view.forward);
        // A half height of 5 over 1000 pixels at magnification 2 gives 10 / 2000 = 0.005. For a
        // perspective frame the half height has to be the one at unit depth, because PixelSizeFor
        // multiplies by the depth.
        view.pixelSize = 2.0 * frame.halfHeight / (static_cast<double>(height) * magnification);
        resolution.AddView(view);
    }
    return resolution;
}
