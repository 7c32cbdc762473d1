#include "KOVReplacingFile.h"

#include "KOVPathNames.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kTemporarySuffix = ".tmp";
constexpr size_t kRandomDigits = 16;

// "." + name + "." + random hex + ".tmp" beside the final path: hidden, and recognisable as
// ours by IsTemporaryOf. A name so long that this would pass the longest a directory entry
// may be (NAME_MAX) gives only its beginning, so that every name that can be written can be
// written this way.
std::string temporaryPrefixOf(const std::string& path) {
    constexpr size_t room = NAME_MAX - (2 + kRandomDigits + 4);
    const std::string base = KOVBaseNameOf(path);
    return "." + base.substr(0, room) + ".";
}

bool syncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// A writer holds an exclusive lock on its temporary file from creation to Commit, which is how
// RemoveLeftoversOf tells a live writer's file from one a killed writer left. Between the
// create and the lock a cleaner may take the lock first and remove the file: the writer then
// finds the lock taken or the file unlinked, and tries another name.
bool lockNewFile(int fd) {
    struct stat info {};
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0;
}

std::string randomSuffix(std::mt19937_64& generator) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

} // namespace

KOVReplacingFile::KOVReplacingFile(std::string path, mode_t mode) : _path(std::move(path)) {
    const std::string base = KOVBaseNameOf(_path);
    if (base.empty() || base == "." || base == "..") {
        errno = EINVAL;
        return;
    }
    std::random_device seed;
    std::mt19937_64 generator((uint64_t(seed()) << 32) ^ seed() ^ uint64_t(getpid()));
    const std::string directory = KOVDirectoryOf(_path);
    // O_EXCL refuses any existing name, links included, so the temporary file is always a new
    // inode of ours; a guessed name only costs another try.
    for (int attempt = 0; attempt < 64 && _fd < 0; ++attempt) {
        std::string candidate =
            directory + "/" + temporaryPrefixOf(_path) + randomSuffix(generator) + kTemporarySuffix;
        _fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (_fd >= 0 && !lockNewFile(_fd)) {
            ::close(_fd); // the cleaner that took it removes it
            _fd = -1;
            continue;
        }
        if (_fd >= 0)
            _temporaryPath = std::move(candidate);
        else if (errno != EEXIST)
            return;
    }
}

KOVReplacingFile::~KOVReplacingFile() {
    Discard();
}

bool KOVReplacingFile::Write(const void* data, size_t size) {
    if (_fd < 0 || _failed)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(_fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO; // a regular file never takes nothing; say something true
            _failed = true;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool KOVReplacingFile::Commit(Durability durability) {
    if (_fd < 0 || _failed) {
        Discard();
        return false;
    }
    // A durable file's data must be on the disk before the rename makes it the file.
    const bool synced = durability == Durability::Fast || ::fsync(_fd) == 0;
    // The lock must outlive the close that reports write errors, until the rename: a second
    // descriptor of the same open file keeps it.
    const int lockHolder = ::dup(_fd);
    const int closed = ::close(_fd);
    _fd = lockHolder;
    if (lockHolder < 0 || !synced || closed != 0 || ::rename(_temporaryPath.c_str(), _path.c_str()) != 0) {
        Discard();
        return false;
    }
    _temporaryPath.clear();
    ::close(_fd);
    _fd = -1;
    // The rename itself is durable only once the directory is.
    if (durability == Durability::Durable)
        syncDirectory(KOVDirectoryOf(_path));
    return true;
}

bool KOVReplacingFile::IsTemporaryOf(const std::string& path, const std::string& entryName) {
    // Exactly the form the constructor makes: a user's ".NAME.notes.tmp" is no temporary.
    const std::string prefix = temporaryPrefixOf(path);
    const std::string suffix = kTemporarySuffix;
    if (entryName.size() != prefix.size() + kRandomDigits + suffix.size() ||
        entryName.compare(0, prefix.size(), prefix) != 0 ||
        entryName.compare(entryName.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string digits = entryName.substr(prefix.size(), kRandomDigits);
    return digits.find_first_not_of("0123456789abcdef") == std::string::npos;
}

int KOVReplacingFile::RemoveLeftoversOf(const std::string& path) {
    const std::string directory = KOVDirectoryOf(path);
    DIR* listing = ::opendir(directory.c_str());
    if (!listing)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryOf(path, name))
            continue;
        const std::string candidate = directory + "/" + name;
        struct stat info {};
        if (::lstat(candidate.c_str(), &info) != 0)
            continue;
        bool leftover = !S_ISREG(info.st_mode); // a link or anything else planted under our name
        if (!leftover) {
            // O_NOFOLLOW and O_NONBLOCK: should the entry have become a link or a FIFO since
            // the lstat, the open fails or returns at once rather than follow or wait.
            const int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                continue;
            leftover = ::flock(fd, LOCK_EX | LOCK_NB) == 0; // no live writer holds it
            if (leftover && ::unlink(candidate.c_str()) == 0)
                ++removed;
            ::close(fd);
            continue;
        }
        if (::unlink(candidate.c_str()) == 0) // removes the link itself, never its target
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

void KOVReplacingFile::Discard() {
    // The caller reads errno to say why a write failed; the clean-up must not change it.
    const int error = errno;
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
    if (!_temporaryPath.empty()) {
        ::unlink(_temporaryPath.c_str());
        _temporaryPath.clear();
    }
    errno = error;
}
