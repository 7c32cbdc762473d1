#pragma once

#include "KOVCaptureOptions.h"
#include "KOVMMediaTileFileFailure.h"
#include "KOVPixelImage.h"
#include "KOVRef.h"
#include "KOVTileAssembly.h"

#include <functional>
#include <vector>

class KOVMMediaCaptureViewer;
class KOVJobProgress;
class KOVViewer;

// What one GrabTiledViewer call gave: the image it returned and the tiles it handed out.
struct KOVGrabOutcome {
    KOVRef<KOVPixelImage> image;
    int columns = 0; // tile grid of the last grab
    int rows = 0;
    int listWidth = 0; // the picture the tile list covers (image-list mode)
    int listHeight = 0;
    std::vector<KOVRef<KOVPixelImage>> list;                // --tiles memory: columns x rows entries
    std::vector<KOVDeliveredTile> delivered;                // --tiles callback, in delivery order
    double seconds = 0.0;                                   // the grab alone
    std::vector<KOVMMediaTileFileFailure> tileFileFailures; // --tiles files: tiles not in place
    bool stopped = false; // the progress asked to stop: no image, no tiles, no tile files
};

// Takes each tile of a grab as it is handed out, at its position in the tile's physical units.
using KOVTileSink = std::function<void(const KOVPixelImage& tile, float x, float y)>;

// Sets what shapes the picture (area of interest, format, threads, blanking, background, screen
// sizes) as kovcapture's options say: every host of these options captures the same picture.
void KOVApplyPictureOptions(KOVMMediaCaptureViewer& capture, const KOVCaptureOptions& options);

// Grabs the viewer through the capture library with the options' settings. For --tiles files
// the caller has already pointed the library's tile directory at its own. With a sink the
// tiles go to it as they come and no picture of them is made (a single pass still gives its
// image). `progress`, when given, follows the grab over all the viewer's viewpoints (the
// caller begins and ends the phase), is told of each tile handed out, and can stop it.
KOVGrabOutcome KOVRunGrab(KOVViewer& viewer, const KOVCaptureOptions& options, KOVJobProgress* progress,
                          const KOVTileSink* sink = nullptr);
