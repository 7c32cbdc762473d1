// Free memory as the platform reports it under an address-space limit (ulimit -v, prlimit
// --as): the machine may have gigabytes free while the process can map only a little more, and
// the capture's memory checks must see the little.
#include "KOVSystem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace {

uint64_t VirtualSize() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}

TEST(SystemMemory, AvailableMemoryStaysWithinAnAddressSpaceLimit) {
    constexpr uint64_t kRoom = 64ull << 20;
    struct rlimit original {};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &original), 0);
    struct rlimit tight = original;
    tight.rlim_cur = VirtualSize() + kRoom;
    if (original.rlim_max != RLIM_INFINITY && tight.rlim_cur > original.rlim_max)
        GTEST_SKIP() << "the hard limit is already below what the test needs";
    uint64_t total = 0, free = 0, swap = 0, available = 0, resident = 0, peak = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &tight), 0);
    KOVSysGetMemoryInfo(&total, &free, &swap, &available, &resident, &peak);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &original), 0); // before any check can allocate
    EXPECT_LE(available, kRoom);
    EXPECT_GT(available, kRoom / 2) << "the room under the limit, not nothing";
}

} // namespace
