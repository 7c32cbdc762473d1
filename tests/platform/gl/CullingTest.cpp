// Tiles draw only the mesh chunks their frustum meets: a tiled picture costs about one
// picture's mesh work, not one per tile, and the pixels stay those of the generic path.
#include "KOVGLDevice.h"
#include "KOVGLStatistics.h"
#include "KOVGLTestPictures.h"
#include "KOVGLTestScene.h"
#include "KOVGLTileMoves.h"
#include "KOVImageCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr int W = 160, H = 120;

// A torus of rings x sides quads, lying in the x-y plane.
KOVScene* MakeFineTorus(int rings, int sides) {
    // The scene is handed over as a raw pointer; the test puts it in a KOVRef at once.
    auto* scene = new KOVScene();
    KOVSceneMesh mesh;
    constexpr float Pi = 3.14159265f;
    // Both loops include their end, so the seams have their own copies of the first vertices: 240
    // rings of 80 sides give 241 * 81 = 19521 vertices.
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j <= sides; ++j) {
            const float u = 2.f * Pi * static_cast<float>(i) / static_cast<float>(rings);
            const float v = 2.f * Pi * static_cast<float>(j) / static_cast<float>(sides);
            // The unit normal is also the direction from the tube's centre circle (radius 1) to
            // the surface, so adding 0.4 times it gives the position.
            const float nx = std::cos(v) * std::cos(u), ny = std::cos(v) * std::sin(u), nz = std::sin(v);
            mesh.positions.insert(mesh.positions.end(),
                                  {std::cos(u) + 0.4f * nx, std::sin(u) + 0.4f * ny, 0.4f * nz});
            mesh.normals.insert(mesh.normals.end(), {nx, ny, nz});
        }
    // Vertices per ring, counting the repeated one that closes it.
    const uint32_t stride = static_cast<uint32_t>(sides + 1);
    for (uint32_t i = 0; i < static_cast<uint32_t>(rings); ++i)
        for (uint32_t j = 0; j < static_cast<uint32_t>(sides); ++j) {
            // a and b are the same place on neighbouring rings. With 80 sides, i = 1 and j = 2
            // give a = 83 and b = 164, hence the triangles 83, 164, 84 and 84, 164, 165.
            const uint32_t a = i * stride + j, b = a + stride;
            mesh.indices.insert(mesh.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    scene->meshes.push_back(std::move(mesh));
    return scene;
}

struct CullCase {
    const char* name;
    int projection;
    int tiles;
    // With 4 x 4 tiles and no culling the ratio would be 16; a limit of 1.4 leaves room for chunks
    // that lie across tile borders and are drawn more than once.
    double maxWork; // mesh work of all tiles / one picture's
};
class Culling : public ::testing::TestWithParam<CullCase> {};

TEST_P(Culling, TilesTogetherCostAboutOnePictureAndDrawTheGenericPixels) {
    const CullCase& c = GetParam();
    KOVRef<KOVViewer> viewer(KOVViewer::Create(W, H));
    if (!viewer)
        KOV_NO_GL_DEVICE("");
    KOVRef<KOVScene> scene(MakeFineTorus(240, 80));
    KOVRef<KOV3DViewpoint> camera(KOVGLTestScene::MakeCamera(*scene, c.projection));
    viewer->AddViewpoint(camera.get(), 0, 0, 0, 0);
    KOVSupport& window = *viewer->GetSupport();

    // The counter is a running total, so each draw is measured as a difference.
    uint64_t before = KOVGLStatistics::GetDrawnTriangleCount();
    ASSERT_TRUE(KOVGLDrawPicture(window, W, H));
    const uint64_t picture = KOVGLStatistics::GetDrawnTriangleCount() - before;
    // This count is the yardstick for the tiles: 38400 triangles, so a limit of 1.4 allows 53760
    // over all tiles. A picture that missed some would make the comparison meaningless.
    EXPECT_EQ(picture, 240u * 80u * 2u); // everything is in view

    // Moving onto a tile changes the camera in place. Each tile has to start from this copy of the
    // whole view, or the moves would add up.
    KOVRef<KOVViewpoint> saved(camera->FullClone());
    uint64_t tiles = 0;
    for (int row = 0; row < c.tiles; ++row)
        for (int column = 0; column < c.tiles; ++column) {
            KOVGLTileMoves::MoveOntoTile(*camera, W, H, c.tiles, c.tiles, column, row);
            before = KOVGLStatistics::GetDrawnTriangleCount();
            KOVRef<KOVPixelImage> optimised = KOVGLDrawPicture(window, W, H, KOVPixelFormatRGBA, 1);
            // Read before the generic picture is drawn below, so that its triangles do not count
            // as tile work.
            tiles += KOVGLStatistics::GetDrawnTriangleCount() - before;
            // The corner tiles see little of the ring: a few of them show the generic pixels.
            if ((row == 0 || row == c.tiles - 1) && column == 0) {
                // Drawn while the camera is still on the tile, so both pictures show the same
                // part. Only the first and last rows of column 0 are compared, two tiles per case.
                KOVRef<KOVPixelImage> generic = KOVGLDrawPicture(window, W, H, KOVPixelFormatRGBA, 0);
                EXPECT_TRUE(KOVImagesMatch(*optimised, *generic, 0.0, 0,
                                           std::string("culling-") + c.name + "-" + std::to_string(row)));
            }
            *camera = *saved;
        }
    // Kept in the test report even when the limit holds, so a slow rise of the ratio can be seen.
    RecordProperty("tile_work_per_picture",
                   std::to_string(static_cast<double>(tiles) / static_cast<double>(picture)));
    EXPECT_LE(static_cast<double>(tiles), c.maxWork * static_cast<double>(picture))
        << tiles << " triangles for the tiles, " << picture << " for the picture";
}

INSTANTIATE_TEST_SUITE_P(Grids, Culling,
                         ::testing::Values(CullCase{"perspective_4", 1, 4, 1.4},
                                           CullCase{"parallel_4", 0, 4, 1.4},
                                           CullCase{"perspective_8", 1, 8, 1.8}),
                         [](const ::testing::TestParamInfo<CullCase>& info) {
                             // The name becomes part of the test's name, so it has to be unique
                             // and made of letters, digits and underscores only.
                             return std::string(info.param.name);
                         });

} // namespace
