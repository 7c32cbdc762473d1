// The split of meshes into chunks and the frustum tests that cull them: whatever is skipped
// must be outside, and nothing may be lost or read out of bounds.
#include "KOVGLFrustum.h"
#include "KOVGLMeshChunker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace {

// A grid of n x n quads in the x-y plane over [0, n] x [0, n], two triangles each.
void MakeGrid(int n, std::vector<float>& positions, std::vector<uint32_t>& indices) {
    // Vertices are stored row by row, which the index arithmetic below relies on.
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            positions.insert(positions.end(), {static_cast<float>(x), static_cast<float>(y), 0.f});
    const uint32_t stride = static_cast<uint32_t>(n + 1);
    for (uint32_t y = 0; y < static_cast<uint32_t>(n); ++y)
        for (uint32_t x = 0; x < static_cast<uint32_t>(n); ++x) {
            // The lower-left vertex of the quad. With n = 4 the stride is 5, so quad (2, 1) has a
            // = 7 and gives the triangles 7, 8, 12 and 8, 13, 12, both counter-clockwise.
            const uint32_t a = y * stride + x;
            indices.insert(indices.end(), {a, a + 1, a + stride, a + 1, a + stride + 1, a + stride});
        }
}

// Makes two index lists comparable whatever the order of their triangles. Duplicates count, and so
// does the order of the three indices, so a triangle that is repeated, lost or wound differently
// shows up.
std::multiset<std::array<uint32_t, 3>> Triangles(const std::vector<uint32_t>& indices) {
    std::multiset<std::array<uint32_t, 3>> set;
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        set.insert({indices[i], indices[i + 1], indices[i + 2]});
    return set;
}

// A grid of n gives 2 * n * n triangles: 16 gives 512, which at 48 a chunk need at least 11
// chunks.
struct SplitCase {
    int grid;
    size_t maxTriangles;
};
class MeshChunker : public ::testing::TestWithParam<SplitCase> {};

TEST_P(MeshChunker, KeepsEveryTriangleInBoundedContiguousChunksOfATree) {
    std::vector<float> positions;
    std::vector<uint32_t> indices;
    MakeGrid(GetParam().grid, positions, indices);
    // Taken before the split, because KOVGLSplitMesh rearranges the indices in place.
    const auto before = Triangles(indices);
    const KOVGLMeshChunks split = KOVGLSplitMesh(positions, indices, GetParam().maxTriangles);
    EXPECT_EQ(Triangles(indices), before);
    ASSERT_FALSE(split.chunks.empty());
    // The index at which the next chunk has to start. Since each chunk must begin exactly here and
    // the sum must end at indices.size(), gaps and overlaps between chunks both fail.
    size_t next = 0;
    for (const KOVGLMeshChunk& chunk : split.chunks) {
        EXPECT_EQ(chunk.firstIndex, next);
        EXPECT_LE(chunk.indexCount / 3, GetParam().maxTriangles);
        EXPECT_GT(chunk.indexCount, 0u);
        for (size_t i = chunk.firstIndex; i < chunk.firstIndex + chunk.indexCount; ++i)
            for (int axis = 0; axis < 3; ++axis) {
                // The indices are read after the split, so this checks each box against the
                // triangles its chunk really holds. A box that is too small would let visible
                // triangles be culled.
                const float v = positions[indices[i] * 3 + static_cast<size_t>(axis)];
                EXPECT_GE(v, chunk.min[axis]);
                EXPECT_LE(v, chunk.max[axis]);
            }
        next += chunk.indexCount;
    }
    EXPECT_EQ(next, indices.size());
    // The root spans all chunks; children split their parent's run in two and lie in its box.
    ASSERT_FALSE(split.nodes.empty());
    EXPECT_EQ(split.nodes[0].firstChunk, 0u);
    EXPECT_EQ(split.nodes[0].chunkCount, split.chunks.size());
    for (const KOVGLChunkNode& node : split.nodes) {
        // A negative left child marks a leaf, which stands for exactly one chunk; its right child
        // is not looked at.
        if (node.left < 0) {
            EXPECT_EQ(node.chunkCount, 1u);
            continue;
        }
        const KOVGLChunkNode& left = split.nodes[static_cast<size_t>(node.left)];
        const KOVGLChunkNode& right = split.nodes[static_cast<size_t>(node.right)];
        // For a parent with 5 chunks from chunk 4 on, a left child of 2 covers 4 and 5, and the
        // right one must start at 6 and hold 3. A whole subtree can thus be handled as one run of
        // chunks.
        EXPECT_EQ(left.firstChunk, node.firstChunk);
        EXPECT_EQ(right.firstChunk, left.firstChunk + left.chunkCount);
        EXPECT_EQ(left.chunkCount + right.chunkCount, node.chunkCount);
        for (int axis = 0; axis < 3; ++axis) {
            // The parent's box may be larger than its children's together but not smaller, or
            // rejecting the parent would drop a visible child.
            EXPECT_LE(node.min[axis], std::min(left.min[axis], right.min[axis]));
            EXPECT_GE(node.max[axis], std::max(left.max[axis], right.max[axis]));
        }
    }
}

