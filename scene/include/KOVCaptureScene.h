#pragma once

#include "KOVCaptureOptions.h"

#include <string>

class KOVJobProgress;
class KOVMeshedModel;
class KOVScene;

// The scene kovcapture and kovviewer both draw, so that a capture in the viewer is kovcapture's
// picture of the same scene.

// Reads options.model with its edges (a STEP or IGES file through the CAD reader, any other
// through the mesh loader), or makes the demo terrain (demoMeshTriangles) or the demo part when
// there is no model, as a model that can be meshed for a picture (its scene meshed for a
// window at first). Null with a reason in oError; oNote tells what a partial read left out, or
// that --edges brep has no B-rep to draw. A model's reading shows on iProgress when given.
KOVMeshedModel* KOVLoadCaptureModel(const KOVCaptureOptions& iOptions, std::string& oError,
                                    std::string& oNote, KOVJobProgress* iProgress = nullptr);

// The scene of KOVLoadCaptureModel's model as first meshed; a note goes to stderr.
KOVScene* KOVLoadCaptureScene(const KOVCaptureOptions& iOptions, std::string& oError,
                              KOVJobProgress* iProgress = nullptr);

// The scene of a layout's 2D cell: the demo part's drawing, or the model seen from the top,
// whichever axis its file holds up.
KOVScene* KOVCaptureDrawingOf(const KOVCaptureOptions& iOptions, KOVScene& iModel);
// The same for the options' layout, or null when the layout has no 2D cell.
KOVScene* KOVCaptureDrawingFor(const KOVCaptureOptions& iOptions, KOVScene& iModel);
