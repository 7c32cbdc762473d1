#pragma once

#include "KOVCaptureOptions.h"

#include <string>

class KOVJobProgress;
class KOVScene;

// The scene kovcapture and kovviewer both draw, so that a capture in the viewer is kovcapture's
// picture of the same scene.

// Reads options.model with its feature edges, or makes the demo terrain (demoMeshTriangles) or
// the demo part when there is no model. Null with a reason in oError. A model's reading shows on
// iProgress when given.
KOVScene* KOVLoadCaptureScene(const KOVCaptureOptions& iOptions, std::string& oError,
                              KOVJobProgress* iProgress = nullptr);

// The scene of a layout's 2D cell: the demo part's drawing, or the model seen from the top,
// whichever axis its file holds up.
KOVScene* KOVCaptureDrawingOf(const KOVCaptureOptions& iOptions, KOVScene& iModel);
// The same for the options' layout, or null when the layout has no 2D cell.
KOVScene* KOVCaptureDrawingFor(const KOVCaptureOptions& iOptions, KOVScene& iModel);
