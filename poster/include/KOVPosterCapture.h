#pragma once

#include "KOVCaptureGrab.h"
#include "KOVCaptureOptions.h"
#include "KOVCaptureOutput.h"

#include <string>

class KOVJobProgress;
class KOVViewer;

// Whether the capture is written as a poster, strip by strip while the tiles come: a TIFF or
// PNG of one view, composed by the library, without an area of interest (whose cut and
// resampling need the whole picture).
bool KOVIsPosterCapture(const KOVCaptureOptions& options);

// Grabs the viewer with its tiles handed straight into the file named by -o (TIFF strips
// written as they fill, PNG strips compressed as they fill and laid out at the end), so that
// the picture is never held whole; a grab done in one pass is written from its image. Fills the
// grab's fields of `report`. False with a reason in `error` (the file is then left untouched,
// and no temporary stays beside it), `stopped` set when the progress asked to stop.
bool KOVCapturePoster(KOVViewer& viewer, const KOVCaptureOptions& options, const KOVOutputSettings& settings,
                      KOVJobProgress& progress, KOVCaptureReport& report, std::string& error,
                      bool* stopped = nullptr);
