#pragma once

#include "KOV2DViewpoint.h"
#include "KOV3DViewpoint.h"
#include "KOVScene.h"

// Scenes of the GL tests, built in code so every case knows what it draws.
namespace KOVGLTestScene {

// A lit torus and a box with per-vertex colours, a 5-pixel polyline, a 9-pixel point and a
// label, all around the origin within a radius of about 1.5.
KOVScene* MakeModel();

// Filled polygons, a 5-pixel line, a 9-pixel point and a label in the x-y plane, within
// [-2, 2] x [-1.5, 1.5].
KOVScene* MakeDrawing();

// A camera looking at `scene` from an oblique direction, filling the picture height.
KOV3DViewpoint* MakeCamera(const KOVScene& scene, int projectionType);

// Adds a 5-pixel line through, a 9-pixel point on and a label across the position (px, py)
// (pixels, y down) of a w x h picture drawn with `camera`, in front of the model. The label
// starts 20 pixels left of and 28 below the position in a picture `scale` times as large.
void AddFeaturesAt(KOVScene& scene, const KOVViewpoint& camera, float px, float py, float w, float h,
                   float scale = 1.f);

// A 2D camera showing the whole of `scene`.
KOV2DViewpoint* MakeDrawingCamera(const KOVScene& scene);

} // namespace KOVGLTestScene
