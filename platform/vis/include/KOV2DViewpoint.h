#pragma once

#include "KOVMath.h"
#include "KOVViewpoint.h"

// 2D camera: the model point at the picture centre (anchor 0), and a zoom: the visible model
// height is base height / zoom, the width follows the target's aspect (zoom type 1, fit
// height) divided by the support's horizontal pixel scale. Model y goes up, pixel y down.
class KOV_PLATFORM_API KOV2DViewpoint : public KOVViewpoint {
public:
    static const char* ClassName() { return "KOV2DViewpoint"; }
    const char* GetClassName() const override { return ClassName(); }
    int IsAKindOf(const char* className) const override;

    KOV2DViewpoint();
    KOV2DViewpoint(const KOV2DViewpoint& other);
    KOV2DViewpoint& operator=(const KOV2DViewpoint& other) {
        CopyCameraFrom(other);
        return *this;
    }
    using KOVViewpoint::operator=;
    KOVViewpoint* FullClone() const override;
    void CopyCameraFrom(const KOVViewpoint& other) override;

    // Model x, y of continuous position (px, py) (y down) of a w x h area; the second
    // projection parameter is the support's horizontal pixel scale (KOVPixelScale.h).
    void ComputeModelFromPixel(float px, float py, float& modelX, float& modelY, float w, float h,
                               float firstProjection, float secondProjection) const;

    void SetAnchor(int anchor) { _anchor = anchor; }
    int GetAnchor() const { return _anchor; }
    void SetOrigin(const KOVMathPoint2Df& origin) { _origin = origin; }
    KOVMathPoint2Df GetOrigin() const { return _origin; }
    void SetZoomType(int type) { _zoomType = type; }
    int GetZoomType() const { return _zoomType; }
    float GetBaseHeight() const { return _baseHeight; }
    void SetBaseHeight(float height) { _baseHeight = height; }
    float GetVisibleHeight() const { return _baseHeight / GetZoom(); }

protected:
    ~KOV2DViewpoint() override;

private:
    KOVMathPoint2Df _origin{0.f, 0.f};
    float _baseHeight = 1.f;
    int _anchor = 0;
    int _zoomType = 1;
};
