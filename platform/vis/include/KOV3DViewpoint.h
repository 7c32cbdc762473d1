#pragma once

#include "KOVMath.h"
#include "KOVViewpoint.h"

// The camera's picture frame, in double precision so that the GL projection and
// ComputeModelFromPixel derive from the same numbers: the eye (perspective) or the point the
// axis goes through (parallel), the unit axes right, up and forward, the picture centre and
// half-height (at unit distance along forward for perspective, in model units for parallel).
struct KOV3DPictureFrame {
    double origin[3];
    double right[3];
    double up[3];
    double forward[3];
    double centerX;
    double centerY;
    double halfHeight;
    bool perspective;
};

// 3D camera. State: origin O (the eye in perspective), sight direction S, up U, an optional
// projection direction D (unset: D follows S), zoom Z, projection type (1 perspective,
// 0 parallel), vertical field angle A at zoom 1, focus distance F.
//
// Picture frame: f = D (or S), r = normalize(f x U), u = r x f; the picture plane is normal to
// f. The zoom fixes the visible height, the width follows the target's aspect (fit height)
// divided by the support's horizontal pixel scale (1 for square pixels).
// Perspective: half-height tan(A/2)/Z at unit distance, the picture centre where S meets the
// plane, (S.r, S.u)/(S.f). Parallel: half-height F tan(A/2)/Z, centred on the axis through O
// along f. Setting the projection direction to the current sight and then moving the sight
// gives an off-axis frustum whose centre is the new sight ray: exactly one tile of the
// picture.
class KOV_PLATFORM_API KOV3DViewpoint : public KOVViewpoint {
public:
    static const char* ClassName() { return "KOV3DViewpoint"; }
    const char* GetClassName() const override { return ClassName(); }
    int IsAKindOf(const char* className) const override;

    enum ProjectionType { Parallel = 0, Perspective = 1 };

    KOV3DViewpoint();
    KOV3DViewpoint(const KOV3DViewpoint& other);
    KOV3DViewpoint& operator=(const KOV3DViewpoint& other) {
        CopyCameraFrom(other);
        return *this;
    }
    using KOVViewpoint::operator=;
    KOVViewpoint* FullClone() const override;
    void CopyCameraFrom(const KOVViewpoint& other) override;

    // Ray through continuous position (px, py) (y down) of a w x h area drawn with this
    // camera; p1 nearer, p2 farther, both on the ray. The projection parameters are the
    // support's: a positive first one sets the distance d of p1 from the eye (perspective) or
    // the picture plane through O (parallel), otherwise d = 1; p2 lies at d + F. The second is
    // the horizontal pixel scale (KOVPixelScale.h).
    void ComputeModelFromPixel(float px, float py, KOVMathPointf& p1, KOVMathPointf& p2, float w, float h,
                               float firstProjection, float secondProjection) const;

    KOVMathDirectionf GetSightDirection() const { return _sight; }
    void SetSightDirection(const KOVMathDirectionf& sight) { _sight = sight; }
    void ResetProjectionDirection() { _hasProjectionDirection = false; }
    void SetProjectionDirection(const KOVMathDirectionf& direction) {
        _projectionDirection = direction;
        _hasProjectionDirection = true;
    }
    bool HasProjectionDirection() const { return _hasProjectionDirection; }
    KOVMathDirectionf GetProjectionDirection() const {
        return _hasProjectionDirection ? _projectionDirection : _sight;
    }
    KOVMathPointf GetOrigin() const { return _origin; }
    void SetOrigin(const KOVMathPointf& origin) { _origin = origin; }
    KOVMathDirectionf GetUpDirection() const { return _up; }
    void SetUpDirection(const KOVMathDirectionf& up) { _up = up; }
    int GetProjectionType() const { return _projectionType; }
    void SetProjectionType(int type) { _projectionType = type; }
    float GetFieldAngle() const { return _fieldAngle; } // radians
    void SetFieldAngle(float radians) { _fieldAngle = radians; }
    float GetFocusDistance() const { return _focusDistance; }
    void SetFocusDistance(float distance) { _focusDistance = distance; }

    // Frame of the current camera (fit height: the half-width is halfHeight * w / h divided by
    // the pixel scale).
    KOV3DPictureFrame GetPictureFrame() const;

    // Host helper: looks at the box [min, max] from `direction` (towards the model) so that it
    // fills the picture height with a small margin. Keeps projection type and field angle.
    void FrameBox(const KOVMathPointf& min, const KOVMathPointf& max, const KOVMathDirectionf& direction,
                  const KOVMathDirectionf& up);

protected:
    ~KOV3DViewpoint() override;

private:
    KOVMathPointf _origin{0.f, 0.f, 10.f};
    KOVMathDirectionf _sight{0.f, 0.f, -1.f};
    KOVMathDirectionf _up{0.f, 1.f, 0.f};
    KOVMathDirectionf _projectionDirection{0.f, 0.f, -1.f};
    bool _hasProjectionDirection = false;
    int _projectionType = Perspective;
    float _fieldAngle = 0.5235988f; // 30 degrees
    float _focusDistance = 10.f;
};
