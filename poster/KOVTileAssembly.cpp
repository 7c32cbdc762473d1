/*
 * Builds one picture out of tiles, given either as a full grid in row order, where tile sizes
 * decide the positions, or as a list in which each tile carries its own position. Both ways
 * allocate the picture and then copy tile after tile with KOVPlaceTile, which converts the format
 * and clips at the picture's edges. A null result comes with its reason in `error`.
 */
#include "KOVTileAssembly.h"

#include "KOVMMediaComposition.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

KOVPixelImage* NewPicture(int width, int height, int code, std::string& error) {
    KOVPixelImage* picture = KOVMMediaNewComposition(width, height, code);
    if (!picture)
        error = "not enough memory to assemble the " + std::to_string(width) + "x" + std::to_string(height) +
                " picture from its tiles";
    return picture;
}

} // namespace

void KOVPlaceTile(KOVPixelImage& picture, const KOVPixelImage& tile, int column, int line) {
    KOVRef<KOVPixelImage> converted;
    const KOVPixelImage* source = &tile;
    if (tile.GetFormat() != picture.GetFormat()) {
        // The conversion runs on a separate image because the tile is const; a tile that cannot be
        // converted is left out.
        converted.Reset(tile.CreateSubImage(0, 0, tile.GetWidth(), tile.GetHeight()));
        if (!converted || !converted->ChangeFormat(picture.GetFormat()))
            return;
        source = converted.get();
    }
    const int b = picture.GetBytesPerPixel();
    const int64_t pw = picture.GetWidth(), ph = picture.GetHeight();
    // Clips in 64 bits, so column plus width cannot overflow. In a picture 1000 wide, a 256-wide
    // tile at column -6 gives x0 = 0 and x1 = 250, copied from the tile's pixel 6 on; at column
    // 900 its first 100 pixels are kept.
    const int64_t x0 = std::max<int64_t>(0, column),
                  x1 = std::min<int64_t>(pw, int64_t(column) + source->GetWidth());
    if (x1 <= x0 || !source->GetPixelsToRead())
        return;
    for (int k = 0; k < source->GetHeight(); ++k) {
        const int64_t y = int64_t(line) + k;
        if (y < 0 || y >= ph)
            continue;
        // Tile and picture lines run in the same direction, so nothing is flipped.
        std::memcpy(picture.GetPixelsToModify() + (y * pw + x0) * b,
                    source->GetPixelsToRead() + (int64_t(k) * source->GetWidth() + (x0 - column)) * b,
                    static_cast<size_t>((x1 - x0) * b));
    }
}

KOVPixelImage* KOVAssembleTileList(const std::vector<KOVRef<KOVPixelImage>>& list, int columns, int rows,
                                   int width, int height, int code, std::string& error) {
    if (columns < 1 || rows < 1 || list.size() != static_cast<size_t>(columns) * static_cast<size_t>(rows)) {
        error = "the tile list holds " + std::to_string(list.size()) + " entries for a grid of " +
                std::to_string(columns) + "x" + std::to_string(rows);
        return nullptr;
    }
    std::vector<int> columnWidth(static_cast<size_t>(columns), 0), rowHeight(static_cast<size_t>(rows), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (const KOVPixelImage* tile =
                    list[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)]
                        .get()) {
                // The first tile found in a column sets its width, and the first in a row its
                // height. Null entries are passed over, so a column without any tile counts as 0
                // wide.
                if (!columnWidth[static_cast<size_t>(c)])
                    columnWidth[static_cast<size_t>(c)] = tile->GetWidth();
                if (!rowHeight[static_cast<size_t>(r)])
                    rowHeight[static_cast<size_t>(r)] = tile->GetHeight();
            }
    // Running sums with one entry more than the grid: widths 256, 256 and 100 give starts 0, 256
    // and 512, then the total 612.
    std::vector<int> columnX(static_cast<size_t>(columns) + 1, 0), rowY(static_cast<size_t>(rows) + 1, 0);
    for (int c = 0; c < columns; ++c)
        columnX[static_cast<size_t>(c) + 1] =
            columnX[static_cast<size_t>(c)] + columnWidth[static_cast<size_t>(c)];
    for (int r = 0; r < rows; ++r)
        rowY[static_cast<size_t>(r) + 1] = rowY[static_cast<size_t>(r)] + rowHeight[static_cast<size_t>(r)];
    // Checked before the picture is allocated, so a grid that does not add up costs no memory.
    if (columnX.back() != width || rowY.back() != height) {
        error = "the " + std::to_string(columns) + "x" + std::to_string(rows) + " tiles cover " +
                std::to_string(columnX.back()) + "x" + std::to_string(rowY.back()) + " pixels, not the " +
                std::to_string(width) + "x" + std::to_string(height) + " picture";
        return nullptr;
    }
    KOVPixelImage* picture = NewPicture(width, height, code, error);
    if (!picture)
        return nullptr;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (const KOVPixelImage* tile =
                    list[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)]
                        .get())
                KOVPlaceTile(*picture, *tile, columnX[static_cast<size_t>(c)], rowY[static_cast<size_t>(r)]);
    return picture;
}

KOVPixelImage* KOVAssembleDeliveredTiles(const std::vector<KOVDeliveredTile>& tiles, int width, int height,
                                         int code, std::string& error) {
    KOVPixelImage* picture = NewPicture(width, height, code, error);
    if (!picture)
        return nullptr;
    // Tiles go in by list order, so where two overlap the later one stays.
    for (const KOVDeliveredTile& delivered : tiles) {
        const KOVPixelImage* tile = delivered.tile.get();
        // The pixel sizes are divisors below, so a tile without positive ones has no position and
        // is skipped.
        if (!tile || tile->GetXPixelSize() <= 0.f || tile->GetYPixelSize() <= 0.f)
            continue;
        // Positions are sums of tile extents in float: round to the pixel they mean.
        const auto column = static_cast<int>(std::lround(delivered.x / tile->GetXPixelSize()));
        const auto line = static_cast<int>(std::lround(delivered.y / tile->GetYPixelSize()));
        KOVPlaceTile(*picture, *tile, column, line);
    }
    return picture;
}
