#pragma once

#include "KOVPlatformExport.h"

#include <cstdint>

// Counters of the GL layer, for tests and benchmarks: they prove that a scene is uploaded
// once per context and that culling skips what a camera does not see.
class KOV_PLATFORM_API KOVGLStatistics {
public:
    static uint64_t GetUploadCount();        // scenes uploaded to GL memory
    static uint64_t GetDrawnChunkCount();    // mesh chunks drawn
    static uint64_t GetCulledChunkCount();   // mesh chunks skipped as outside the frustum
    static uint64_t GetDrawCount();          // rendering passes (one per picture and jitter sample)
    static uint64_t GetDrawnTriangleCount(); // mesh triangles sent to GL: the vertex work

    // Used by the GL layer only.
    static void CountUpload();
    static void CountChunks(uint64_t drawn, uint64_t culled);
    static void CountDraw();
    static void CountTriangles(uint64_t triangles);
};
