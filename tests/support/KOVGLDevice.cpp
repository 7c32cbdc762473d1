/*
 * Only the exact values "true" and "1" of CI count.
 */
#include "KOVGLDevice.h"

#include <cstdlib>
#include <cstring>

bool KOVTestRequiresGLDevice() {
    const char* ci = std::getenv("CI");
    return ci && (std::strcmp(ci, "true") == 0 || std::strcmp(ci, "1") == 0);
}
