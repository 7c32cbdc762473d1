#pragma once

#include "KOVGLFrustum.h"
#include "KOVGLMeshChunker.h"

#include <cstddef>
#include <cstdint>

// Draws the chunks a frustum may see (all of them without a frustum) from the bound vertex
// array, walking the split tree: whole subtrees are taken or skipped on one test, and
// contiguous runs of taken chunks go to GL in one call.
class KOVGLChunkDrawer {
public:
    KOVGLChunkDrawer(const KOVGLMeshChunks& mesh, const KOVGLFrustum* frustum)
        : _mesh(mesh), _frustum(frustum) {}

    // Returns the number of indices drawn.
    size_t Draw();

private:
    void Visit(int index);
    void Take(const KOVGLChunkNode& node);
    void Flush();

    const KOVGLMeshChunks& _mesh;
    const KOVGLFrustum* _frustum;
    size_t _runStart = 0, _runEnd = 0, _indices = 0;
    uint64_t _drawnChunks = 0, _culledChunks = 0;
};
