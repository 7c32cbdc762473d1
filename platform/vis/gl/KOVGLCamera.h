#pragma once

#include "KOVMath.h"

class KOVViewpoint;

// What the GL layer needs of a viewpoint's camera for one w x h viewport: the model-to-clip
// matrix that maps continuous pixel positions exactly as ComputeModelFromPixel does, the
// headlight, and the background gradient as a function of the viewport's window y.
//
// Everything that must not change between the tiles of one picture is derived from fields a
// tile camera keeps: depth from the forward axis and the scene bounds (so depth values are the
// same for every tile), the headlight from the forward axis (the projection direction, not the
// tile's sight), the gradient from the picture plane rather than from the viewport.
struct KOVGLCamera {
    double modelToClip[16] = {}; // column-major
    float light[3] = {0.f, 0.f, 1.f};
    // Where the eye is, to tell the faces that turn towards it: the eye itself (w = 1) in
    // perspective, the direction towards it (w = 0) in parallel, zero in 2D. Every tile of a
    // picture shares it.
    float eye[4] = {0.f, 0.f, 0.f, 0.f};
    bool is3D = true;
    // False for a camera that shows nothing (zero field, zero or non-finite sizes, no forward
    // axis): only its background is drawn.
    bool drawable = true;
    // Background gradient parameter at window y (relative to the viewport's bottom edge, in
    // pixels): gradientBase + gradientSlope * y; 0 is the bottom colour, 1 the top one.
    double gradientBase = 0.;
    double gradientSlope = 0.;
};

struct KOVGLSceneBounds {
    KOVMathPointf min;
    KOVMathPointf max;
    bool valid = false;
};

// pixelScale: the support's horizontal pixel scale (1 for square pixels), which divides the
// visible width as ComputeModelFromPixel does. It applies to the model-to-picture mapping only:
// line widths, point sizes and labels are laid out in target pixels and keep their shapes.
// jitterX, jitterY: sub-pixel shift of the picture in pixels (anti-aliasing passes).
KOVGLCamera KOVGLMakeCamera(const KOVViewpoint& viewpoint, int width, int height,
                            const KOVGLSceneBounds& bounds, double pixelScale, double jitterX,
                            double jitterY);
