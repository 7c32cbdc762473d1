#pragma once

// The six planes of a model-to-clip matrix (off-axis frusta included): a point p is inside
// when a.p + d >= 0 for every plane. Used to skip mesh chunks a camera does not see.
class KOVGLFrustum {
public:
    explicit KOVGLFrustum(const double modelToClip[16]);

    // False only when the box is certainly outside: all 8 corners behind one plane.
    bool MayIntersectBox(const float min[3], const float max[3]) const;

private:
    double _planes[6][4];
};
