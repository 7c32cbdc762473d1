#include "KOVSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr uint64_t kibibyte = 1024;

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23; // Linux 5.14; older kernels refuse it with EINVAL
#endif

// Value of "Key:   123 kB" in a /proc file, in bytes; false when the key is missing.
bool readProcValue(const char* file, const char* key, uint64_t& bytes) {
    std::ifstream in(file);
    const size_t keyLength = std::strlen(key);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, keyLength, key) == 0 && line.size() > keyLength && line[keyLength] == ':') {
            bytes = std::strtoull(line.c_str() + keyLength + 1, nullptr, 10) * kibibyte;
            return true;
        }
    }
    return false;
}

bool parseDecimal(const std::string& text, uint64_t& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0;
}

// A number in a cgroup file; false for "max", a missing file or garbage.
bool readCgroupNumber(const std::string& file, uint64_t& value) {
    std::ifstream in(file);
    std::string text;
    return (in >> text) && parseDecimal(text, value);
}

// Value of "key N" in a cgroup's memory.stat; 0 when absent.
uint64_t readStatValue(const std::string& file, const char* key) {
    std::ifstream in(file);
    std::string name;
    std::string text;
    uint64_t value = 0;
    while (in >> name >> text)
        if (name == key)
            return parseDecimal(text, value) ? value : 0;
    return 0;
}

struct CgroupFiles {
    const char* limit;
    const char* usage;
    const char* inactiveFileKey; // in memory.stat
};

constexpr CgroupFiles unifiedFiles{"/memory.max", "/memory.current", "inactive_file"};
constexpr CgroupFiles memoryControllerFiles{"/memory.limit_in_bytes", "/memory.usage_in_bytes",
                                            "total_inactive_file"};

// Room left under the limit of the cgroup at `directory`, if it has one.
bool cgroupRoom(const std::string& directory, const CgroupFiles& files, uint64_t& room) {
    uint64_t limit = 0;
    uint64_t usage = 0;
    if (!readCgroupNumber(directory + files.limit, limit) ||
        !readCgroupNumber(directory + files.usage, usage))
        return false;
    const uint64_t reclaimable = readStatValue(directory + "/memory.stat", files.inactiveFileKey);
    usage -= std::min(usage, reclaimable);
    room = limit > usage ? limit - usage : 0;
    return true;
}

// Walks from `group` up to the root of the hierarchy mounted at `root`: a parent's limit
// binds as well. Inside a cgroup namespace the group may not exist under the mount as named;
// the walk then finds the first folder that does.
uint64_t smallestRoomUpwards(const std::string& root, std::string group, const CgroupFiles& files) {
    uint64_t best = UINT64_MAX;
    while (group.size() > 1 && group.back() == '/')
        group.pop_back();
    for (;;) {
        uint64_t room = 0;
        if (cgroupRoom(root + (group == "/" ? "" : group), files, room))
            best = std::min(best, room);
        if (group.empty() || group == "/")
            return best;
        const size_t slash = group.find_last_of('/');
        group = slash == 0 || slash == std::string::npos ? "/" : group.substr(0, slash);
    }
}

bool readOverride(uint64_t& value) {
    const char* text = KOVGetEnv("KOV_FREE_MEMORY_BYTES");
    return text && parseDecimal(text, value);
}

void store(uint64_t* out, uint64_t value) {
    if (out)
        *out = value;
}

} // namespace

uint64_t KOVCgroupMemoryRoom(const char* selfCgroupFile, const char* cgroupMount) {
    uint64_t best = UINT64_MAX;
    if (!selfCgroupFile || !cgroupMount)
        return best;
    std::ifstream in(selfCgroupFile);
    const std::string mount = cgroupMount;
    std::string line;
    // Lines are "hierarchy-id:controllers:path"; v2 is "0::path".
    while (std::getline(in, line)) {
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string group = line.substr(second + 1);
        if (line.compare(0, 2, "0:") == 0 && controllers.empty())
            best = std::min(best, smallestRoomUpwards(mount, group, unifiedFiles));
        else if (("," + controllers + ",").find(",memory,") != std::string::npos)
            best = std::min(best, smallestRoomUpwards(mount + "/memory", group, memoryControllerFiles));
    }
    return best;
}

namespace {

// Room left under an address-space limit (ulimit -v, prlimit --as), which neither the machine's
// free memory nor a cgroup shows: the process's mappings count against it, so it is the limit
// less the present virtual size. The largest value when there is no limit.
uint64_t addressSpaceRoom() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<uint64_t>::max();
    uint64_t mapped = 0;
    readProcValue("/proc/self/status", "VmSize", mapped);
    return limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
}

} // namespace

int KOVSysGetMemoryInfo(uint64_t* totalPhysical, uint64_t* freePhysical, uint64_t* totalSwap,
                        uint64_t* available, uint64_t* processResident, uint64_t* processPeakResident) {
    uint64_t total = 0, free = 0, swap = 0, availableBytes = 0, resident = 0, peak = 0;
    const bool ok = readProcValue("/proc/meminfo", "MemTotal", total);
    readProcValue("/proc/meminfo", "MemFree", free);
    readProcValue("/proc/meminfo", "SwapTotal", swap);
    if (!readProcValue("/proc/meminfo", "MemAvailable", availableBytes))
        availableBytes = free;
    availableBytes = std::min(availableBytes, KOVCgroupMemoryRoom("/proc/self/cgroup", "/sys/fs/cgroup"));
    availableBytes = std::min(availableBytes, addressSpaceRoom());
    uint64_t forced = 0;
    if (readOverride(forced))
        availableBytes = forced;
    readProcValue("/proc/self/status", "VmRSS", resident);
    readProcValue("/proc/self/status", "VmHWM", peak);
    store(totalPhysical, total);
    store(freePhysical, free);
    store(totalSwap, swap);
    store(available, availableBytes);
    store(processResident, resident);
    store(processPeakResident, peak);
    return ok ? 0 : -1;
}

bool KOVSysPopulatePages(void* start, size_t bytes) {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0 || !start)
        return false;
    const auto pageSize = static_cast<uintptr_t>(page);
    const auto begin = reinterpret_cast<uintptr_t>(start);
    if (bytes > UINTPTR_MAX - begin)
        return false;
    const uintptr_t first = (begin + pageSize - 1) / pageSize * pageSize;
    const uintptr_t last = (begin + bytes) / pageSize * pageSize;
    if (last <= first)
        return true;
    return ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE) == 0;
}
