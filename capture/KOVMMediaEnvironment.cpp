/*
 * Reads the capture's settings from environment variables, looking them up anew on each call and
 * keeping no state here.
 */
#include "KOVMMediaEnvironment.h"

#include "KOVSystem.h"

#include <cstring>

namespace KOVMMediaEnvironment {

bool IsSet(const char* name) {
    return KOVGetEnv(name) != nullptr;
}

bool TileFilesEnabled() {
    const char* value = KOVGetEnv("CAPTURE_VIEWER_WITH_FILES");
    // Only the first character counts: "1" and "10" enable tile files, "true" does not.
    return value && value[0] == '1';
}

KOVString TileDirectory() {
    if (const char* dir = KOVGetEnv("TILING_TEMP_DIRECTORY"))
        return KOVString(dir);
    return KOVGetTempDirectory();
}

ShiftCorrect ReadShiftCorrect() {
    const char* value = KOVGetEnv("KOVPrintShiftCorrect");
    if (value && std::strcmp(value, "NO") == 0)
        return {false, false};
    if (value && std::strcmp(value, "DEBUG") == 0)
        return {true, true};
    if (value && std::strcmp(value, "NO_DEBUG") == 0)
        return {false, true};
    // Reached when unset or on other text, such as lower-case "no", because the comparisons are
    // exact.
    return {true, false};
}

bool ForceGenericDrawing() {
    return IsSet("KOVPrintODTForceGeneric");
}

const char* MaxPixelText() {
    return KOVGetEnv("CAPTURE_MAX_PIXEL");
}

} // namespace KOVMMediaEnvironment
