#pragma once

#include <string>

// One run's exclusive hold on a tile directory: a lock file in it, locked while the run lasts
// (the system drops the lock of a killed run). Two captures sharing a directory would mix
// their tiles, so the second is refused while the first runs.
class KOVTileDirectoryLock {
public:
    static constexpr const char* kFileName = ".kovcapture.lock";

    KOVTileDirectoryLock() = default;
    ~KOVTileDirectoryLock();
    KOVTileDirectoryLock(const KOVTileDirectoryLock&) = delete;
    KOVTileDirectoryLock& operator=(const KOVTileDirectoryLock&) = delete;

    // Locks `directory` (with a trailing '/'). False with the reason in `error` when another
    // run holds it or the lock file cannot be made.
    bool Acquire(const std::string& directory, std::string& error);

    // For a directory of the run's own: the lock file goes on release, so that only a killed
    // run leaves one behind. A shared directory keeps it: removed, a run could lock the
    // removed file while the next locks a new one.
    void RemoveOnRelease() { _removeOnRelease = true; }

    // Whether a directory was left by a run that was killed: its lock file is there, free, and
    // older than a minute.
    static bool IsAbandoned(const std::string& directory);

private:
    std::string _path;
    int _fd = -1;
    bool _removeOnRelease = false;
};
