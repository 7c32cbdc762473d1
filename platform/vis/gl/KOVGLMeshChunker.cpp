/*
 * Cuts a triangle mesh into small spatial chunks with a binary tree over them, and rewrites the
 * index list so that each chunk is one run of it. The triangles are gathered with their centroids,
 * put in order by Partition, then walked by Split, which records the chunk ranges and tree nodes;
 * the bounds are filled in last. Partition and Split must halve ranges the same way and stop at
 * the same size, because Split never looks at the triangles themselves.
 */
#include "KOVGLMeshChunker.h"

#include <algorithm>
#include <array>
#include <thread>

namespace {
// Meshes this large are cut on threads, four levels deep (up to 16 at once): below that a
// thread costs more than it saves.
constexpr size_t kParallelTriangles = 1u << 16;
constexpr int kParallelLevels = 4;

// The centroid travels with the vertex indices, so the partition compares triangles without going
// back to the positions.
struct Triangle {
    std::array<uint32_t, 3> vertices;
    std::array<float, 3> centroid;
};

// Keeps a reference to the positions, which must outlive it. Split only appends to the ranges and
// nodes, so one object serves one mesh.
class Splitter {
public:
    // A limit of 0 is raised to 1: a range of one triangle would otherwise split into an empty
    // half and itself, without end.
    Splitter(const std::vector<float>& positions, size_t maxTriangles)
        : _positions(positions), _maxTriangles(std::max<size_t>(maxTriangles, 1)) {}

    // Orders triangles [begin, end) as the tree cuts them: each range larger than a chunk is
    // split at its middle along its widest centroid axis, then each half likewise. The halves
    // are independent, so the upper levels run on threads; every range gets the same
    // nth_element call as a serial pass would make, so the order is the same.
    void Partition(std::vector<Triangle>& triangles, size_t begin, size_t end, int parallelLevels) const {
        if (end - begin <= _maxTriangles)
            return;
        const int axis = WidestCentroidAxis(triangles, begin, end);
        // The cut is by count, not by coordinate, so triangles with equal centroids still divide
        // and the recursion ends. With a limit of 3, 10 triangles become 5 and 5, then 2, 3, 2 and
        // 3.
        const size_t middle = begin + (end - begin) / 2;
        // Only the middle element gets its sorted place: nothing before it is larger and nothing
        // after it is smaller along the axis. That is enough for a cut and cheaper than a full
        // sort.
        std::nth_element(
            triangles.begin() + static_cast<std::ptrdiff_t>(begin),
            triangles.begin() + static_cast<std::ptrdiff_t>(middle),
            triangles.begin() + static_cast<std::ptrdiff_t>(end),
            [axis](const Triangle& a, const Triangle& b) { return a.centroid[axis] < b.centroid[axis]; });
        if (parallelLevels > 0 && end - begin >= kParallelTriangles) {
            // The two halves share the vector but no element of it, so they need no lock. The
            // lambda refers to this call's locals, so the join has to come before the return.
            std::thread left([&] { Partition(triangles, begin, middle, parallelLevels - 1); });
            Partition(triangles, middle, end, parallelLevels - 1);
            left.join();
        } else {
            Partition(triangles, begin, middle, 0);
            Partition(triangles, middle, end, 0);
        }
    }

    // Builds the subtree of the partitioned triangles [begin, end) and returns its node index.
    int Split(size_t begin, size_t end) {
        // The node is addressed by index because the recursive calls append to the vector and may
        // move its storage. Adding it before its children also makes the first call's node number
        // 0, the root.
        const int index = static_cast<int>(_nodes.size());
        _nodes.emplace_back();
        // The leaves below this node are appended next, left to right, so its first chunk is the
        // number of ranges recorded so far.
        _nodes[static_cast<size_t>(index)].firstChunk = _ranges.size();
        if (end - begin <= _maxTriangles) {
            _ranges.emplace_back(begin, end);
        } else {
            // Must stay the same formula as in Partition, or the ranges would not match the order
            // the triangles were put in.
            const size_t middle = begin + (end - begin) / 2;
            const int left = Split(begin, middle);
            const int right = Split(middle, end);
            _nodes[static_cast<size_t>(index)].left = left;
            _nodes[static_cast<size_t>(index)].right = right;
        }
        // A reference is fine from here on, as nothing more is appended in this call. The ranges
        // added since firstChunk was taken are the chunks of this subtree.
        KOVGLChunkNode& node = _nodes[static_cast<size_t>(index)];
        node.chunkCount = _ranges.size() - node.firstChunk;
        return index;
    }

