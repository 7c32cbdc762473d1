#pragma once

#include "KOV2DViewpoint.h"
#include "KOV3DViewpoint.h"

// The camera moves with which a tiled capture shows one tile of a gw x gh picture in a whole
// drawing area: the tile is the columns x rows grid cell (column, row), row 0 the bottom band.
namespace KOVGLTileMoves {

// 3D: perspective keeps the projection direction and aims the sight through the tile centre;
// parallel slides the camera sideways onto it; both zoom by rows.
void MoveOntoTile(KOV3DViewpoint& camera, float gw, float gh, int columns, int rows, int column, int row);

// 2D: origin at the tile window's centre, zoom so that its height fills the area.
void MoveOntoTile(KOV2DViewpoint& camera, float gw, float gh, int columns, int rows, int column, int row);

} // namespace KOVGLTileMoves
