#include "KOVMMediaCombinedTileList.h"

#include "KOVMMediaEnvironment.h"
#include "KOVMMediaTileFiles.h"
#include "KOVPixelImage.h"
#include "KOVSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

KOVString PendingPath(const KOVString& dir, int c, int r) {
    return KOVString(dir.str() + "combined_" + std::to_string(c + 1) + "_" + std::to_string(r + 1) +
                     ".bmp.pending");
}

// Renames a tile file; a failure is recorded under the name the tile should have had.
void Rename(const KOVString& from, const KOVString& to, const KOVString& reportedAs,
            std::vector<KOVMMediaTileFileFailure>& failures) {
    errno = 0;
    if (KOVRenameFile(from, to) != 0)
        failures.push_back({reportedAs.str(), errno != 0 ? errno : EIO});
}

} // namespace

KOVMMediaCombinedTileList::~KOVMMediaCombinedTileList() {
    for (ViewpointTiles& vp : _viewpoints)
        for (KOVPixelImage* tile : vp.tiles)
            if (tile)
                tile->Release();
}

void KOVMMediaCombinedTileList::TakeOver(int viewpointIndex, const GLViewport& viewport,
                                         KOVPixelImage**& list, int columns, int rows, float originX,
                                         float originY) {
    if (!list)
        return;
    const int count = std::max(0, columns) * std::max(0, rows);
    _viewpoints.push_back(
        {viewpointIndex, viewport, std::vector<KOVPixelImage*>(list, list + count), columns, rows});
    std::free(list);
    list = nullptr;
    // A viewpoint starting at a column or row of the picture no earlier one starts at adds its
    // columns or rows. Counting only origins beyond every earlier one would lose the rows of
    // a layout listed top row first.
    if (std::find(_columnOrigins.begin(), _columnOrigins.end(), originX) == _columnOrigins.end()) {
        _totalColumns += columns;
        _columnOrigins.push_back(originX);
    }
    if (std::find(_rowOrigins.begin(), _rowOrigins.end(), originY) == _rowOrigins.end()) {
        _totalRows += rows;
        _rowOrigins.push_back(originY);
    }
}

KOVMMediaCombinedTileList::ViewpointTiles* KOVMMediaCombinedTileList::ViewpointAt(int px, int py) {
    for (ViewpointTiles& vp : _viewpoints) {
        const GLViewport& v = vp.viewport;
        // In 64 bits: a viewport at the end of the int range ends beyond it.
        if (v.x <= px && px < int64_t(v.x) + v.w && v.y <= py && py < int64_t(v.y) + v.h)
            return &vp;
    }
    return nullptr;
}

KOVPixelImage* KOVMMediaCombinedTileList::TakeTile(ViewpointTiles& vp, int lc, int lr, bool files,
                                                   const KOVString& dir) {
    if (files)
        return KOVPixelImage::CreateFromFile(KOVMMediaTileFiles::Path(dir, vp.index, lc + 1, lr + 1), 1, 0);
    // The list's reference moves to the cell; a tile spanning several cells is listed at the
    // first one only, since the later ones find its slot empty.
    return std::exchange(vp.tiles[static_cast<size_t>(lr) * vp.columns + lc], nullptr);
}

KOVPixelImage** KOVMMediaCombinedTileList::Assemble(int gwI, int ghI,
                                                    std::vector<KOVMMediaTileFileFailure>& failures) {
    const size_t cells = static_cast<size_t>(_totalColumns) * static_cast<size_t>(_totalRows);
    auto** list =
        static_cast<KOVPixelImage**>(std::calloc(std::max<size_t>(cells, 1), sizeof(KOVPixelImage*)));
    if (!list)
        return nullptr;
    const bool files = KOVMMediaEnvironment::TileFilesEnabled();
    const KOVString dir = KOVMMediaEnvironment::TileDirectory();
    std::vector<std::pair<int, int>> pending; // cells whose file waits under its pending name
    const std::vector<KOVMMediaTileFileFailure> unwritten(failures); // under viewpoint names

    for (int r = 0; r < _totalRows; ++r) {
        for (int c = 0; c < _totalColumns; ++c) {
            // Every cell keeps its own entry, so the grid stays a grid even where a cell's
            // centre falls in no viewpoint.
            KOVPixelImage*& entry = list[static_cast<size_t>(r) * _totalColumns + c];
            // The centre is found in whole pixels first: the division truncates on purpose. The
            // product is formed in 64 bits, as a wide area times a fine grid passes the int range.
            // NOLINTBEGIN(bugprone-integer-division)
            const int px = static_cast<int>(
                static_cast<float>(int64_t(gwI) * (2 * int64_t(c) + 1) / _totalColumns) * 0.5f);
            const int py =
                static_cast<int>(static_cast<float>(int64_t(ghI) * (2 * int64_t(r) + 1) / _totalRows) * 0.5f);
            // NOLINTEND(bugprone-integer-division)
            ViewpointTiles* vp = ViewpointAt(px, py);
            if (!vp || vp->columns < 1 || vp->rows < 1)
                continue;
            const GLViewport& v = vp->viewport;
            const int lc = std::min(vp->columns - 1,
                                    static_cast<int>(static_cast<float>(px - v.x) / static_cast<float>(v.w) *
                                                     static_cast<float>(vp->columns)));
            const int lr = std::min(vp->rows - 1,
                                    static_cast<int>(static_cast<float>(py - v.y) / static_cast<float>(v.h) *
                                                     static_cast<float>(vp->rows)));
            if (files) {
                const std::string source = KOVMMediaTileFiles::Path(dir, vp->index, lc + 1, lr + 1).str();
                const auto failed =
                    std::find_if(unwritten.begin(), unwritten.end(),
                                 [&](const KOVMMediaTileFileFailure& f) { return f.path == source; });
                if (failed != unwritten.end()) {
                    // Whatever has that name is not this grab's tile. The host looks for the
                    // tile under the name of the first cell that shows it.
                    KOVMMediaTileFileFailure& failure =
                        failures[static_cast<size_t>(failed - unwritten.begin())];
                    if (failure.path == source)
                        failure.path = KOVMMediaTileFiles::Path(dir, 0, c + 1, r + 1).str();
                    continue;
                }
            }
            KOVPixelImage* tile = TakeTile(*vp, lc, lr, files, dir);
            if (!tile)
                continue;
            if (tile->GetFormat() == KOVPixelFormatFailed) {
                tile->Release();
                continue;
            }
            if (files) {
                // Renamed under a name no viewpoint's tile has first: renamed straight to its
                // combined name it could replace a tile of viewpoint 0 not yet read.
                const size_t before = failures.size();
                Rename(KOVMMediaTileFiles::Path(dir, vp->index, lc + 1, lr + 1), PendingPath(dir, c, r),
                       KOVMMediaTileFiles::Path(dir, 0, c + 1, r + 1), failures);
                if (failures.size() == before)
                    pending.push_back({c, r});
                tile->Release();
                continue;
            }
            entry = tile;
        }
    }
    for (const auto& [c, r] : pending) {
        const KOVString target = KOVMMediaTileFiles::Path(dir, 0, c + 1, r + 1);
        Rename(PendingPath(dir, c, r), target, target, failures);
    }
    return list;
}
