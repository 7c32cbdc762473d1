#include "KOVReplacingFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace {

std::string directoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr const char* kTemporarySuffix = ".tmp";

// "." + name + "." + random hex + ".tmp" beside the final path: hidden, and recognisable as
// ours by IsTemporaryOf.
std::string temporaryPrefixOf(const std::string& path) {
    return "." + baseNameOf(path) + ".";
}

bool syncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

std::string randomSuffix(std::mt19937_64& generator) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

} // namespace

KOVReplacingFile::KOVReplacingFile(std::string path, mode_t mode) : _path(std::move(path)) {
    const std::string base = baseNameOf(_path);
    if (base.empty() || base == "." || base == "..") {
        errno = EINVAL;
        return;
    }
    std::random_device seed;
    std::mt19937_64 generator((uint64_t(seed()) << 32) ^ seed() ^ uint64_t(getpid()));
    const std::string directory = directoryOf(_path);
    // O_EXCL refuses any existing name, links included, so the temporary file is always a new
    // inode of ours; a guessed name only costs another try.
    for (int attempt = 0; attempt < 64 && _fd < 0; ++attempt) {
        std::string candidate = directory + "/" + temporaryPrefixOf(_path) + randomSuffix(generator) + kTemporarySuffix;
        _fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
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
    const int closed = ::close(_fd);
    _fd = -1;
    if (!synced || closed != 0 || ::rename(_temporaryPath.c_str(), _path.c_str()) != 0) {
        Discard();
        return false;
    }
    _temporaryPath.clear();
    // The rename itself is durable only once the directory is.
    if (durability == Durability::Durable)
        syncDirectory(directoryOf(_path));
    return true;
}

bool KOVReplacingFile::IsTemporaryOf(const std::string& path, const std::string& entryName) {
    const std::string prefix = temporaryPrefixOf(path);
    const std::string suffix = kTemporarySuffix;
    return entryName.size() > prefix.size() + suffix.size() && entryName.compare(0, prefix.size(), prefix) == 0 &&
           entryName.compare(entryName.size() - suffix.size(), suffix.size(), suffix) == 0;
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
