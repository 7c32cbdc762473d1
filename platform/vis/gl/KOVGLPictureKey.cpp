/*
 * Compares picture keys field by field, down to the camera of each view.
 */
#include "KOVGLPictureKey.h"

#include <algorithm>

namespace {
// Exact comparison without tolerance: the smallest difference in a matrix entry makes another
// camera.
bool SameCamera(const KOVGLCamera& a, const KOVGLCamera& b) {
    return std::equal(a.modelToClip, a.modelToClip + 16, b.modelToClip) &&
           std::equal(a.light, a.light + 3, b.light) && a.is3D == b.is3D && a.drawable == b.drawable &&
           a.gradientBase == b.gradientBase && a.gradientSlope == b.gradientSlope;
}

bool SameView(const KOVGLPictureKey::View& a, const KOVGLPictureKey::View& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.sceneId == b.sceneId &&
           SameCamera(a.camera, b.camera);
}
} // namespace

// A key that is not valid equals nothing, not even itself, so a default key never matches. Passing
// both ends of both view lists makes lists of different length unequal, and the order of the views
// counts.
bool operator==(const KOVGLPictureKey& a, const KOVGLPictureKey& b) {
    return a.valid && b.valid && a.width == b.width && a.height == b.height && a.samples == b.samples &&
           a.uniformBackground == b.uniformBackground &&
           std::equal(a.background, a.background + 4, b.background) && a.blanking == b.blanking &&
           a.culling == b.culling && a.pixelScale == b.pixelScale && a.jitterX == b.jitterX &&
           a.jitterY == b.jitterY && a.sizeScale == b.sizeScale &&
           std::equal(a.views.begin(), a.views.end(), b.views.begin(), b.views.end(), SameView);
}
