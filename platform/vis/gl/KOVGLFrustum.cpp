/*
 * Tests axis-aligned boxes against the view volume of a column-major model-to-clip matrix. The
 * constructor derives six planes from it; both queries hold the box's corners against these and
 * then, if no plane decides, against the picture's edges after projection. Doubtful boxes are
 * kept, as possibly visible or Crossing.
 */
#include "KOVGLFrustum.h"

#include <algorithm>

KOVGLFrustum::KOVGLFrustum(const double m[16]) {
    std::copy(m, m + 16, _matrix);
    // Clip-space inequalities -w <= x, y, z <= w, written as planes in model space.
    auto row = [m](int r, int column) { return m[column * 4 + r]; };
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            // The lower side -w <= x becomes row 3 + row 0 >= 0, the upper side x <= w becomes row
            // 3 - row 0 >= 0. The planes are not normalised, so only the sign of a result has
            // meaning, not its size.
            const double sign = side == 0 ? 1. : -1.;
            double* plane = _planes[axis * 2 + side];
            for (int column = 0; column < 4; ++column)
                plane[column] = row(3, column) + sign * row(axis, column);
        }
    }
}

bool KOVGLFrustum::MayIntersectBox(const float min[3], const float max[3]) const {
    for (const auto& plane : _planes) {
        bool allOutside = true;
        for (int corner = 0; corner < 8 && allOutside; ++corner) {
            // The bits of corner choose between min and max: 5, binary 101, takes max x, min y and
            // max z.
            const double x = (corner & 1) ? max[0] : min[0];
            const double y = (corner & 2) ? max[1] : min[1];
            const double z = (corner & 4) ? max[2] : min[2];
            if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] >= 0.)
                allOutside = false;
        }
        if (allOutside)
            return false;
    }
    return !ProjectionMissesPicture(min, max);
}

KOVGLFrustum::Side KOVGLFrustum::Classify(const float min[3], const float max[3]) const {
    bool allInside = true;
    for (const auto& plane : _planes) {
        int inside = 0;
        for (int corner = 0; corner < 8; ++corner) {
            const double x = (corner & 1) ? max[0] : min[0];
            const double y = (corner & 2) ? max[1] : min[1];
            const double z = (corner & 4) ? max[2] : min[2];
            if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] >= 0.)
                ++inside;
        }
        if (inside == 0)
            return Side::Outside;
        // One corner outside rules out Inside, but the loop goes on because a later plane may
        // still have all corners outside.
        allInside &= inside == 8;
    }
    if (allInside)
        return Side::Inside;
    return ProjectionMissesPicture(min, max) ? Side::Outside : Side::Crossing;
}

bool KOVGLFrustum::ProjectionMissesPicture(const float min[3], const float max[3]) const {
    const double* m = _matrix;
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {(corner & 1) ? max[0] : min[0], (corner & 2) ? max[1] : min[1],
                             (corner & 4) ? max[2] : min[2]};
        const double w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
        if (w <= 1e-12)
            return false; // a corner at or behind the eye: the projection says nothing
        for (int axis = 0; axis < 2; ++axis) {
            const double ndc = (m[axis] * p[0] + m[4 + axis] * p[1] + m[8 + axis] * p[2] + m[12 + axis]) / w;
            lo[axis] = std::min(lo[axis], ndc);
            hi[axis] = std::max(hi[axis], ndc);
        }
    }
    // Strict comparisons keep a box that just touches an edge: a lowest x of 1.2 misses the
    // picture, 1.0 does not. Depth is left to the planes.
    return hi[0] < -1. || lo[0] > 1. || hi[1] < -1. || lo[1] > 1.;
}
