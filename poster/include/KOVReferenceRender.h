#pragma once

#include "KOVCaptureOptions.h"
#include "KOVCapturePicture.h"

#include <string>

class KOVViewer;

// The picture a capture should give, drawn without tiles or moved cameras: every viewpoint of
// the viewer drawn once, alone, into its part of one picture of the full size (where the
// capture places it, its window area stretched to the part when the proportions differ), then
// cut to the area of interest and resampled like a capture. Null with a reason in `error` when
// OpenGL cannot draw a part in one pass or memory is short.
KOVPixelImage* KOVRenderReference(KOVViewer& viewer, const KOVCaptureOptions& options,
                                  const KOVPictureFrame& frame, std::string& error);
