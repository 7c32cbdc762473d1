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

// Splits a mesh into spatial chunks of at most maxTriangles triangles by recursive median
// splits of the triangle centroids along the widest axis. `indices` is reordered in place so
// that every chunk is a contiguous run; the set of triangles is unchanged.
std::vector<KOVGLMeshChunk> KOVGLSplitMesh(const std::vector<float>& positions, std::vector<uint32_t>& indices,
                                           size_t maxTriangles);
