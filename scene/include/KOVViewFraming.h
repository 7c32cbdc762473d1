#pragma once

#include "KOVMath.h"

#include <string>

class KOV3DViewpoint;
class KOVScene;

// A preset view of a model whose up axis is `up` ('x', 'y' or 'z'): the sight direction
// (towards the model) and the picture's up. The views of a z-up model are the CAD ones (front
// looks along +y); for another axis they are turned with the model: y up looks at the front
// along -z (glTF's front faces +z), x up along +z.
struct KOVPresetView {
    KOVMathDirectionf sight;
    KOVMathDirectionf up;
};
KOVPresetView KOVPresetViewOf(const std::string& view, char up);

// A copy of the scene turned so that its up axis is z: a 2D viewpoint, which draws the x-y
// plane, then shows it from the top. The caller owns the new scene.
KOVScene* KOVSceneTurnedToZUp(const KOVScene& scene, char up);

// The up axis a model file is written in, from its extension: y for the formats whose files
// are y-up by definition or by assimp's conversion on import (glTF/GLB, OBJ, 3DS, FBX,
// Collada), z (the CAD convention) for the others. An empty path (the demo part) is z-up.
char KOVDefaultUpAxis(const std::string& path);

// Looks at the scene from `view` and frames it in a viewport of pixelWidth x pixelHeight: its
// points, projected with the camera, are centred, and their outline fills 90% of the limiting
// side, times `zoom`; the zoom is lowered where a label would run out of that share. False
// (camera untouched) for a scene without points.
bool KOVFrameScene(KOV3DViewpoint& viewpoint, const KOVScene& scene, const KOVPresetView& view,
                   int pixelWidth, int pixelHeight, double zoom);
