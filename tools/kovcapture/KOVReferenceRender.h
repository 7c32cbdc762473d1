#pragma once

#include "KOVCaptureOptions.h"
#include "KOVCapturePicture.h"

#include <string>

class KOVViewer;

// The picture a capture should give, drawn without the capture library: every viewpoint of the
// viewer straight into one offscreen support of the full picture's size, each in its own area
// scaled to that size, then cut to the area of interest and resampled like a capture. Null with
// a reason in `error` when OpenGL cannot draw that size in one pass.
KOVPixelImage* KOVRenderReference(KOVViewer& viewer, const KOVCaptureOptions& options,
                                  const KOVPictureFrame& frame, std::string& error);
