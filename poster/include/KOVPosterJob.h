#pragma once

#include "KOVCaptureOptions.h"
#include "KOVCaptureOutput.h"

#include <string>

class KOVJobProgress;
class KOVPixelImage;
class KOVSceneViewer;
class KOVViewer;
template <class T> class KOVRef;

// A poster job for a host: a viewer (the host's own, or one built from a model) captured at any
// size and written to a file, streamed as the tiles come where the file allows it, followed
// phase by phase and stoppable. kovviewer and the Python module are such hosts.

// What a poster job gave.
struct KOVPosterResult {
    bool written = false;    // options.output (or the tile files) holds the picture
    bool stopped = false;    // the progress asked to stop: nothing written, no temporary left
    std::string error;       // why nothing was written
    KOVCaptureReport report; // size, tile grid, viewpoints, seconds of each phase, what was written
};

// How the file is written: options.xDpi and yDpi, compression, zstd, quality, and the
// file's description of the options' model and view, written by "KOVVisTiling" and its version.
KOVOutputSettings KOVOutputSettingsOf(const KOVCaptureOptions& options);

// Captures the viewer as it stands (its viewpoints, cameras and layout) at options.width x
// options.height (0: the viewer's drawing area) with the options' picture settings (format,
// samples, background, screen sizes, blanking, area of interest, threads) and writes:
// - options.output as PNG or TIFF (BigTIFF when large) of one viewpoint without an area of
//   interest: strip by strip as the tiles come, never holding the picture;
// - options.output otherwise (BMP, several viewpoints, an area of interest): the picture
//   composed in memory, then written;
// - with options.tiles Files and no output: the tile files, into options.tileDir (empty: a new
//   directory under the platform's temporary one), listed in the report.
// Phases "capturing" and "writing" on `progress`, which can stop the job at any tile: a stopped
// or failed job leaves no file and no temporary beside it (a file of that name stays as it was).
// The viewer is put back as it was, its multisampling too.
KOVPosterResult KOVWritePoster(KOVViewer& viewer, const KOVCaptureOptions& options, KOVJobProgress& progress);

// The same on the options' scene (KOVSceneViewer): the model read first ("reading"), a viewer of
// the options' window with the layout's viewpoints, then the poster.
KOVPosterResult KOVWriteModelPoster(const KOVCaptureOptions& options, KOVJobProgress& progress);

// The same on a scene already read (a host that captures one model several times, as a batch
// does): a new viewer of the options' window on it, the model meshed for the picture, then the
// poster. The scene's viewer is the one captured until the next call.
KOVPosterResult KOVWriteScenePoster(KOVSceneViewer& scene, const KOVCaptureOptions& options,
                                    KOVJobProgress& progress);

// The picture of KOVWriteScenePoster held in memory instead of a file (options.output is not
// used): composed whole, in the options' format, lines bottom first. `picture` is set when
// result.written, which then means the picture is there; "capturing" is the one phase.
KOVPosterResult KOVGrabScenePicture(KOVSceneViewer& scene, const KOVCaptureOptions& options,
                                    KOVJobProgress& progress, KOVRef<KOVPixelImage>& picture);

// The "writing" phase of a picture already grabbed, to options.output with `settings`: fills the
// report's output, size and seconds. False with a reason.
bool KOVWriteGrabbedPicture(KOVPixelImage& picture, const KOVCaptureOptions& options,
                            const KOVOutputSettings& settings, KOVJobProgress& progress,
                            KOVCaptureReport& report, std::string& error);
