#include "KOVSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint64_t kibibyte = 1024;

// A directory that is ours alone: opened without following a link, owned by this user, and
// with its mode brought back to 0700 through the opened handle.
bool makePrivateDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    if (ok && (info.st_mode & 07777) != 0700)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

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

// A number in a cgroup file; false for "max", a missing file or garbage.
bool readCgroupNumber(const std::string& file, uint64_t& value) {
    std::ifstream in(file);
    std::string text;
    if (!(in >> text) || text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

// Room left under the limit of the cgroup at `directory`, if it has one.
bool cgroupRoom(const std::string& limitFile, const std::string& usageFile, uint64_t& room) {
    uint64_t limit = 0;
    uint64_t usage = 0;
    if (!readCgroupNumber(limitFile, limit) || !readCgroupNumber(usageFile, usage))
        return false;
    room = limit > usage ? limit - usage : 0;
    return true;
}

// Smallest room under the memory limits of this process's cgroup and its ancestors
// (v2 unified hierarchy, or the v1 memory controller). UINT64_MAX when nothing limits it.
uint64_t cgroupMemoryRoom() {
    uint64_t best = UINT64_MAX;
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    while (std::getline(in, line)) {
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        std::string group = withoutTrailingSlashes(line.substr(second + 1));
        const bool v2 = line.compare(0, 2, "0:") == 0 && controllers.empty();
        const bool v1Memory = ("," + controllers + ",").find(",memory,") != std::string::npos;
        if (!v2 && !v1Memory)
            continue;
        const std::string root = v2 ? "/sys/fs/cgroup" : "/sys/fs/cgroup/memory";
        const char* limitName = v2 ? "/memory.max" : "/memory.limit_in_bytes";
        const char* usageName = v2 ? "/memory.current" : "/memory.usage_in_bytes";
        // Walk up to the root of the mounted hierarchy: a parent's limit binds as well.
        for (;;) {
            const std::string dir = root + (group == "/" ? "" : group);
            uint64_t room = 0;
            if (cgroupRoom(dir + limitName, dir + usageName, room))
                best = std::min(best, room);
            if (group.empty() || group == "/")
                break;
            const size_t slash = group.find_last_of('/');
            group = slash == 0 || slash == std::string::npos ? "/" : group.substr(0, slash);
        }
    }
    return best;
}

bool readOverride(uint64_t& value) {
    const char* text = std::getenv("KOV_FREE_MEMORY_BYTES");
    if (!text || !*text)
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || text[0] == '-')
        return false;
    value = parsed;
    return true;
}

void store(uint64_t* out, uint64_t value) {
    if (out)
        *out = value;
}

} // namespace

const char* KOVGetEnv(const char* name) {
    return name ? std::getenv(name) : nullptr;
}

KOVString KOVGetTempDirectory() {
    const std::string leaf = "/kovvis-" + std::to_string(::geteuid());
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* base = std::getenv(variable);
        if (base && base[0] == '/') {
            const std::string path = withoutTrailingSlashes(base) + leaf;
            if (makePrivateDirectory(path))
                return KOVString(path + "/");
        }
    }
    const std::string fixed = "/tmp" + leaf;
    if (makePrivateDirectory(fixed))
        return KOVString(fixed + "/");
    // Someone else holds the usual name: a fresh directory that nobody could have prepared.
    std::string fresh = fixed + "-XXXXXX";
    if (::mkdtemp(fresh.data()))
        return KOVString(fresh + "/");
    return KOVString();
}

int KOVRenameFile(const KOVString& from, const KOVString& to) {
    return ::rename(from.CastToCharPtr(), to.CastToCharPtr()) == 0 ? 0 : -1;
}

int KOVSysGetMemoryInfo(uint64_t* totalPhysical, uint64_t* freePhysical, uint64_t* totalSwap, uint64_t* available,
                        uint64_t* processResident, uint64_t* processPeakResident) {
    uint64_t total = 0, free = 0, swap = 0, availableBytes = 0, resident = 0, peak = 0;
    const bool ok = readProcValue("/proc/meminfo", "MemTotal", total);
    readProcValue("/proc/meminfo", "MemFree", free);
    readProcValue("/proc/meminfo", "SwapTotal", swap);
    if (!readProcValue("/proc/meminfo", "MemAvailable", availableBytes))
        availableBytes = free;
    availableBytes = std::min(availableBytes, cgroupMemoryRoom());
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
