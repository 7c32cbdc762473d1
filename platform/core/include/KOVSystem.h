#pragma once

#include "KOVPlatformExport.h"
#include "KOVString.h"

#include <cstddef>
#include <cstdint>

// Value of an environment variable, or null when it is not set.
KOV_PLATFORM_API const char* KOVGetEnv(const char* name);

// A private per-user temporary directory with a trailing '/', used as a file-name prefix.
// The directory is created with mode 0700 when missing; one that exists must be a real
// directory (not a symbolic link) owned by this user, and is brought back to 0700. Tried in
// turn: $XDG_RUNTIME_DIR/kovvis-UID, $TMPDIR/kovvis-UID, /tmp/kovvis-UID, then /tmp/kovvis-UID-N
// for N = 1..16 (another user may hold the usual name). Empty when none of them can be had.
KOV_PLATFORM_API KOVString KOVGetTempDirectory();

// Renames a file; returns 0 on success, -1 on failure. A link at `to` is replaced, not followed.
KOV_PLATFORM_API int KOVRenameFile(const KOVString& from, const KOVString& to);

// Memory figures in bytes: total physical, free physical, total swap, available to this
// process (MemAvailable, lowered to the room left under the cgroup memory limit when that is
// lower, or KOV_FREE_MEMORY_BYTES when set), process resident size, process peak resident
// size. Returns 0 on success. Outputs may be null.
KOV_PLATFORM_API int KOVSysGetMemoryInfo(uint64_t* totalPhysical, uint64_t* freePhysical, uint64_t* totalSwap,
                                         uint64_t* available, uint64_t* processResident,
                                         uint64_t* processPeakResident);

// Room in bytes left under the memory limits of a process's cgroup and of its ancestors: the
// smallest limit minus usage, where usage leaves out inactive file cache (the kernel drops it
// before it runs out). `selfCgroupFile` is the process's /proc/PID/cgroup and `cgroupMount`
// the cgroup file system's mount point: the unified (v2) hierarchy there, the v1 memory
// controller in its "memory" folder. UINT64_MAX when nothing limits the process.
KOV_PLATFORM_API uint64_t KOVCgroupMemoryRoom(const char* selfCgroupFile, const char* cgroupMount);

// Backs the whole pages within [start, start + bytes) with memory now, as a first write to each
// would, without changing a byte of them: a large fresh buffer filled later by another thread
// then costs that thread no page faults. False when the system cannot do it (before Linux
// 5.14, or short of memory): the pages come on their first write, as without the call.
KOV_PLATFORM_API bool KOVSysPopulatePages(void* start, size_t bytes);
