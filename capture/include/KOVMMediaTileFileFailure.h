#pragma once

#include <string>

// A tile file that a grab could not write, or could not move to its place in the combined
// grid: the file is missing, or is not that tile, where the host would look for it.
struct KOVMMediaTileFileFailure {
    std::string path; // where the tile should be after the grab
    int error;        // errno of the failed write or rename
};
