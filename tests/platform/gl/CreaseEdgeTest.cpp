// An edge line lying on a crease stays whole where one of its faces is seen at a grazing angle:
// a constant depth bias alone lets that face win every other pixel and dashes the edge.
#include "KOVGLDevice.h"
#include "KOVGLTestPictures.h"
#include "KOVGLTestScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr int W = 400, H = 240;

// One face of a box as its own four corners, so its normal is its own (faceted, as CAD edges are).
void AddQuad(KOVSceneMesh& mesh, const std::array<KOVMathPointf, 4>& corners, const KOVMathPointf& normal) {
    const auto first = static_cast<uint32_t>(mesh.positions.size() / 3);
    for (const KOVMathPointf& p : corners) {
        mesh.positions.insert(mesh.positions.end(), {p.x, p.y, p.z});
        mesh.normals.insert(mesh.normals.end(), {normal.x, normal.y, normal.z});
    }
    mesh.indices.insert(mesh.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

// A wide thin slab whose top meets its front along y = -2, z = 0.5, with that crease drawn as a
// 1-pixel red line.
KOVScene* MakeSlabWithCreaseEdge() {
    auto* scene = new KOVScene();
    KOVSceneMesh mesh;
    AddQuad(mesh, {{{-2.f, -2.f, .5f}, {2.f, -2.f, .5f}, {2.f, 2.f, .5f}, {-2.f, 2.f, .5f}}},
            {0.f, 0.f, 1.f});
    AddQuad(mesh, {{{-2.f, -2.f, 0.f}, {2.f, -2.f, 0.f}, {2.f, -2.f, .5f}, {-2.f, -2.f, .5f}}},
            {0.f, -1.f, 0.f});
    scene->meshes.push_back(std::move(mesh));
    KOVScenePolyline crease;
    crease.points = {{-2.f, -2.f, .5f}, {2.f, -2.f, .5f}};
    crease.color = {1.f, 0.f, 0.f, 1.f};
    scene->polylines.push_back(crease);
    return scene;
}

bool IsRed(const unsigned char* p) {
    return p[0] > 150 && p[1] < 110 && p[2] < 110;
}

// Share of the picture's columns across the middle of the crease that show some of its red.
double CreaseCoverage(const KOVPixelImage& image) {
    int first = W, last = -1;
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y)
            if (IsRed(KOVGLPixel(image, x, y))) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    if (last - first < W / 4)
        return 0.;
    const int margin = (last - first) / 10;
    int covered = 0, columns = 0;
    for (int x = first + margin; x <= last - margin; ++x, ++columns)
        for (int y = 0; y < H; ++y)
            if (IsRed(KOVGLPixel(image, x, y))) {
                ++covered;
                break;
            }
    return static_cast<double>(covered) / columns;
}

struct GrazingCase {
    const char* name;
    int projection;
    float elevation; // of the sight direction above the top face, as its z component
};
class CreaseEdge : public ::testing::TestWithParam<GrazingCase> {};

TEST_P(CreaseEdge, StaysWholeWhereItsFaceIsSeenAtAGrazingAngle) {
    const GrazingCase& c = GetParam();
    KOVRef<KOVViewer> viewer(KOVViewer::Create(W, H));
    if (!viewer)
        KOV_NO_GL_DEVICE("");
    KOVRef<KOVScene> scene(MakeSlabWithCreaseEdge());
    auto* camera = new KOV3DViewpoint();
    KOVRef<KOV3DViewpoint> held(camera);
    camera->SetProjectionType(c.projection);
    KOVMathPointf lo, hi;
    scene->GetBounds(lo, hi);
    camera->FrameBox(lo, hi, KOVMathDirectionf(0.15f, 1.f, -c.elevation), KOVMathDirectionf(0.f, 0.f, 1.f));
    camera->SetScene(scene.get());
    viewer->AddViewpoint(camera, 0, 0, 0, 0);

    KOVRef<KOVPixelImage> picture = KOVGLDrawPicture(*viewer->GetSupport(), W, H);
    ASSERT_TRUE(picture);
    EXPECT_GE(CreaseCoverage(*picture), 0.98) << "the crease line is broken by the grazing top face";
}

INSTANTIATE_TEST_SUITE_P(Views, CreaseEdge,
                         ::testing::Values(GrazingCase{"PerspectiveLow", 1, 0.12f},
                                           GrazingCase{"PerspectiveSteeper", 1, 0.3f},
                                           GrazingCase{"ParallelLow", 0, 0.12f}),
                         [](const ::testing::TestParamInfo<GrazingCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
