#pragma once

#include "KOVPlatformExport.h"

// KOV_ASSERT(condition, "why"): an internal invariant, checked in debug builds (without NDEBUG,
// as the sanitizer builds are), gone from release builds. A broken one prints the reason, the
// condition and the place, then aborts: the reason says what was relied upon, so the report
// reads as a diagnosis rather than a bare expression.
#ifdef NDEBUG
#define KOV_ASSERT(condition, why) static_cast<void>(0)
#else
#define KOV_ASSERT(condition, why)                                                                           \
    ((condition) ? static_cast<void>(0) : KOVAssertFailed(why, #condition, __FILE__, __LINE__))
#endif

[[noreturn]] KOV_PLATFORM_API void KOVAssertFailed(const char* why, const char* condition, const char* file,
                                                   int line);
