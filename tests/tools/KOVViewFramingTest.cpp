// Framing projects every vertex of a large mesh in slices on several threads: the camera it
// sets must not depend on where in the mesh the outermost vertices lie, nor on how many
// times a vertex is repeated.
#include "KOVViewFraming.h"

#include "KOV3DViewpoint.h"
#include "KOVRef.h"
#include "KOVScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct Point {
    float x, y, z;
};

// A mesh of `points` in that order, every one a vertex of one degenerate triangle.
KOVRef<KOVScene> SceneOf(const std::vector<Point>& points) {
    KOVRef<KOVScene> scene(new KOVScene());
    KOVSceneMesh mesh;
    for (const Point& p : points) {
        mesh.positions.insert(mesh.positions.end(), {p.x, p.y, p.z});
        mesh.normals.insert(mesh.normals.end(), {0.f, 0.f, 1.f});
    }
    for (uint32_t i = 0; i + 2 < points.size(); i += 3)
        mesh.indices.insert(mesh.indices.end(), {i, i + 1, i + 2});
    scene->meshes.push_back(std::move(mesh));
    return scene;
}

struct Framed {
    KOVMathPointf origin;
    float zoom;
};

Framed Frame(const KOVScene& scene, int projection) {
    KOVRef<KOV3DViewpoint> camera(new KOV3DViewpoint());
    camera->SetProjectionType(projection);
    EXPECT_TRUE(KOVFrameScene(*camera, scene, KOVPresetViewOf("iso", 'z'), 1000, 800, 1.));
    return {camera->GetOrigin(), camera->GetZoom()};
}

// A blob of points inside the unit cube and six far ones that set the outline.
std::vector<Point> CloudWithOutliers(size_t inner, bool outliersFirst) {
    const std::vector<Point> outliers = {{-5.f, 0.f, 0.f}, {7.f, 0.f, 0.f},  {0.f, -3.f, 0.f},
                                         {0.f, 4.f, 0.f},  {0.f, 0.f, -2.f}, {0.f, 0.f, 6.f}};
    std::vector<Point> points;
    for (size_t i = 0; i < inner; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(inner);
        points.push_back({t, 1.f - t, 0.5f * t});
    }
    points.insert(outliersFirst ? points.begin() : points.end(), outliers.begin(), outliers.end());
    return points;
}

TEST(ViewFraming, LargeMeshFramesAsItsOutlineDoes) {
    // Enough vertices for several slices, and a count that does not divide evenly among them.
    constexpr size_t kInner = 3 * (1u << 17) + 1000;
    for (int projection : {KOV3DViewpoint::Perspective, KOV3DViewpoint::Parallel}) {
        SCOPED_TRACE(projection);
        const Framed last = Frame(*SceneOf(CloudWithOutliers(kInner, false)), projection);
        const Framed first = Frame(*SceneOf(CloudWithOutliers(kInner, true)), projection);
        // The outline alone, with a few inner points: a single slice.
        const Framed small = Frame(*SceneOf(CloudWithOutliers(6, false)), projection);
        for (const Framed& other : {first, small}) {
            EXPECT_EQ(other.origin.x, last.origin.x);
            EXPECT_EQ(other.origin.y, last.origin.y);
            EXPECT_EQ(other.origin.z, last.origin.z);
            EXPECT_EQ(other.zoom, last.zoom);
        }
    }
}

} // namespace
