#pragma once

#include "KOVCaptureGrab.h"
#include "KOVCaptureOptions.h"
#include "KOVCapturePicture.h"
#include "KOVMMediaTileFileFailure.h"
#include "KOVPixelImage.h"
#include "KOVRef.h"

#include <string>
#include <vector>

class KOVTileDirectory;

// The bound the library puts on the full picture's larger side when an area of interest is set
// (CAPTURE_MAX_PIXEL, 30000 when unset). False, naming the value, when the library would make no
// picture of it at all for these options.
bool KOVReadMaxPixel(const KOVCaptureOptions& options, int& maxPixel, std::string& error);

// Tiles handed out to be put together (--tiles memory, callback) hold the whole picture before
// it is made: without the room for it the capture is refused before it draws, rather than run
// into the shortfall in the middle of a draw, where the GL driver may not fail gracefully.
bool KOVCheckRoomForTiles(const KOVCaptureOptions& options, const KOVPictureFrame& frame, std::string& error);

// The picture of a grab as -o gets it: the composed image, or the tiles the grab handed out
// (--tiles memory, callback) or wrote (--tiles files, read back from `tileDirectory`) put
// together, cut and resampled as the library finishes a composed grab. Null with the reason in
// `error`.
KOVRef<KOVPixelImage> KOVPictureOfGrab(const KOVCaptureOptions& options, const KOVPictureFrame& frame,
                                       KOVGrabOutcome& outcome, const KOVTileDirectory& tileDirectory,
                                       std::string& error);

// "2 of 12 tile files could not be written: tiles/image_0_1_2.bmp (No space left on device), ...",
// a few named, the rest counted.
std::string KOVTileFailuresText(const std::vector<KOVMMediaTileFileFailure>& failures);
