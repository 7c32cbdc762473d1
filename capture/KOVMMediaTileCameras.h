#pragma once

#include "KOVMMediaCaptureArea.h"
#include "KOVMath.h"

#include <vector>

class KOVSupport;
class KOVViewpoint;
class KOV3DViewpoint;
class KOV2DViewpoint;
struct KOVMMediaTilePlan;

// The cameras of a drawing support during a tiled grab: each distinct viewpoint is saved once,
// moved onto every tile in turn and put back at the end.
class KOVMMediaTileCameras {
public:
    KOVMMediaTileCameras(KOVSupport* support, const KOVMMediaCaptureArea& area,
                         const KOVMMediaTilePlan& plan);
    ~KOVMMediaTileCameras(); // restores every camera still in the support
    KOVMMediaTileCameras(const KOVMMediaTileCameras&) = delete;
    KOVMMediaTileCameras& operator=(const KOVMMediaTileCameras&) = delete;

    // Moves the cameras onto the tile centred at (cx, cy) of the drawing area.
    void SetTile(float cx, float cy);
    // Puts the 3D cameras back after a tile; 2D cameras are set afresh for each tile.
    void RestoreAfterTile();
    // Moves the 2D tile windows one column right, or back to the first column of the next row.
    void NextColumn();
    void NextRow();
    // Restores every camera still in the support (3D first); later calls do nothing.
    void RestoreAll();

private:
    struct Saved3D {
        KOV3DViewpoint* viewpoint;
        KOV3DViewpoint* copy;
    };
    struct Saved2D {
        KOV2DViewpoint* viewpoint;
        KOV2DViewpoint* copy;
        float vxmin, vymin, vxmax, vymax; // capture window, model units
        float txmin, tymin, txmax, tymax; // current tile window
    };

    void Collect();
    void InitWindow(Saved2D& saved) const;
    void Move3D(KOV3DViewpoint* viewpoint, float cx, float cy) const;
    void Move2D(const Saved2D& saved) const;
    bool InSupport(const KOVViewpoint* viewpoint) const;

    KOVSupport* _support;
    KOVMMediaCaptureArea _area;
    float _zoom;
    float _windowStepX; // (vxmax - vxmin) / this = width of one tile window
    float _windowStepY;
    std::vector<Saved3D> _saved3D;
    std::vector<Saved2D> _saved2D;
    bool _restored = false;
};
