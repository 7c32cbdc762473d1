#include "KOVGLFrustum.h"

KOVGLFrustum::KOVGLFrustum(const double m[16]) {
    // Clip-space inequalities -w <= x, y, z <= w, written as planes in model space.
    auto row = [m](int r, int column) { return m[column * 4 + r]; };
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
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
            const double x = (corner & 1) ? max[0] : min[0];
            const double y = (corner & 2) ? max[1] : min[1];
            const double z = (corner & 4) ? max[2] : min[2];
            if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] >= 0.)
                allOutside = false;
        }
        if (allOutside)
            return false;
    }
    return true;
}
