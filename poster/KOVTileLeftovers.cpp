/*
 * Removes what interrupted runs left behind: stray files in a directory about to be used, a run's
 * whole directory, or the abandoned run directories under a root. Files are chosen by their names,
 * and others stay. Directory arguments must end in a slash, because names are appended to them
 * directly.
 */
#include "KOVTileLeftovers.h"

#include "KOVReplacingFile.h"
#include "KOVTileDirectory.h"
#include "KOVTileDirectoryLock.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Reads all names before the caller deletes, so nothing is removed during the listing. A directory
// that cannot be opened gives an empty list.
std::vector<std::string> EntriesOf(const std::string& directory) {
    std::vector<std::string> names;
    if (DIR* listing = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(listing))
            names.emplace_back(entry->d_name);
        ::closedir(listing);
    }
    return names;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// "combined_3_2.bmp.pending": a tile a killed run was moving to its cell.
bool IsPendingName(const std::string& name) {
    return name.rfind("combined_", 0) == 0 && EndsWith(name, ".bmp.pending");
}

// ".image_0_1_2.bmp.0123456789abcdef.tmp": the tile a replacing file was writing.
std::string TileOfTemporary(const std::string& name) {
    // The suffix is 21 characters: a name of 37 loses its leading dot and these, which leaves the
    // 15 of "image_0_1_2.bmp".
    const size_t suffix = 1 + 16 + 4; // "." + random + ".tmp"
    if (name.size() <= 1 + suffix || name[0] != '.' || !EndsWith(name, ".tmp"))
        return "";
    const std::string tile = name.substr(1, name.size() - 1 - suffix);
    return KOVTileDirectory::IsTileName(tile) ? tile : "";
}

bool Unlink(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

} // namespace

int KOVRemoveTileLeftovers(const std::string& directory) {
    int removed = 0;
    for (const std::string& name : EntriesOf(directory)) {
        const std::string tile = TileOfTemporary(name);
        if (!tile.empty())
            removed += KOVReplacingFile::RemoveLeftoversOf(directory + tile);
        else if (IsPendingName(name) && Unlink(directory + name)) // the lock keeps other runs out
            ++removed;
    }
    return removed;
}

bool KOVRemoveRunTileDirectory(const std::string& directory) {
    for (const std::string& entry : EntriesOf(directory))
        if (KOVTileDirectory::IsTileName(entry) || IsPendingName(entry) || !TileOfTemporary(entry).empty() ||
            entry == KOVTileDirectoryLock::kFileName)
            Unlink(directory + entry);
    // rmdir takes only an empty directory, so one with a foreign file, or a file that could not be
    // unlinked, remains and gives false.
    return ::rmdir(directory.c_str()) == 0;
}

int KOVRemoveAbandonedTileDirectories(const std::string& root) {
    int removed = 0;
    for (const std::string& name : EntriesOf(root)) {
        const std::string directory = root + name + "/";
        struct stat info {};
        // lstat gets the path without the slash, since with one it would follow a link to its
        // directory. The lock is tested last, and only for real directories with the run prefix.
        if (name.rfind("kovcapture-", 0) != 0 || ::lstat((root + name).c_str(), &info) != 0 ||
            !S_ISDIR(info.st_mode) || !KOVTileDirectoryLock::IsAbandoned(directory))
            continue;
        removed += KOVRemoveRunTileDirectory(directory) ? 1 : 0;
    }
    return removed;
}
