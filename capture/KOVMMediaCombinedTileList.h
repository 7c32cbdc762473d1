#pragma once

#include "KOVMMediaTileFileFailure.h"
#include "KOVString.h"

#include <vector>

class KOVPixelImage;

// In image-list mode, gathers the tiles each viewpoint's grab left into one grid for the whole
// capture, in memory or as tile files renamed to their place in that grid.
class KOVMMediaCombinedTileList {
public:
    struct GLViewport {
        int x, y, w, h; // lower-left corner, y up
    };

    KOVMMediaCombinedTileList() = default;
    ~KOVMMediaCombinedTileList(); // releases tiles no cell took
    KOVMMediaCombinedTileList(const KOVMMediaCombinedTileList&) = delete;
    KOVMMediaCombinedTileList& operator=(const KOVMMediaCombinedTileList&) = delete;

    // Takes over the list a viewpoint's grab left (array and references); the caller's
    // pointer is cleared. originX/Y: where the viewpoint starts in the full picture.
    void TakeOver(int viewpointIndex, const GLViewport& viewport, KOVPixelImage**& list, int columns,
                  int rows, float originX, float originY);

    // A new array of Columns() x Rows() entries (C allocator, the host frees it), row by row
    // from the bottom. With tile files every entry is null and the files carry the tiles.
    // failures: the tile files the grab could not write, under their viewpoint names; a cell
    // taking one is left empty (a file of that name is an older tile) and its failure is named
    // by the cell's file instead. Renames that fail are added.
    KOVPixelImage** Assemble(int gwI, int ghI, std::vector<KOVMMediaTileFileFailure>& failures);

    int Columns() const { return _totalColumns; }
    int Rows() const { return _totalRows; }

private:
    struct ViewpointTiles {
        int index;
        GLViewport viewport;
        std::vector<KOVPixelImage*> tiles; // entries become null once a cell takes them
        int columns, rows;
    };

    ViewpointTiles* ViewpointAt(int px, int py);
    static KOVPixelImage* TakeTile(ViewpointTiles& vp, int lc, int lr, bool files, const KOVString& dir);

    std::vector<ViewpointTiles> _viewpoints;
    int _totalColumns = 0;
    int _totalRows = 0;
    std::vector<float> _columnOrigins; // _tileOrigin x and y met so far
    std::vector<float> _rowOrigins;
};
