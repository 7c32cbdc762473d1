#pragma once

#include "KOVPlatformExport.h"
#include "KOVString.h"

#include <cstdint>

// Value of an environment variable, or null when it is not set.
KOV_PLATFORM_API const char* KOVGetEnv(const char* name);

// A private per-user temporary directory (created with mode 0700 when missing), with a
// trailing '/'. Used as a file-name prefix.
KOV_PLATFORM_API KOVString KOVGetTempDirectory();

// Renames a file; returns 0 on success, -1 on failure. A link at `to` is replaced, not followed.
KOV_PLATFORM_API int KOVRenameFile(const KOVString& from, const KOVString& to);

// Memory figures in bytes: total physical, free physical, total swap, available to this
// process (MemAvailable, lowered to the cgroup limit minus usage when that is lower, or
// KOV_FREE_MEMORY_BYTES when set), process resident size, process peak resident size.
// Returns 0 on success. Outputs may be null.
KOV_PLATFORM_API int KOVSysGetMemoryInfo(uint64_t* totalPhysical, uint64_t* freePhysical, uint64_t* totalSwap,
                                         uint64_t* available, uint64_t* processResident,
                                         uint64_t* processPeakResident);