    // Describes one leaf range. The index numbers hold because the triangles are written back to
    // the index list in this same order, three indices each: triangles 4 to 6 start at index 12
    // and take 9.
    KOVGLMeshChunk MakeChunk(const std::vector<Triangle>& triangles, size_t begin, size_t end) const {
        KOVGLMeshChunk chunk;
        chunk.firstIndex = begin * 3;
        chunk.indexCount = (end - begin) * 3;
        chunk.minVertex = UINT32_MAX;
        // The box starts inside out, so that the first vertex sets both ends.
        for (int axis = 0; axis < 3; ++axis) {
            chunk.min[axis] = 1e30f;
            chunk.max[axis] = -1e30f;
        }
        for (size_t t = begin; t < end; ++t) {
            // Measured on the vertices rather than the centroids, so the box encloses whole
            // triangles; boxes of neighbouring chunks may overlap.
            for (uint32_t vertex : triangles[t].vertices) {
                chunk.minVertex = std::min(chunk.minVertex, vertex);
                chunk.maxVertex = std::max(chunk.maxVertex, vertex);
                for (int axis = 0; axis < 3; ++axis) {
                    const float value = _positions[vertex * 3 + static_cast<size_t>(axis)];
                    chunk.min[axis] = std::min(chunk.min[axis], value);
                    chunk.max[axis] = std::max(chunk.max[axis], value);
                }
            }
        }
        return chunk;
    }

    const std::vector<std::pair<size_t, size_t>>& Ranges() const { return _ranges; }
    std::vector<KOVGLChunkNode>& Nodes() { return _nodes; }

private:
    static int WidestCentroidAxis(const std::vector<Triangle>& triangles, size_t begin, size_t end) {
        std::array<float, 3> lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (size_t t = begin; t < end; ++t)
            for (int axis = 0; axis < 3; ++axis) {
                lo[axis] = std::min(lo[axis], triangles[t].centroid[axis]);
                hi[axis] = std::max(hi[axis], triangles[t].centroid[axis]);
            }
        // The strict comparison keeps the lower axis on a tie: extents 4, 9 and 9 give axis 1, and
        // a range with no extent gives axis 0.
        int widest = 0;
        for (int axis = 1; axis < 3; ++axis)
            if (hi[axis] - lo[axis] > hi[widest] - lo[widest])
                widest = axis;
        return widest;
    }

    const std::vector<float>& _positions;
    size_t _maxTriangles;
    // Triangle ranges of the leaves in tree order; range i becomes chunk i, which the nodes' chunk
    // numbers rely on.
    std::vector<std::pair<size_t, size_t>> _ranges;
    std::vector<KOVGLChunkNode> _nodes;
};

// Node bounds: the union of its chunks' bounds.
void SetNodeBounds(std::vector<KOVGLChunkNode>& nodes, const std::vector<KOVGLMeshChunk>& chunks) {
    for (KOVGLChunkNode& node : nodes) {
        for (int axis = 0; axis < 3; ++axis) {
            node.min[axis] = 1e30f;
            node.max[axis] = -1e30f;
        }
        for (size_t c = node.firstChunk; c < node.firstChunk + node.chunkCount; ++c)
            for (int axis = 0; axis < 3; ++axis) {
                node.min[axis] = std::min(node.min[axis], chunks[c].min[axis]);
                node.max[axis] = std::max(node.max[axis], chunks[c].max[axis]);
            }
    }
}
} // namespace

KOVGLMeshChunks KOVGLSplitMesh(const std::vector<float>& positions, std::vector<uint32_t>& indices,
                               size_t maxTriangles) {
    const size_t vertexCount = positions.size() / 3;
    std::vector<Triangle> triangles;
    triangles.reserve(indices.size() / 3);
    // One or two indices left over at the end form no triangle and are dropped.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Triangle triangle{{indices[i], indices[i + 1], indices[i + 2]}, {0.f, 0.f, 0.f}};
        // Triangles naming vertices that do not exist are dropped rather than read out of bounds.
        if (triangle.vertices[0] >= vertexCount || triangle.vertices[1] >= vertexCount ||
            triangle.vertices[2] >= vertexCount)
            continue;
        for (int axis = 0; axis < 3; ++axis) {
            float sum = 0.f;
            for (uint32_t vertex : triangle.vertices)
                sum += positions[vertex * 3 + static_cast<size_t>(axis)];
            triangle.centroid[axis] = sum / 3.f;
        }
        triangles.push_back(triangle);
    }
    Splitter splitter(positions, maxTriangles);
    // Split would turn an empty range into a leaf with an inside-out box, so a mesh without
    // triangles gets neither chunks nor nodes.
    if (!triangles.empty()) {
        splitter.Partition(triangles, 0, triangles.size(), kParallelLevels);
        splitter.Split(0, triangles.size());
    }
    // The triangles hold copies of their indices, so the caller's list can be overwritten in the
    // new order.
    indices.clear();
    for (const Triangle& triangle : triangles)
        indices.insert(indices.end(), triangle.vertices.begin(), triangle.vertices.end());
    KOVGLMeshChunks result;
    for (const auto& range : splitter.Ranges())
        result.chunks.push_back(splitter.MakeChunk(triangles, range.first, range.second));
    result.nodes = std::move(splitter.Nodes());
    SetNodeBounds(result.nodes, result.chunks);
    return result;
}
