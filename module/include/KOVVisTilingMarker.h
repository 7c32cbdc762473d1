#pragma once

#include "KOVVisTilingExport.h"

extern "C" {
// Marks the module as present to the host's loader; always 1.
KOV_TILING_API int BRAVELLE_QIR2_INTERNAL_KOVVisTiling();
}
