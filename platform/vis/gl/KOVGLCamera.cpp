#include "KOVGLCamera.h"

#include "KOV2DViewpoint.h"
#include "KOV3DViewpoint.h"

#include <algorithm>
#include <cmath>

namespace {
double Dot3(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Row `row` of a column-major matrix: coefficients of x, y, z and the constant.
void SetRow(double m[16], int row, double cx, double cy, double cz, double constant) {
    m[row] = cx;
    m[4 + row] = cy;
    m[8 + row] = cz;
    m[12 + row] = constant;
}

void SetRowFromAxis(double m[16], int row, const double axis[3], double scale, double constant) {
    SetRow(m, row, axis[0] * scale, axis[1] * scale, axis[2] * scale, constant);
}

// Range of forward-axis coordinates (dot with f, minus `offset`) over the 8 bound corners.
void ForwardRange(const KOVGLSceneBounds& bounds, const double forward[3], double offset, double& lo,
                  double& hi) {
    lo = 1e300;
    hi = -1e300;
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {(corner & 1) ? bounds.max.x : bounds.min.x,
                             (corner & 2) ? bounds.max.y : bounds.min.y,
                             (corner & 4) ? bounds.max.z : bounds.min.z};
        const double d = Dot3(p, forward) - offset;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
}

// Adds a pixel shift to the clip x and y rows: ndc += 2 * shift / size, scaled by clip w.
void AddJitter(double m[16], int width, int height, double jitterX, double jitterY) {
    const double sx = 2. * jitterX / width, sy = 2. * jitterY / height;
    for (int column = 0; column < 4; ++column) {
        m[column * 4 + 0] += sx * m[column * 4 + 3];
        m[column * 4 + 1] += sy * m[column * 4 + 3];
    }
}

void MakePerspective(const KOV3DPictureFrame& frame, double aspect, const KOVGLSceneBounds& bounds,
                     double m[16]) {
    const double eyeForward = Dot3(frame.origin, frame.forward);
    double lo = 1., hi = 2.;
    if (bounds.valid)
        ForwardRange(bounds, frame.forward, eyeForward, lo, hi);
    // A little room in front and behind so that the nearest and farthest points are not
    // clipped; the near plane stays in front of the eye even when the eye is inside the model.
    double far = std::max(hi, 1e-3) * 1.02 + 1e-6;
    double near = std::max(lo * 0.98, far * 1e-4);
    const double t = frame.halfHeight;
    const double r[3] = {frame.right[0] - frame.centerX * frame.forward[0],
                         frame.right[1] - frame.centerX * frame.forward[1],
                         frame.right[2] - frame.centerX * frame.forward[2]};
    const double u[3] = {frame.up[0] - frame.centerY * frame.forward[0],
                         frame.up[1] - frame.centerY * frame.forward[1],
                         frame.up[2] - frame.centerY * frame.forward[2]};
    SetRowFromAxis(m, 0, r, 1. / (t * aspect), -Dot3(r, frame.origin) / (t * aspect));
    SetRowFromAxis(m, 1, u, 1. / t, -Dot3(u, frame.origin) / t);
    const double a = (far + near) / (far - near), b = -2. * far * near / (far - near);
    SetRowFromAxis(m, 2, frame.forward, a, -a * eyeForward + b);
    SetRowFromAxis(m, 3, frame.forward, 1., -eyeForward);
}

void MakeParallel(const KOV3DPictureFrame& frame, double aspect, const KOVGLSceneBounds& bounds,
                  double m[16]) {
    // Depth is measured from the model's own frame, not from O: a tile moves O sideways and
    // the depth values must not move with it.
    double lo = -1., hi = 1.;
    if (bounds.valid)
        ForwardRange(bounds, frame.forward, 0., lo, hi);
    const double margin = std::max(1e-6, (hi - lo) * 0.02);
    lo -= margin;
    hi += margin;
    const double t = frame.halfHeight;
    SetRowFromAxis(m, 0, frame.right, 1. / (t * aspect), -Dot3(frame.right, frame.origin) / (t * aspect));
    SetRowFromAxis(m, 1, frame.up, 1. / t, -Dot3(frame.up, frame.origin) / t);
    SetRowFromAxis(m, 2, frame.forward, 2. / (hi - lo), -(hi + lo) / (hi - lo));
    SetRow(m, 3, 0., 0., 0., 1.);
}

double BoundsCenterAlong(const KOVGLSceneBounds& bounds, const double axis[3]) {
    if (!bounds.valid)
        return 0.;
    const double c[3] = {0.5 * (bounds.min.x + bounds.max.x), 0.5 * (bounds.min.y + bounds.max.y),
                         0.5 * (bounds.min.z + bounds.max.z)};
    return Dot3(c, axis);
}

// aspect: the visible width over the visible height, the pixel scale included.
KOVGLCamera Make3D(const KOV3DViewpoint& viewpoint, int height, const KOVGLSceneBounds& bounds,
                   double aspect) {
    KOVGLCamera camera;
    const KOV3DPictureFrame frame = viewpoint.GetPictureFrame();
    if (frame.perspective)
        MakePerspective(frame, aspect, bounds, camera.modelToClip);
    else
        MakeParallel(frame, aspect, bounds, camera.modelToClip);
    for (int i = 0; i < 3; ++i) {
        camera.light[i] = static_cast<float>(frame.forward[i]);
        camera.eye[i] = static_cast<float>(frame.perspective ? frame.origin[i] : -frame.forward[i]);
    }
    camera.eye[3] = frame.perspective ? 1.f : 0.f;
    // The gradient spans the zoom-1 picture height: it is fixed to the view direction
    // (perspective) or to the model's height across the view (parallel), which every tile
    // camera shares, so tiles show their share of it.
    const double tanHalf = std::max(1e-9, std::tan(0.5 * static_cast<double>(viewpoint.GetFieldAngle())));
    const double t = frame.halfHeight;
    if (frame.perspective) {
        camera.gradientBase = 0.5 + 0.5 * (frame.centerY - t) / tanHalf;
        camera.gradientSlope = t / (height * tanHalf);
    } else {
        const double span = std::max(1e-9, static_cast<double>(viewpoint.GetFocusDistance()) * tanHalf);
        const double axisHeight = Dot3(frame.origin, frame.up) - BoundsCenterAlong(bounds, frame.up);
        camera.gradientBase = 0.5 + 0.5 * (axisHeight - t) / span;
        camera.gradientSlope = t / (height * span);
    }
    return camera;
}

KOVGLCamera Make2D(const KOV2DViewpoint& viewpoint, int height, const KOVGLSceneBounds& bounds,
                   double aspect) {
    KOVGLCamera camera;
    camera.is3D = false;
    const double halfHeight = 0.5 * viewpoint.GetVisibleHeight();
    const double halfWidth = halfHeight * aspect;
    const KOVMathPoint2Df origin = viewpoint.GetOrigin();
    double* m = camera.modelToClip;
    SetRow(m, 0, 1. / halfWidth, 0., 0., -origin.x / halfWidth);
    SetRow(m, 1, 0., 1. / halfHeight, 0., -origin.y / halfHeight);
    SetRow(m, 2, 0., 0., 0., 0.);
    SetRow(m, 3, 0., 0., 0., 1.);
    const double centerY = bounds.valid ? 0.5 * (bounds.min.y + bounds.max.y) : 0.;
    const double span = std::max(1e-9, 0.5 * static_cast<double>(viewpoint.GetBaseHeight()));
    camera.gradientBase = 0.5 + 0.5 * (origin.y - halfHeight - centerY) / span;
    camera.gradientSlope = 2. * halfHeight / (height * 2. * span);
    return camera;
}

bool AllFinite(const double m[16]) {
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i]))
            return false;
    return true;
}

