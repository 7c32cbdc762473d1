#pragma once

#include "KOVCaptureOptions.h"

#include <functional>

class KOVPixelImage;
class KOVViewer;

// Captures the viewer at width x height through the capture library, set up as kovcapture's
// grab sets it up for the same options (kovviewer's test holds the two to the same picture), reporting the
// library's progress (0 to 100 over the whole capture) to iProgress. Returns the picture (the caller owns the
// reference) or null.
KOVPixelImage* KOVViewerGrab(KOVViewer& iViewer, const KOVCaptureOptions& iOptions, int iWidth, int iHeight,
                             const std::function<void(int)>& iProgress);
