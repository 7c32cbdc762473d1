/*
 * Answers through one function with C linkage, so its symbol name stays unmangled.
 */
#include "KOVVisTilingMarker.h"

extern "C" int BRAVELLE_QIR2_INTERNAL_KOVVisTiling() {
    return 1;
}
