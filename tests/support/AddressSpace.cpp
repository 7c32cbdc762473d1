/*
 * Caps the address space at the pages mapped now, the first figure in Linux's /proc/self/statm,
 * plus the given room. An unknown size leaves the limit alone.
 */
#include "AddressSpace.h"

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// This process's mapped address space in bytes, 0 when unknown.
uint64_t MappedBytes() {
    unsigned long long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    if (std::fscanf(statm, "%llu", &pages) != 1)
        pages = 0;
    std::fclose(statm);
    return pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

} // namespace

bool KOVLimitAddressSpaceToRoomFor(uint64_t room) {
    const uint64_t mapped = MappedBytes();
    struct rlimit limit {};
    // The hard limit drops too, so an unprivileged process cannot raise it again.
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(mapped + room);
    return mapped > 0 && ::setrlimit(RLIMIT_AS, &limit) == 0;
}
