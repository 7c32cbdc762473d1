/*
 * Holds a camera in space and derives from it the picture frame: three perpendicular axes, the
 * picture centre and half its height. ComputeModelFromPixel builds on that frame to turn a pixel
 * into two points of its line of sight, and FrameBox sets the camera so that a box fits the
 * picture. The frame is computed anew on each call, so a camera change needs no update step.
 */
#include "KOV3DViewpoint.h"

#include "KOVMath.h"
#include "KOVPixelScale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
using Vec3d = KOVMathVectord;

Vec3d Normalized(const Vec3d& v) {
    const double n = std::sqrt(KOVDot(v, v));
    // A zero vector stays zero instead of becoming NaN through the division.
    return n > 0. ? Vec3d{v.x / n, v.y / n, v.z / n} : Vec3d{0., 0., 0.};
}
void Store(const Vec3d& v, double out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Right axis of the frame; an up direction parallel to forward would leave it undefined, so
// fall back to the model axis least aligned with forward rather than produce NaNs.
Vec3d RightAxis(const Vec3d& forward, const Vec3d& up) {
    Vec3d right = KOVCross(forward, up);
    // The squared length is compared, so for unit vectors the fallback starts at an angle of about
    // a millionth of a radian.
    if (KOVDot(right, right) > 1e-12)
        return Normalized(right);
    // A forward axis close to z would make the product with z vanish as well, so y takes its place
    // there.
    const Vec3d fallback = std::fabs(forward.z) < 0.9 ? Vec3d{0., 0., 1.} : Vec3d{0., 1., 0.};
    return Normalized(KOVCross(forward, fallback));
}
} // namespace

KOV3DViewpoint::KOV3DViewpoint() = default;

KOV3DViewpoint::KOV3DViewpoint(const KOV3DViewpoint& other) : KOVViewpoint(other) {
    CopyCameraFrom(other);
}

KOV3DViewpoint::~KOV3DViewpoint() = default;

int KOV3DViewpoint::IsAKindOf(const char* className) const {
    if (className && std::strcmp(className, ClassName()) == 0)
        return 1;
    return KOVViewpoint::IsAKindOf(className);
}

KOVViewpoint* KOV3DViewpoint::FullClone() const {
    return new KOV3DViewpoint(*this);
}

void KOV3DViewpoint::CopyCameraFrom(const KOVViewpoint& other) {
    KOVViewpoint::CopyCameraFrom(other);
    const auto* camera = dynamic_cast<const KOV3DViewpoint*>(&other);
    if (!camera || camera == this)
        return;
    _origin = camera->_origin;
    _sight = camera->_sight;
    _up = camera->_up;
    _projectionDirection = camera->_projectionDirection;
    _hasProjectionDirection = camera->_hasProjectionDirection;
    _projectionType = camera->_projectionType;
    _fieldAngle = camera->_fieldAngle;
    _focusDistance = camera->_focusDistance;
}

KOV3DPictureFrame KOV3DViewpoint::GetPictureFrame() const {
    KOV3DPictureFrame frame{};
    const Vec3d forward = Normalized(KOVMathVectordOf(GetProjectionDirection()));
    const Vec3d right = RightAxis(forward, KOVMathVectordOf(_up));
    // Right and forward are perpendicular unit vectors, so this product needs no normalising. It
    // also straightens an up direction that leans towards forward: looking along -z with y up
    // gives right = +x and up = +y.
    const Vec3d up = KOVCross(right, forward);
    frame.origin[0] = _origin.x;
    frame.origin[1] = _origin.y;
    frame.origin[2] = _origin.z;
    Store(right, frame.right);
    Store(up, frame.up);
    Store(forward, frame.forward);
    frame.perspective = _projectionType == Perspective;
    const double zoom = GetZoom() > 0.f ? GetZoom() : 1.;
    const double tanHalf = std::tan(0.5 * static_cast<double>(_fieldAngle));
    if (frame.perspective) {
        const Vec3d sight = KOVMathVectordOf(_sight);
        const double along = KOVDot(sight, forward);
        // A sight that does not cross the picture plane ahead has no picture centre; the
        // picture then stays centred on the projection direction.
        frame.centerX = along > 0. ? KOVDot(sight, right) / along : 0.;
        frame.centerY = along > 0. ? KOVDot(sight, up) / along : 0.;
        // Perspective sizes are per unit of depth, parallel ones are in model units. With a half
        // angle of 45 degrees and zoom 2 this is 0.5; a parallel view with focus distance 10 gets
        // 5, which is what perspective shows at that depth.
        frame.halfHeight = tanHalf / zoom;
    } else {
        frame.centerX = 0.;
        frame.centerY = 0.;
        frame.halfHeight = static_cast<double>(_focusDistance) * tanHalf / zoom;
    }
    return frame;
}

void KOV3DViewpoint::ComputeModelFromPixel(float px, float py, KOVMathPointf& p1, KOVMathPointf& p2, float w,
                                           float h, float firstProjection, float secondProjection) const {
    const KOV3DPictureFrame frame = GetPictureFrame();
    const double width = w > 0.f ? w : 1.;
    const double height = h > 0.f ? h : 1.;
    const double halfWidth = frame.halfHeight * width / height / KOVPixelScale(secondProjection);
    // Column 0 maps to the left edge and column width to the right one; row 0 is the top edge, so
    // y runs the other way.
    const double x = frame.centerX + (2. * px / width - 1.) * halfWidth;
    const double y = frame.centerY + (1. - 2. * py / height) * frame.halfHeight;
    // Depths along the forward axis: from the eye (perspective) or the plane through O (parallel).
    const double near = firstProjection > 0.f ? firstProjection : 1.;
    // The second point only has to differ from the first to fix the line, so a focus distance that
    // is not positive is replaced by 1. Near 1 and focus distance 10 give depths 1 and 11.
    const double far = near + (_focusDistance > 0.f ? static_cast<double>(_focusDistance) : 1.);
    const double* o = frame.origin;
    const double* r = frame.right;
    const double* u = frame.up;
    const double* f = frame.forward;
    auto at = [&](double depth) {
        double p[3];
        for (int i = 0; i < 3; ++i)
            p[i] = frame.perspective ? o[i] + depth * (f[i] + x * r[i] + y * u[i])
                                     : o[i] + x * r[i] + y * u[i] + depth * f[i];
        return KOVMathPointf(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
    };
    p1 = at(near);
    p2 = at(far);
}

void KOV3DViewpoint::FrameBox(const KOVMathPointf& min, const KOVMathPointf& max,
                              const KOVMathDirectionf& direction, const KOVMathDirectionf& up) {
    const KOVMathPointf center((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f);
    // The lower bound keeps the distance above zero for a box that is a single point.
    const float radius = std::max(0.5f * (max - min).Norm(), 1e-6f);
    // 10% margin: the bounding sphere fits the picture height with room to spare.
    const float distance = radius * 1.1f / std::sin(0.5f * _fieldAngle);
    _sight = direction;
    _up = up;
    _hasProjectionDirection = false;
    _origin = center + (-distance) * direction;
    _focusDistance = distance;
    // The distance was worked out for zoom 1; an older zoom would crop or shrink the box.
    SetZoom(1.f);
}
