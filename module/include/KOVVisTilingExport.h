#pragma once

// Symbols the KOVVisTiling library exports; everything else stays hidden.
#if defined(__GNUC__)
#define KOV_TILING_API __attribute__((visibility("default")))
#else
#define KOV_TILING_API
#endif
