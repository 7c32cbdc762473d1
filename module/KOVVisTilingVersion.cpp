/*
 * Returns the module's version text through a function with C linkage.
 */
#include "KOVVisTilingVersion.h"

extern "C" const char* KOVVisTilingVersion() {
    return KOV_VISTILING_VERSION;
}
