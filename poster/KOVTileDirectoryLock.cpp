#include "KOVTileDirectoryLock.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// O_NOFOLLOW: a link planted at the lock's name is not followed to a file elsewhere.
int OpenLockFile(const std::string& path, int flags) {
    return ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
}

} // namespace

KOVTileDirectoryLock::~KOVTileDirectoryLock() {
    if (_fd < 0)
        return;
    if (_removeOnRelease)
        ::unlink(_path.c_str());
    ::close(_fd); // releases the lock
}

bool KOVTileDirectoryLock::Acquire(const std::string& directory, std::string& error) {
    _path = directory + kFileName;
    _fd = OpenLockFile(_path, O_RDWR | O_CREAT);
    if (_fd < 0) {
        error = "cannot lock the tile directory " + directory + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(_fd, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        ::close(_fd);
        _fd = -1;
        error = reason == EWOULDBLOCK
                    ? "the tile directory " + directory +
                          " is in use by another capture; give each capture its own --tile-dir"
                    : "cannot lock the tile directory " + directory + ": " + std::strerror(reason);
        return false;
    }
    return true;
}

bool KOVTileDirectoryLock::IsAbandoned(const std::string& directory) {
    // A run creates its lock file an instant before it locks it: a young free lock file may
    // belong to a run just starting.
    constexpr time_t kYoungSeconds = 60;
    struct stat info {};
    if (::lstat((directory + kFileName).c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_mtime > ::time(nullptr) - kYoungSeconds)
        return false;
    const int fd = OpenLockFile(directory + kFileName, O_RDONLY);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}
