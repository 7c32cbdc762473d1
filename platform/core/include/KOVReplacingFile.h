#pragma once

// A file written under a temporary name beside its final path and renamed over it on Commit:
// readers see the old file or the whole new one, never a torn one, and whatever sits at the
// path (a symbolic link included) is replaced rather than written through. Dropped without
// Commit, the temporary file is removed.

#include "KOVPlatformExport.h"

#include <sys/types.h>

#include <cstddef>
#include <string>

class KOV_PLATFORM_API KOVReplacingFile {
public:
    // Fast: the rename may reach the disk before the data (a crash can leave the new name on
    // an empty file); tiles are written this way. Durable: the data is synced before the
    // rename and the directory after it, for files that must survive a crash whole.
    enum class Durability { Fast, Durable };

    // mode: permissions of the new file, before the umask.
    explicit KOVReplacingFile(std::string path, mode_t mode = 0666);
    ~KOVReplacingFile();
    KOVReplacingFile(const KOVReplacingFile&) = delete;
    KOVReplacingFile& operator=(const KOVReplacingFile&) = delete;

    bool IsOpen() const { return _fd >= 0; }
    // The temporary file's descriptor, still owned by this object, for writers that seek and
    // read back what they wrote (TIFF directories); -1 when not open. Such a writer must not
    // Commit after a failed write of its own.
    int Descriptor() const { return _fd; }
    bool Write(const void* data, size_t size);
    // Closes the temporary file and renames it to the path. False on any earlier or present
    // failure; the path is then untouched. After a failure (of the constructor's open, Write
    // or Commit) errno tells why, and dropping the object leaves it so.
    bool Commit(Durability durability = Durability::Fast);

    // Whether a directory entry is a temporary file of this class for `path`, e.g. one left
    // by a writer that was killed before its Commit.
    static bool IsTemporaryOf(const std::string& path, const std::string& entryName);

    // Removes the temporary files of `path` that no live writer holds (those of writers killed
    // before their Commit), and links or other entries planted under such names; none is
    // followed. Returns how many went.
    static int RemoveLeftoversOf(const std::string& path);

private:
    void Discard();

    std::string _path;
    std::string _temporaryPath;
    int _fd = -1;
    bool _failed = false;
};
