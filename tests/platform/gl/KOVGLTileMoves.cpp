/*
 * Narrows a camera that shows a whole picture down to one grid cell of it. Both overloads first
 * ask the unmoved camera where the cell lies in model space, then move the camera there and
 * multiply its zoom, with the changes bracketed by BeginModification and EndModification. The
 * camera passed in is changed for good and the cell is worked out from its current view, so each
 * tile has to start from the full-picture camera, not from one already moved.
 */
#include "KOVGLTileMoves.h"

#include <algorithm>
#include <cmath>

namespace KOVGLTileMoves {

void MoveOntoTile(KOV3DViewpoint& camera, float gw, float gh, int columns, int rows, int column, int row) {
    // Pixel y runs down while rows count up, hence the subtraction from gh: in a 400 x 300 picture
    // cut 4 x 3, column 1 of row 0 has its centre at (150, 250).
    const float stepX = gw / static_cast<float>(columns), stepY = gh / static_cast<float>(rows);
    const float cx = stepX * 0.5f + stepX * static_cast<float>(column);
    const float cy = gh - stepY * 0.5f - stepY * static_cast<float>(row);
    camera.BeginModification();
    KOVMathPointf p1, p2;
    camera.ComputeModelFromPixel(cx, cy, p1, p2, gw, gh, 0.f, 0.f);
    if (camera.GetProjectionType() == KOV3DViewpoint::Perspective) {
        camera.ResetProjectionDirection();
        // The old sight direction has to be stored as the projection direction before the next
        // line replaces it.
        camera.SetProjectionDirection(camera.GetSightDirection());
        camera.SetSightDirection(KOVMathDirectionf(p2 - p1));
    } else {
        const KOVMathDirectionf d = camera.GetSightDirection();
        const KOVMathPointf o = camera.GetOrigin();
        // Only the part of o - p2 along the sight is kept, so the origin moves sideways and stays
        // at its depth.
        camera.SetOrigin(p2 + (((o - p2) * d) * d));
    }
    camera.SetZoom(camera.GetZoom() * (gh / stepY));
    camera.EndModification(0);
}

void MoveOntoTile(KOV2DViewpoint& camera, float gw, float gh, int columns, int rows, int column, int row) {
    float ax = 0.f, ay = 0.f, bx = 0.f, by = 0.f;
    camera.ComputeModelFromPixel(0.f, 0.f, ax, ay, gw, gh, 0.f, 0.f);
    camera.ComputeModelFromPixel(gw, gh, bx, by, gw, gh, 0.f, 0.f);
    // Sorting the two corners makes row 0 start at the smallest model y, whichever way pixel y
    // runs.
    const float vxmin = std::min(ax, bx), vxmax = std::max(ax, bx);
    const float vymin = std::min(ay, by), vymax = std::max(ay, by);
    const float dx = (vxmax - vxmin) / static_cast<float>(columns);
    const float dy = (vymax - vymin) / static_cast<float>(rows);
    const float txmin = vxmin + dx * static_cast<float>(column), tymin = vymin + dy * static_cast<float>(row);
    camera.BeginModification();
    camera.SetAnchor(0);
    camera.SetOrigin(KOVMathPoint2Df((txmin + txmin + dx) * 0.5f, (tymin + tymin + dy) * 0.5f));
    camera.SetZoomType(1);
    float x1 = 0.f, y1 = 0.f, x2 = 0.f, y2 = 0.f;
    camera.ComputeModelFromPixel(0.f, gh, x1, y1, gw, gh, 0.f, 0.f);
    camera.ComputeModelFromPixel(gw, 0.f, x2, y2, gw, gh, 0.f, 0.f);
    // The visible height is measured again after the calls above: if 3 units show and dy is 1, the
    // zoom triples.
    camera.SetZoom(camera.GetZoom() * (y2 - y1) / dy);
    camera.EndModification(0);
}

} // namespace KOVGLTileMoves
