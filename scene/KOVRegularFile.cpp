/*
 * Opens a path for reading if it names a regular file, and reads from a descriptor in full despite
 * short or interrupted reads. The type is taken from the open descriptor, not from the path, so
 * the object checked is the one read later. On failure the opener returns -1 with a phrase in
 * `why`.
 */
#include "KOVRegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "is a directory";
    if (S_ISFIFO(mode))
        return "is a FIFO";
    if (S_ISSOCK(mode))
        return "is a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device";
    return "is not a regular file";
}

} // namespace

int KOVOpenRegularFile(const std::string& path, std::string& why) {
    // O_NONBLOCK only makes the open of a FIFO return at once; on a regular file it changes
    // nothing and is cleared below all the same.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // The condition joins two failures, so fstat runs again to choose between naming the type
        // and an errno text.
        why = ::fstat(fd, &info) == 0 ? KindOf(info.st_mode) : std::strerror(errno);
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

KOVFileDescriptor::~KOVFileDescriptor() {
    if (_fd >= 0)
        ::close(_fd);
}

ssize_t KOVReadFully(int fd, unsigned char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Bytes already read are given up on an error, so a result below `size` means the end of
        // the file.
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}
