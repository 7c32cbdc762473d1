#pragma once

// A file written under a temporary name beside its final path and renamed over it on Commit:
// readers see the old file or the whole new one, never a torn one, and whatever sits at the
// path (a symbolic link included) is replaced rather than written through. Dropped without
// Commit, the temporary file is removed.

#include <cstddef>
#include <string>

class KOVReplacingFile {
public:
    explicit KOVReplacingFile(std::string path);
    ~KOVReplacingFile();
    KOVReplacingFile(const KOVReplacingFile&) = delete;
    KOVReplacingFile& operator=(const KOVReplacingFile&) = delete;

    bool IsOpen() const { return _fd >= 0; }
    bool Write(const void* data, size_t size);
    // Closes the temporary file and renames it to the path. False on any earlier or present
    // failure; the path is then untouched.
    bool Commit();

private:
    void Discard();

    std::string _path;
    std::string _temporaryPath;
    int _fd = -1;
    bool _failed = false;
};
