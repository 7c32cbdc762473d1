#pragma once

#include "KOVCaptureOptions.h"
#include "KOVCaptureOutput.h"

#include <string>

class KOVCaptureInterrupt;
class KOVProgressBar;
class KOVSceneViewer;

// Captures the options' picture of the scene read (the poster streamed into its file, the
// tiles grabbed and put together, or a reference render) and writes it, filling the report,
// its peak memory too. The exit code (KOVCaptureExit); a failure is said on stderr and kept in
// `failure`. `maxPixel` bounds the full picture when an area of interest is set.
int KOVCaptureOnePicture(const KOVCaptureOptions& options, int maxPixel, KOVSceneViewer& scene,
                         KOVProgressBar& progress, KOVCaptureInterrupt& interrupt, KOVCaptureReport& report,
                         std::string& failure);
