#include "KOVSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Other users may already hold the usual name in a shared /tmp; this many numbered
// alternatives are tried before giving up. Fixed names, so every grab finds the same one.
constexpr int alternativeDirectories = 16;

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
    for (int n = 1; n <= alternativeDirectories; ++n) {
        const std::string alternative = fixed + "-" + std::to_string(n);
        if (makePrivateDirectory(alternative))
            return KOVString(alternative + "/");
    }
    return KOVString();
}

int KOVRenameFile(const KOVString& from, const KOVString& to) {
    // rename(2) replaces whatever name `to` is, a symbolic link included; it never writes
    // through one.
    return ::rename(from.CastToCharPtr(), to.CastToCharPtr()) == 0 ? 0 : -1;
}
