// Feature edges of small meshes whose outlines are known, and the dense id table they are
// found through, checked against a node-based map.
#include "KOVFeatureEdges.h"
#include "KOVDenseIds.h"
#include "KOVRef.h"
#include "KOVScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Point = std::array<float, 3>;
using Segment = std::pair<Point, Point>;

KOVRef<KOVScene> SceneOf(const std::vector<Point>& corners, const std::vector<uint32_t>& indices) {
    KOVRef<KOVScene> scene = KOVRef<KOVScene>::Adopt(new KOVScene());
    KOVSceneMesh mesh;
    for (const Point& p : corners)
        mesh.positions.insert(mesh.positions.end(), p.begin(), p.end());
    mesh.indices = indices;
    scene->meshes.push_back(std::move(mesh));
    return scene;
}

// The same triangles with a vertex of their own at every corner, as a binary STL holds them.
KOVRef<KOVScene> FacetedSceneOf(const std::vector<Point>& corners, const std::vector<uint32_t>& indices) {
    std::vector<Point> unshared;
    std::vector<uint32_t> order;
    for (uint32_t index : indices) {
        order.push_back(static_cast<uint32_t>(unshared.size()));
        unshared.push_back(corners[index]);
    }
    return SceneOf(unshared, order);
}

// The scene's lines as unordered segments, so that meshes of other vertex orders compare.
std::set<Segment> SegmentsOf(const KOVScene& scene) {
    std::set<Segment> segments;
    for (const KOVScenePolyline& line : scene.polylines) {
        EXPECT_EQ(line.points.size(), 2u);
        if (line.points.size() != 2)
            continue;
        Point a{line.points[0].x, line.points[0].y, line.points[0].z};
        Point b{line.points[1].x, line.points[1].y, line.points[1].z};
        segments.insert(std::minmax(a, b));
    }
    return segments;
}

const std::vector<Point> kCubeCorners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                         {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// Outward-facing, two triangles a side.
const std::vector<uint32_t> kCubeIndices = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                            1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};

TEST(FeatureEdges, CubeHasItsTwelveEdgesAndNoDiagonalsSharedOrFaceted) {
    for (bool faceted : {false, true}) {
        KOVRef<KOVScene> scene =
            faceted ? FacetedSceneOf(kCubeCorners, kCubeIndices) : SceneOf(kCubeCorners, kCubeIndices);
        EXPECT_EQ(KOVAddFeatureEdges(*scene, 30.f), 12u) << "faceted " << faceted;
        const std::set<Segment> segments = SegmentsOf(*scene);
        ASSERT_EQ(segments.size(), 12u);
        for (const Segment& s : segments) {
            int differing = 0;
            for (int axis = 0; axis < 3; ++axis)
                differing += s.first[static_cast<size_t>(axis)] != s.second[static_cast<size_t>(axis)];
            EXPECT_EQ(differing, 1) << "a face diagonal was drawn, faceted " << faceted;
        }
    }
}

