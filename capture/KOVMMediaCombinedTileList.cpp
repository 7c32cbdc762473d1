#include "KOVMMediaCombinedTileList.h"

#include "KOVMMediaEnvironment.h"
#include "KOVMMediaTileFiles.h"
#include "KOVPixelImage.h"
#include "KOVSystem.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

KOVMMediaCombinedTileList::~KOVMMediaCombinedTileList() {
    for (ViewpointTiles& vp : _viewpoints)
        for (KOVPixelImage* tile : vp.tiles)
            if (tile)
                tile->Release();
}

void KOVMMediaCombinedTileList::TakeOver(int viewpointIndex, const GLViewport& viewport, KOVPixelImage**& list,
                                         int columns, int rows, float originX, float originY) {
    if (!list)
        return;
    const int count = std::max(0, columns) * std::max(0, rows);
    _viewpoints.push_back({viewpointIndex, viewport, std::vector<KOVPixelImage*>(list, list + count), columns, rows});
    std::free(list);
    list = nullptr;
    // A viewpoint right of every earlier one adds its columns, one above them its rows.
    if (originX > _maxX) {
        _totalColumns += columns;
        _maxX = originX;
    }
    if (originY > _maxY) {
        _totalRows += rows;
        _maxY = originY;
    }
}

KOVMMediaCombinedTileList::ViewpointTiles* KOVMMediaCombinedTileList::ViewpointAt(int px, int py) {
    for (ViewpointTiles& vp : _viewpoints) {
        const GLViewport& v = vp.viewport;
        if (v.x <= px && px < v.x + v.w && v.y <= py && py < v.y + v.h)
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

KOVPixelImage** KOVMMediaCombinedTileList::Assemble(int gwI, int ghI) {
    const size_t cells = static_cast<size_t>(_totalColumns) * static_cast<size_t>(_totalRows);
    auto** list = static_cast<KOVPixelImage**>(std::calloc(std::max<size_t>(cells, 1), sizeof(KOVPixelImage*)));
    if (!list)
        return nullptr;
    const bool files = KOVMMediaEnvironment::TileFilesEnabled();
    const KOVString dir = KOVMMediaEnvironment::TileDirectory();

    for (int r = 0; r < _totalRows; ++r) {
        for (int c = 0; c < _totalColumns; ++c) {
            // Every cell keeps its own entry, so the grid stays a grid even where a cell's
            // centre falls in no viewpoint.
            KOVPixelImage*& entry = list[static_cast<size_t>(r) * _totalColumns + c];
            const int px = static_cast<int>(static_cast<float>(gwI * (2 * c + 1) / _totalColumns) * 0.5f);
            const int py = static_cast<int>(static_cast<float>(ghI * (2 * r + 1) / _totalRows) * 0.5f);
            ViewpointTiles* vp = ViewpointAt(px, py);
            if (!vp || vp->columns < 1 || vp->rows < 1)
                continue;
            const GLViewport& v = vp->viewport;
            const int lc = std::min(vp->columns - 1, static_cast<int>(static_cast<float>(px - v.x) / static_cast<float>(v.w) *
                                                                      static_cast<float>(vp->columns)));
            const int lr = std::min(vp->rows - 1, static_cast<int>(static_cast<float>(py - v.y) / static_cast<float>(v.h) *
                                                                   static_cast<float>(vp->rows)));
            KOVPixelImage* tile = TakeTile(*vp, lc, lr, files, dir);
            if (!tile)
                continue;
            if (tile->GetFormat() == KOVPixelFormatFailed) {
                tile->Release();
                continue;
            }
            if (files) {
                KOVRenameFile(KOVMMediaTileFiles::Path(dir, vp->index, lc + 1, lr + 1),
                              KOVMMediaTileFiles::Path(dir, 0, c + 1, r + 1));
                tile->Release();
                continue;
            }
            entry = tile;
        }
    }
    return list;
}
