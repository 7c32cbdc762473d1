#pragma once

#include <string>

// What killed runs leave in tile directories: tile files half written (the replacing file's
// temporaries) or waiting for their place in the combined grid ("combined_C_R.bmp.pending"),
// and whole directories of their own under the temporary directory. Entries are removed with
// unlink, which never follows a link; nothing else is touched.

// In a tile directory this run holds the lock of (with a trailing '/'). Returns how many went.
int KOVRemoveTileLeftovers(const std::string& directory);

// A "kovcapture-XXXXXX" directory of a run's own (with a trailing '/'): its tiles, leftovers and
// lock file, then the directory if nothing else is in it. True when the directory went.
bool KOVRemoveRunTileDirectory(const std::string& directory);

// The "kovcapture-XXXXXX" directories under `root` (with a trailing '/') whose run was killed:
// their tiles, leftovers and lock file, then the directory if nothing else is in it.
int KOVRemoveAbandonedTileDirectories(const std::string& root);