// The sizes run from two triangles that must each get their own chunk to 1,800 that only just
// exceed one chunk of 1,000.
INSTANTIATE_TEST_SUITE_P(Sizes, MeshChunker,
                         ::testing::Values(SplitCase{1, 1}, SplitCase{4, 3}, SplitCase{16, 48},
                                           SplitCase{30, 1000}, SplitCase{64, 64},
                                           // 80,000 triangles: the upper levels are cut on threads
                                           SplitCase{200, 64}));

// With three vertices, index 7 names none, so the second triangle goes; the last two indices make
// no triangle. The index list itself shrinks to match the chunks.
TEST(MeshChunkerInput, DropsTrianglesNamingMissingVerticesAndIgnoresATrailingPartial) {
    std::vector<float> positions = {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f};
    std::vector<uint32_t> indices = {0, 1, 2, 0, 1, 7, 2, 1};
    const KOVGLMeshChunks split = KOVGLSplitMesh(positions, indices, 16);
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2}));
    ASSERT_EQ(split.chunks.size(), 1u);
    EXPECT_EQ(split.chunks[0].indexCount, 3u);
}

// An empty mesh has no root either, so nodes[0] may be read only after checking that there are
// nodes.
TEST(MeshChunkerInput, EmptyMeshGivesNoChunks) {
    std::vector<float> positions;
    std::vector<uint32_t> indices;
    const KOVGLMeshChunks split = KOVGLSplitMesh(positions, indices, 16);
    EXPECT_TRUE(split.chunks.empty());
    EXPECT_TRUE(split.nodes.empty());
}

// A parallel projection of x, y in [-1, 1] (column-major), depth over z in [-1, 1].
void Orthographic(double m[16], double centreX, double centreY, double halfSize) {
    std::fill(m, m + 16, 0.);
    // A point maps to (x - centreX) / halfSize: with centre 10 and half size 1, x = 11 lands on 1,
    // the right edge. The offsets sit in m[12] and m[13] because the matrix is column-major.
    m[0] = 1. / halfSize;
    m[5] = 1. / halfSize;
    m[10] = 1.;
    m[12] = -centreX / halfSize;
    m[13] = -centreY / halfSize;
    m[15] = 1.;
}

struct BoxCase {
    const char* name;
    std::array<float, 3> min, max;
    KOVGLFrustum::Side side;
};
class FrustumBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(FrustumBox, ClassifiesBoxesAgainstANarrowTileFrustum) {
    double m[16];
    Orthographic(m, 10., 10., 1.); // sees [9, 11] x [9, 11]
    const KOVGLFrustum frustum(m);
    const BoxCase& c = GetParam();
    EXPECT_EQ(frustum.Classify(c.min.data(), c.max.data()), c.side);
    // The quick test has to agree with the classification: crossing boxes count as intersecting,
    // and only outside ones are refused.
    EXPECT_EQ(frustum.MayIntersectBox(c.min.data(), c.max.data()), c.side != KOVGLFrustum::Side::Outside);
}

// "across_left" spans the edge x = 9. "around" has all its corners outside the x-y window yet
// contains it, so a test of corners alone would wrongly cull it. "beyond_far" fits in x and y and
// is outside by depth only.
INSTANTIATE_TEST_SUITE_P(
    Boxes, FrustumBox,
    ::testing::Values(
        BoxCase{"inside", {9.5f, 9.5f, -0.5f}, {10.5f, 10.5f, 0.5f}, KOVGLFrustum::Side::Inside},
        BoxCase{"across_left", {8.f, 9.5f, 0.f}, {9.5f, 10.f, 0.f}, KOVGLFrustum::Side::Crossing},
        BoxCase{"around", {0.f, 0.f, 0.f}, {20.f, 20.f, 0.f}, KOVGLFrustum::Side::Crossing},
        BoxCase{"right_of_it", {11.5f, 9.f, 0.f}, {12.f, 11.f, 0.f}, KOVGLFrustum::Side::Outside},
        BoxCase{"beyond_far", {9.5f, 9.5f, 2.f}, {10.5f, 10.5f, 3.f}, KOVGLFrustum::Side::Outside},
        BoxCase{"far_off", {100.f, 100.f, 0.f}, {101.f, 101.f, 0.f}, KOVGLFrustum::Side::Outside}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

} // namespace
