/*
 * Readies the directory a run's tile files go to and later tells which of the files there the run
 * wrote. Preparing it takes the lock, clears leftovers and stamps the tiles already present, then
 * sets the environment for the capture. The listings scan again and compare with those stamps, so
 * the directory must be prepared before the grab and listed after it.
 */
#include "KOVTileDirectory.h"

#include "KOVCaptureOutput.h"
#include "KOVSystem.h"
#include "KOVTileLeftovers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

bool KOVTileDirectory::IsTileName(const std::string& name) {
    int k = 0, c = 0, r = 0, consumed = 0;
    // %n stores the characters read and does not add to the result of 3. It refuses trailing text,
    // as "image_0_1_2.bmp.tmp" stops at 15 of 19, and stays 0 when ".bmp" does not match.
    return std::sscanf(name.c_str(), "image_%d_%d_%d.bmp%n", &k, &c, &r, &consumed) == 3 &&
           consumed == static_cast<int>(name.size());
}

bool KOVTileDirectory::Prepare(const KOVCaptureOptions& options, std::string& error) {
    if (options.tiles != KOVCaptureOptions::Tiles::Files) {
        ::unsetenv("CAPTURE_VIEWER_WITH_FILES");
        return true;
    }
    const std::string temporaryRoot = KOVGetTempDirectory().str();
    KOVRemoveAbandonedTileDirectories(temporaryRoot);
    const bool ownDirectory = options.tileDir.empty();
    if (!ownDirectory) {
        _path = options.tileDir;
        if (!KOVMakeDirectories(_path, error)) {
            error = "--tile-dir: " + error;
            return false;
        }
    } else {
        std::string pattern = KOVGetTempDirectory().str() + "kovcapture-XXXXXX";
        // mkdtemp writes the name it made over the X's, so pattern then holds the real path.
        if (!::mkdtemp(pattern.data())) {
            error = "cannot create a tile directory under " + KOVGetTempDirectory().str();
            return false;
        }
        _path = pattern;
    }
    // File names are appended to _path directly, so it has to end in a slash.
    if (_path.back() != '/')
        _path += '/';
    // The lock comes before the cleaning and the scan, so that the files of another run holding
    // this directory are not removed. _own is set only after it, so a directory that could not be
    // locked is not deleted by the destructor.
    if (!_lock.Acquire(_path, error))
        return false;
    if (ownDirectory)
        _lock.RemoveOnRelease();
    _own = ownDirectory;
    KOVRemoveTileLeftovers(_path);
    _before = ScanTiles();
    ::setenv("CAPTURE_VIEWER_WITH_FILES", "1", 1);
    ::setenv("TILING_TEMP_DIRECTORY", _path.c_str(), 1);
    // A capture small enough for one pass writes its picture as the one tile only then.
    ::setenv("PRINT_TILING_DEBUG", "1", 1);
    return true;
}

KOVTileDirectory::~KOVTileDirectory() {
    // Members are destroyed after this body, so the lock is still held while the directory is
    // emptied.
    if (_own && !_kept)
        KOVRemoveRunTileDirectory(_path);
}

std::string KOVTileDirectory::CombinedTile(int column, int row) const {
    return _path + "image_0_" + std::to_string(column) + "_" + std::to_string(row) + ".bmp";
}

std::map<std::string, KOVTileDirectory::Stamp> KOVTileDirectory::ScanTiles() const {
    std::map<std::string, Stamp> tiles;
    DIR* dir = ::opendir(_path.c_str());
    if (!dir)
        return tiles;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info {};
        if (!IsTileName(name) || ::lstat((_path + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // A file replaced by renaming shows by its inode even when the times are equal, and one
        // rewritten in place by its time in nanoseconds.
        tiles[name] = {static_cast<uint64_t>(info.st_ino),
                       static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    }
    ::closedir(dir);
    return tiles;
}

bool KOVTileDirectory::IsFresh(const std::string& name, const Stamp& stamp) const {
    const auto found = _before.find(name);
    return found == _before.end() || found->second != stamp;
}

std::vector<std::string> KOVTileDirectory::ListCombined(int columns, int rows) const {
    const std::map<std::string, Stamp> now = ScanTiles();
    std::vector<std::string> files;
    // Goes row by row from 1, so two columns start with image_0_1_1, image_0_2_1, image_0_1_2.
    // Missing or unchanged tiles are skipped, so the list can be shorter than the grid.
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) {
            const std::string path = CombinedTile(c, r);
            const auto found = now.find(path.substr(_path.size()));
            if (found != now.end() && IsFresh(found->first, found->second))
                files.push_back(path);
        }
    return files;
}

std::vector<std::string> KOVTileDirectory::ListUntaken(const std::vector<std::string>& combined) const {
    std::vector<std::string> untaken;
    for (const auto& [name, stamp] : ScanTiles()) {
        const std::string path = _path + name;
        if (IsFresh(name, stamp) && std::find(combined.begin(), combined.end(), path) == combined.end())
            untaken.push_back(path);
    }
    return untaken; // the map keeps them sorted
}
