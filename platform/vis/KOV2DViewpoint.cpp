/*
 * Turns pixels of a flat picture into model coordinates, using the camera's origin and visible
 * height. FullClone goes through the copy constructor, which relies on CopyCameraFrom for the
 * camera fields.
 */
#include "KOV2DViewpoint.h"

#include "KOVPixelScale.h"

#include <cstring>

KOV2DViewpoint::KOV2DViewpoint() = default;

KOV2DViewpoint::KOV2DViewpoint(const KOV2DViewpoint& other) : KOVViewpoint(other) {
    CopyCameraFrom(other);
}

KOV2DViewpoint::~KOV2DViewpoint() = default;

int KOV2DViewpoint::IsAKindOf(const char* className) const {
    if (className && std::strcmp(className, ClassName()) == 0)
        return 1;
    return KOVViewpoint::IsAKindOf(className);
}

KOVViewpoint* KOV2DViewpoint::FullClone() const {
    return new KOV2DViewpoint(*this);
}

void KOV2DViewpoint::CopyCameraFrom(const KOVViewpoint& other) {
    KOVViewpoint::CopyCameraFrom(other);
    // A viewpoint of another kind has no 2D camera to give, so only the base part is copied from
    // it.
    const auto* camera = dynamic_cast<const KOV2DViewpoint*>(&other);
    if (!camera || camera == this)
        return;
    _origin = camera->_origin;
    _baseHeight = camera->_baseHeight;
    _anchor = camera->_anchor;
    _zoomType = camera->_zoomType;
}

void KOV2DViewpoint::ComputeModelFromPixel(float px, float py, float& modelX, float& modelY, float w, float h,
                                           float /*firstProjection*/, float secondProjection) const {
    const double width = w > 0.f ? w : 1.;
    const double height = h > 0.f ? h : 1.;
    // Only anchor 0 (origin at the picture centre) and fit height exist on this platform.
    const double unitsPerPixel = static_cast<double>(GetVisibleHeight()) / height;
    // Pixel rows grow downwards but model y grows upwards, hence the reversed subtraction. With 50
    // units visible over 100 rows, a pixel is 0.5 units and row 0 lies 25 above the origin.
    modelX =
        static_cast<float>(_origin.x + (px - 0.5 * width) * unitsPerPixel / KOVPixelScale(secondProjection));
    modelY = static_cast<float>(_origin.y + (0.5 * height - py) * unitsPerPixel);
}
