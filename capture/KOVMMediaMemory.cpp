/*
 * Compares a byte count with the available figure of the system's memory query.
 */
#include "KOVMMediaMemory.h"

#include "KOVSystem.h"

uint64_t KOVMMediaFreeMemory() {
    uint64_t total = 0, freePhysical = 0, swap = 0, available = 0, resident = 0, peak = 0;
    KOVSysGetMemoryInfo(&total, &freePhysical, &swap, &available, &resident, &peak);
    return available;
}

// An exact fit is refused.
bool KOVMMediaMemoryHolds(uint64_t bytes) {
    return KOVMMediaFreeMemory() > bytes;
}
