#pragma once

#include "KOVPixelImage.h"
#include "KOVRef.h"

#include <string>
#include <vector>

// A tile handed to the pixel callback: the tile and its lower-left corner in the full
// picture, in the unit of its pixel size.
struct KOVDeliveredTile {
    KOVRef<KOVPixelImage> tile;
    float x = 0.f;
    float y = 0.f;
};

// Copies a tile into the picture with its lower-left corner at (column, line), clipped. A
// tile of another format is converted on a copy, as the picture's own format decides.
void KOVPlaceTile(KOVPixelImage& picture, const KOVPixelImage& tile, int column, int line);

// Puts a tile list (columns x rows entries, row by row from the bottom row, left to right;
// null entries are cells covered by a tile listed earlier) together into a new width x height
// picture of format `code`. Column widths and row heights are read off the tiles; the list must
// cover the picture exactly. Null with a reason in `error` otherwise.
KOVPixelImage* KOVAssembleTileList(const std::vector<KOVRef<KOVPixelImage>>& list, int columns, int rows,
                                   int width, int height, int code, std::string& error);

// Puts tiles handed to the pixel callback together at the positions they came with.
KOVPixelImage* KOVAssembleDeliveredTiles(const std::vector<KOVDeliveredTile>& tiles, int width, int height,
                                         int code, std::string& error);
