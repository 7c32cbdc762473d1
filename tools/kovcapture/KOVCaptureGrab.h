#pragma once

#include "KOVCaptureOptions.h"
#include "KOVRef.h"
#include "KOVPixelImage.h"
#include "KOVTileAssembly.h"

#include <vector>

class KOVProgressBar;
class KOVViewer;

// What one GrabTiledViewer call gave: the image it returned and the tiles it handed out.
struct KOVGrabOutcome {
    KOVRef<KOVPixelImage> image;
    int columns = 0; // tile grid of the last grab
    int rows = 0;
    int listWidth = 0; // the picture the tile list covers (image-list mode)
    int listHeight = 0;
    std::vector<KOVRef<KOVPixelImage>> list; // --tiles memory: columns x rows entries
    std::vector<KOVDeliveredTile> delivered;        // --tiles callback, in delivery order
    double seconds = 0.0;                           // the grab alone
};

// Grabs the viewer through the capture library with the options' settings. For --tiles files
// the caller has already pointed the library's tile directory at its own.
KOVGrabOutcome KOVRunGrab(KOVViewer& viewer, const KOVCaptureOptions& options, KOVProgressBar* progress);
