#pragma once

#include "KOVString.h"

class KOVPixelImage;

// Tile files: BMP files named by viewpoint, column and row (numbered from 1) in the tile
// directory.
namespace KOVMMediaTileFiles {

// dir + "image_" + viewpoint + "_" + column + "_" + row + ".bmp"
KOVString Path(const KOVString& dir, int viewpointIndex, int column, int row);

// Converts the image to three bytes a pixel and writes it to Path(tile directory, ...).
// Returns 0 when written, else the errno of the failure: a tile the grab cannot write leaves
// its cell empty, and the host may want to know why.
int Write(KOVPixelImage* image, int viewpointIndex, int column, int row);
// The same, to a path already made.
int Write(KOVPixelImage* image, const KOVString& path);

} // namespace KOVMMediaTileFiles
