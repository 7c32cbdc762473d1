/*
 * Does the file system work for the setting repositories with POSIX calls: locating the folder,
 * reading a text of limited size, replacing a file, moving an unreadable one aside and locking
 * between processes. Setting a file aside and removing temporaries are meant to run while the
 * caller holds the KOVSettingFileLock of that repository; reading takes no lock. Failures are
 * reported through the return value or state, and the caller decides what they mean.
 */
#include "KOVSettingFiles.h"

#include "KOVPathNames.h"
#include "KOVReplacingFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kProjectFolder = "KOVVisTiling";

bool isAbsolute(const char* path) {
    return path && path[0] == '/';
}

// Closes a descriptor when it goes out of scope.
struct FdGuard {
    int fd;
    explicit FdGuard(int f) : fd(f) {}
    ~FdGuard() {
        if (fd >= 0)
            ::close(fd);
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    // Hands the descriptor to the caller, who must then close it; the -1 left behind keeps the
    // destructor from doing so.
    int Release() {
        const int f = fd;
        fd = -1;
        return f;
    }
};

// Syncing the directory is what makes a rename in it survive a crash; syncing the file alone does
// not cover its name.
bool syncDirectory(const std::string& directory) {
    FdGuard fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.fd >= 0 && ::fsync(fd.fd) == 0;
}

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

} // namespace

// "/a/b//" and "/a/b" name one directory, so they give one repository object.
std::string withoutTrailingSlashes(const char* path) {
    std::string text = path;
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    // The root becomes an empty string because callers append "/" themselves: "/" then leads to
    // "/KOVVisTiling" and not to a double slash.
    return text == "/" ? std::string() : text;
}

std::string KOVSettingDirectory() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // An unset, empty or relative XDG_CONFIG_HOME is passed over in favour of HOME. If neither is
    // absolute the result is empty, which callers must treat as having no folder.
    if (isAbsolute(xdg))
        return withoutTrailingSlashes(xdg) + "/" + kProjectFolder;
    const char* home = std::getenv("HOME");
    if (isAbsolute(home))
        return withoutTrailingSlashes(home) + "/.config/" + kProjectFolder;
    return {};
}

// The name becomes part of a file name, so slashes and dots are refused and it cannot lead out of
// the folder. The ranges are spelled out because isalnum depends on the locale.
bool KOVIsRepositoryName(const std::string& name) {
    if (name.empty() || name.size() > 128)
        return false;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
        if (!plain)
            return false;
    }
    return true;
}

KOVSettingFileText KOVReadSettingFile(const std::string& path) {
    KOVSettingFileText result;
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the regular
    // file test below then turns it down.
    FdGuard fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.fd < 0) {
        // Only a file that does not exist counts as missing. A permission error, for one, must not
        // look like a new repository, or a save would start from nothing.
        result.state = errno == ENOENT ? KOVSettingFileState::Missing : KOVSettingFileState::Unreadable;
        return result;
    }
    // Set ahead of the checks so that each early return below reports a failure; only a complete
    // read changes it.
    result.state = KOVSettingFileState::Unreadable;
    struct stat info {};
    if (::fstat(fd.fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        size_t(info.st_size) > kKOVSettingFileMaxBytes)
        return result;
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return result;
        if (got == 0)
            break;
        text.append(buffer, size_t(got));
        // Checked again while reading, since the file may have grown after fstat.
        if (text.size() > kKOVSettingFileMaxBytes)
            return result;
    }
    result.state = KOVSettingFileState::Read;
    result.text = std::move(text);
    return result;
}

bool KOVMakeSettingDirectory(const std::string& path) {
    if (path.empty())
        return false;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const std::string parent = KOVDirectoryOf(path);
    // Creates the parents first: with only "/a" present, "/a/b/c" makes "/a/b" and then itself.
    // The comparisons end the recursion at the top of the path.
    if (parent != path && parent != "/" && parent != "." && !KOVMakeSettingDirectory(parent))
        return false;
    if (::mkdir(path.c_str(), 0700) == 0)
        return true;
    // Another process may have created the directory since the stat above, which is fine as long
    // as it is a directory.
    return errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool KOVReplaceFileDurably(const std::string& path, const std::string& text) {
    KOVReplacingFile file(path, 0600);
    // The order matters: Commit is reached only after the whole text was written, so a failed
    // write does not replace the file.
    return file.IsOpen() && file.Write(text.data(), text.size()) &&
           file.Commit(KOVReplacingFile::Durability::Durable);
}

std::string KOVSetFileAside(const std::string& path) {
    const std::string stem = path + ".corrupt-" + utcStamp();
    for (int n = 0; n < 1000; ++n) {
        std::string aside = n == 0 ? stem : stem + "-" + std::to_string(n);
        struct stat info {};
        // lstat also counts a dangling symbolic link as a taken name, which rename would otherwise
        // replace. A second file set aside within the same second gets the suffix "-1".
        if (::lstat(aside.c_str(), &info) == 0)
            continue;
        if (errno != ENOENT)
            return {};
        // Writers hold the repository lock here, so no other writer of ours takes the name
        // between the test and the rename.
        if (::rename(path.c_str(), aside.c_str()) != 0)
            return {};
        syncDirectory(KOVDirectoryOf(path));
        return aside;
    }
    return {};
}

void KOVRemoveStaleTemporaries(const std::string& path) {
    const std::string directory = KOVDirectoryOf(path);
    DIR* listing = ::opendir(directory.c_str());
    if (!listing)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (KOVReplacingFile::IsTemporaryOf(path, name))
            ::unlink((directory + "/" + name).c_str());
    }
    ::closedir(listing);
}

KOVSettingFileLock::KOVSettingFileLock(const std::string& lockPath) {
    FdGuard fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.fd < 0)
        return;
    int locked;
    // Waits until the current holder lets go; a signal interrupting the wait just starts it again.
    do
        locked = ::flock(fd.fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked == 0)
        _fd = fd.Release();
}

KOVSettingFileLock::~KOVSettingFileLock() {
    if (_fd >= 0)
        ::close(_fd); // closing the last descriptor releases the lock
}