TEST(FeatureEdges, TableOfCreasesBordersAndOddMeshes) {
    struct Case {
        const char* name;
        std::vector<Point> corners;
        std::vector<uint32_t> indices;
        float degrees;
        size_t edges;
    };
    // clang-format off
    const std::vector<Case> cases = {
        // name                    corners                                                        triangles                    degrees edges
        // Two coplanar triangles: the four borders, not the shared diagonal.
        {"flat square",            {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},                  {0, 1, 2, 0, 2, 3},          30.f,   4},
        // The same with the second triangle wound the other way: still one flat face.
        {"mixed winding",          {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},                  {0, 1, 2, 0, 3, 2},          30.f,   4},
        // Folded by 90 degrees along the shared edge: a crease at 30, none at 100.
        {"fold at 30",             {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},                  {0, 1, 2, 1, 0, 3},          30.f,   5},
        {"fold at 100",            {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},                  {0, 1, 2, 1, 0, 3},          100.f,  4},
        // Three faces on one edge: a feature whatever the angle.
        {"three faces on an edge", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0.001f}, {0, 0, 1}}, {0, 1, 2, 1, 0, 3, 0, 1, 4}, 179.f,  7},
        // A triangle with two corners at one place adds nothing; its neighbour keeps its edges.
        {"degenerate",             {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}},                  {0, 1, 2, 0, 1, 3},          30.f,   3},
        // -0 and +0 are one position: the two triangles share their edge.
        {"signed zero",            {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-0.f, -0.f, 0}}, {0, 1, 2, 4, 2, 3},          30.f,   4},
        // An index past the vertices: the mesh is left without edges rather than read outside.
        {"bad index",              {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},                             {0, 1, 7},                   30.f,   0},
    };
    // clang-format on
    for (const Case& c : cases) {
        KOVRef<KOVScene> scene = SceneOf(c.corners, c.indices);
        EXPECT_EQ(KOVAddFeatureEdges(*scene, c.degrees), c.edges) << c.name;
        EXPECT_EQ(scene->polylines.size(), c.edges) << c.name;
        if (c.edges > 0) {
            KOVRef<KOVScene> faceted = FacetedSceneOf(c.corners, c.indices);
            KOVAddFeatureEdges(*faceted, c.degrees);
            EXPECT_EQ(SegmentsOf(*faceted), SegmentsOf(*scene)) << c.name << ", faceted";
        }
    }
}

TEST(FeatureEdges, LargeGridGivesItsBorderInTheSameOrderEveryTime) {
    // Large enough that the tables grow several times past their first guess.
    constexpr uint32_t n = 300;
    std::vector<Point> corners;
    for (uint32_t y = 0; y <= n; ++y)
        for (uint32_t x = 0; x <= n; ++x)
            corners.push_back({static_cast<float>(x), static_cast<float>(y), 0.f});
    std::vector<uint32_t> indices;
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x) {
            const uint32_t a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    KOVRef<KOVScene> first = FacetedSceneOf(corners, indices);
    EXPECT_EQ(KOVAddFeatureEdges(*first, 30.f), 4u * n);
    KOVRef<KOVScene> second = FacetedSceneOf(corners, indices);
    KOVAddFeatureEdges(*second, 30.f);
    ASSERT_EQ(first->polylines.size(), second->polylines.size());
    for (size_t i = 0; i < first->polylines.size(); ++i)
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(first->polylines[i].points[k].x, second->polylines[i].points[k].x);
            EXPECT_EQ(first->polylines[i].points[k].y, second->polylines[i].points[k].y);
        }
}

// Every key in one bucket: the table must still tell them apart by probing.
struct OneBucket {
    size_t operator()(uint64_t) const { return 7; }
};

template <typename Hash> void ExpectFirstComeIds(const std::vector<uint64_t>& keys, size_t expected) {
    KOVDenseIds<uint64_t, Hash, std::equal_to<uint64_t>> ids(expected);
    std::unordered_map<uint64_t, uint32_t> reference;
    for (uint64_t key : keys) {
        const auto [id, inserted] = ids.Insert(key);
        const auto found = reference.emplace(key, static_cast<uint32_t>(reference.size()));
        ASSERT_EQ(inserted, found.second) << key;
        ASSERT_EQ(id, found.first->second) << key;
    }
    EXPECT_EQ(ids.Size(), reference.size());
}

TEST(DenseIds, IdsAreDenseInFirstComeOrderThroughGrowthAndCollisions) {
    std::mt19937_64 random(12);
    std::vector<uint64_t> keys;
    for (int i = 0; i < 200000; ++i)
        keys.push_back(random() % 50000); // many repeats
    keys.push_back(0);
    keys.push_back(UINT64_MAX - 1);
    ExpectFirstComeIds<std::hash<uint64_t>>(keys, 0);        // grows from the smallest table
    ExpectFirstComeIds<std::hash<uint64_t>>(keys, 1u << 20); // never grows
    std::vector<uint64_t> few(keys.begin(), keys.begin() + 2000);
    ExpectFirstComeIds<OneBucket>(few, 4);
}

} // namespace
