/*
 * Gives Assimp read-only file access, held to the model's folder. Exists and Open put each path
 * through the folder check before they touch the file. The first refusal is kept, so that the
 * loader can name the cause once the import is over. A stream from Open owns its file until Close
 * deletes it.
 */
#include "KOVModelIOSystem.h"

#include "KOVRegularFile.h"

#include <assimp/IOStream.hpp>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A read-only stream over a file the IO system opened and checked.
class ModelFileStream : public Assimp::IOStream {
public:
    explicit ModelFileStream(FILE* file) : _file(file) {}
    ~ModelFileStream() override { std::fclose(_file); }

    size_t Read(void* buffer, size_t size, size_t count) override {
        return size && count ? std::fread(buffer, size, count, _file) : 0;
    }
    size_t Write(const void*, size_t, size_t) override { return 0; }
    aiReturn Seek(size_t offset, aiOrigin origin) override {
        const int whence = origin == aiOrigin_SET ? SEEK_SET : origin == aiOrigin_CUR ? SEEK_CUR : SEEK_END;
        // A step back from the end arrives as a negative number wrapped into size_t, and the cast
        // to long restores it.
        return std::fseek(_file, static_cast<long>(offset), whence) == 0 ? aiReturn_SUCCESS
                                                                         : aiReturn_FAILURE;
    }
    size_t Tell() const override {
        const long at = std::ftell(_file);
        return at < 0 ? 0 : static_cast<size_t>(at);
    }
    size_t FileSize() const override {
        // Asking the descriptor for the size leaves the reading position where it is.
        struct stat info {};
        return ::fstat(::fileno(_file), &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
    }
    void Flush() override {}

private:
    FILE* _file;
};

bool IsReadMode(const char* mode) {
    // "r" and "rb" pass; "w", "r+b" and a null mode do not.
    return mode && mode[0] == 'r' && !std::strchr(mode, '+');
}

} // namespace

KOVModelIOSystem::KOVModelIOSystem(const std::string& modelPath) : _folder(modelPath) {}

void KOVModelIOSystem::Refuse(const std::string& path, const std::string& why) const {
    // Later refusals are ignored, so the message names the first offending path, written as the
    // model refers to it.
    if (_refusal.empty())
        _refusal = "'" + _folder.ReferenceOf(path) + "', which " + why;
}

bool KOVModelIOSystem::Allows(const std::string& path) const {
    std::string why;
    if (_folder.Allows(path, why))
        return true;
    Refuse(path, why);
    return false;
}

bool KOVModelIOSystem::Exists(const char* path) const {
    if (!path || !Allows(path))
        return false;
    struct stat info {};
    // A file that is merely missing records no refusal: the loader fails the whole import on any
    // refusal, and importers may probe for optional files.
    if (::stat(path, &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode)) {
        Refuse(path, "is not a regular file");
        return false;
    }
    return true;
}

Assimp::IOStream* KOVModelIOSystem::Open(const char* path, const char* mode) {
    if (!path || !IsReadMode(mode) || !Allows(path))
        return nullptr;
    std::string why;
    const int fd = KOVOpenRegularFile(path, why);
    if (fd < 0) {
        struct stat info {};
        if (::stat(path, &info) == 0) // there but not a file to read: say so
            Refuse(path, why);
        return nullptr;
    }
    // On success the FILE takes over the descriptor and closes it with the stream; on failure it
    // is still ours to close.
    FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    return new ModelFileStream(file);
}

void KOVModelIOSystem::Close(Assimp::IOStream* stream) {
    delete stream;
}

// Judges a reference without opening its file. The loader ignores the result and relies on the
// refusal this records.
bool KOVModelIOSystem::AllowsReference(const std::string& reference) {
    return Allows(_folder.PathOf(reference));
}