bool Usable(const KOV3DPictureFrame& frame) {
    const double forward = Dot3(frame.forward, frame.forward);
    return frame.halfHeight > 0. && std::isfinite(frame.halfHeight) && forward > 0.5 &&
           std::isfinite(frame.centerX) && std::isfinite(frame.centerY);
}
} // namespace

KOVGLCamera KOVGLMakeCamera(const KOVViewpoint& viewpoint, int width, int height,
                            const KOVGLSceneBounds& bounds, double pixelScale, double jitterX,
                            double jitterY) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    const double aspect = static_cast<double>(width) / height / (pixelScale > 0. ? pixelScale : 1.);
    KOVGLCamera camera;
    if (const auto* camera3D = dynamic_cast<const KOV3DViewpoint*>(&viewpoint)) {
        if (!Usable(camera3D->GetPictureFrame())) {
            camera.drawable = false;
            return camera;
        }
        camera = Make3D(*camera3D, height, bounds, aspect);
    } else if (const auto* camera2D = dynamic_cast<const KOV2DViewpoint*>(&viewpoint)) {
        const double visible = camera2D->GetVisibleHeight();
        if (!(visible > 0.) || !std::isfinite(visible)) {
            camera.drawable = false;
            camera.is3D = false;
            return camera;
        }
        camera = Make2D(*camera2D, height, bounds, aspect);
    }
    if (jitterX != 0. || jitterY != 0.)
        AddJitter(camera.modelToClip, width, height, jitterX, jitterY);
    camera.drawable = AllFinite(camera.modelToClip);
    if (!camera.drawable)
        camera.gradientBase = camera.gradientSlope = 0.;
    return camera;
}
