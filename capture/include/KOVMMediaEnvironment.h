#pragma once

#include "KOVString.h"

// The environment variables that steer a grab. Each is read when the grab needs it, so a host
// can change them between grabs.
namespace KOVMMediaEnvironment {

bool IsSet(const char* name);

// "CAPTURE_VIEWER_WITH_FILES" begins with "1".
bool TileFilesEnabled();

// "TILING_TEMP_DIRECTORY", or the platform's temporary directory; a prefix, no separator added.
KOVString TileDirectory();

// "KOVPrintShiftCorrect": "NO" turns edge correction off, "DEBUG" turns debug marks on,
// "NO_DEBUG" does both; anything else (or unset) keeps correction on and marks off.
struct ShiftCorrect {
    bool edgeCorrection;
    bool debugMarks;
};
ShiftCorrect ReadShiftCorrect();

// "KOVPrintODTForceGeneric" is set: offscreen supports take the generic drawing path.
bool ForceGenericDrawing();

// "CAPTURE_MAX_PIXEL" as it stands (null when unset): the bound on the full picture of a grab
// with an area of interest, read by KOVMMediaFullPicture::MaxPixel.
const char* MaxPixelText();

} // namespace KOVMMediaEnvironment
