#pragma once

// The six planes of a model-to-clip matrix (off-axis frusta included): a point p is inside
// when a.p + d >= 0 for every plane. Used to skip mesh chunks a camera does not see.
class KOVGLFrustum {
public:
    explicit KOVGLFrustum(const double modelToClip[16]);

    // False only when the box is certainly outside: all 8 corners behind one plane, or, when
    // the box lies wholly in front of the eye, its projected corners all beside the picture.
    // The second test catches boxes near a corner of a narrow tile frustum, which straddle two
    // side planes without being behind either.
    bool MayIntersectBox(const float min[3], const float max[3]) const;

    enum class Side { Outside, Inside, Crossing };
    // Outside as MayIntersectBox finds it; Inside when all corners are inside every plane.
    Side Classify(const float min[3], const float max[3]) const;

private:
    bool ProjectionMissesPicture(const float min[3], const float max[3]) const;

    double _matrix[16];
    double _planes[6][4];
};
