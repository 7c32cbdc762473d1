#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A run of triangles of one mesh that lie close together, with the bounds of their vertices.
struct KOVGLMeshChunk {
    size_t firstIndex = 0; // into the reordered index list
    size_t indexCount = 0;
    uint32_t minVertex = 0;
    uint32_t maxVertex = 0;
    float min[3] = {0.f, 0.f, 0.f};
    float max[3] = {0.f, 0.f, 0.f};
};

// A node of the split tree: the chunks [firstChunk, firstChunk + chunkCount) and their bounds.
// Leaves (no children) hold one chunk.
struct KOVGLChunkNode {
    float min[3] = {0.f, 0.f, 0.f};
    float max[3] = {0.f, 0.f, 0.f};
    size_t firstChunk = 0;
    size_t chunkCount = 0;
    int left = -1; // child node indices, -1 for a leaf
    int right = -1;
};

struct KOVGLMeshChunks {
    std::vector<KOVGLMeshChunk> chunks; // in tree order: every subtree is a contiguous run
    std::vector<KOVGLChunkNode> nodes;  // nodes[0] is the root when there are chunks
};

// Splits a mesh into spatial chunks of at most maxTriangles triangles by recursive median
// splits of the triangle centroids along the widest axis, keeping the split tree so that a
// camera can skip or take whole subtrees. `indices` is reordered in place so that every chunk
// (and every subtree) is a contiguous run; the set of triangles is unchanged, except that
// triangles naming missing vertices are dropped.
KOVGLMeshChunks KOVGLSplitMesh(const std::vector<float>& positions, std::vector<uint32_t>& indices,
                               size_t maxTriangles);
