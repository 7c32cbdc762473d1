#pragma once

#include "KOVCaptureOptions.h"
#include "KOVTileDirectoryLock.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The tile directory of --tiles files: where the capture library writes its BMP tiles, and
// what of it a capture made. A directory given again keeps the tiles of earlier captures;
// only files this capture wrote or renamed are listed as its own. The directory is locked for
// the run: a second capture into it is refused while the first runs.
class KOVTileDirectory {
public:
    // Points the library's variables at the directory (the one of --tile-dir, made when
    // missing, or a new one under the platform's temporary directory). For other deliveries
    // it only makes sure that the library's variable does not turn their tiles into files.
    // Clears what killed runs left there, and their own directories under the temporary one.
    bool Prepare(const KOVCaptureOptions& options, std::string& error);

    // The library's tile file names, "image_K_C_R.bmp".
    static bool IsTileName(const std::string& name);

    // A directory of the run's own, made under the temporary directory, goes with this object
    // (tiles and all) unless the run kept it: its tiles are then the run's answer.
    ~KOVTileDirectory();
    KOVTileDirectory() = default;
    KOVTileDirectory(const KOVTileDirectory&) = delete;
    KOVTileDirectory& operator=(const KOVTileDirectory&) = delete;
    void Keep() { _kept = true; }
    bool IsOwn() const { return _own; }

    const std::string& Path() const { return _path; } // with a trailing '/'

    // Name of a tile of the combined grid, columns and rows from 1.
    std::string CombinedTile(int column, int row) const;

    // The combined grid's tiles this capture left, row by row from the bottom.
    std::vector<std::string> ListCombined(int columns, int rows) const;
    // Tiles of this capture that the combined grid did not take (they keep their viewpoint's
    // name), sorted.
    std::vector<std::string> ListUntaken(const std::vector<std::string>& combined) const;

private:
    using Stamp = std::pair<uint64_t, int64_t>; // inode, modification time in ns
    // The library's tile file names in the directory, with their stamps.
    std::map<std::string, Stamp> ScanTiles() const;
    bool IsFresh(const std::string& name, const Stamp& stamp) const;

    std::string _path;
    std::map<std::string, Stamp> _before; // tiles already there when the capture began
    KOVTileDirectoryLock _lock;
    bool _own = false;
    bool _kept = false;
};
