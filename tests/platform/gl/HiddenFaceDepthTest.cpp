// A face that turns away from the eye stays behind the faces of the solid that hide it, also
// where those are seen at a grazing angle near the outline and pushed back so that edge lines
// stay in front of them: the bottom of a cylinder seen from above never shows along its rim.
#include "KOVGLDevice.h"
#include "KOVGLTestPictures.h"
#include "KOVGLTestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace {

constexpr int W = 400, H = 300;

// A cylinder of radius 1 and height 4 about z, its side smooth (the surface's own normals), its
// bottom red and the rest green, unlit.
KOVScene* MakeCylinder() {
    auto* scene = new KOVScene();
    KOVSceneMesh sides, bottom;
    sides.lit = bottom.lit = false;
    sides.color = {0.f, 1.f, 0.f, 1.f};
    bottom.color = {1.f, 0.f, 0.f, 1.f};
    constexpr uint32_t n = 256;
    // The side's vertices at the foot and the head of each of n lines, then the lid's rim.
    for (uint32_t i = 0; i < n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / n, x = std::cos(a), y = std::sin(a);
        sides.positions.insert(sides.positions.end(), {x, y, 0.f, x, y, 4.f});
        sides.normals.insert(sides.normals.end(), {x, y, 0.f, x, y, 0.f});
        bottom.positions.insert(bottom.positions.end(), {x, y, 0.f});
        bottom.normals.insert(bottom.normals.end(), {0.f, 0.f, -1.f});
    }
    for (uint32_t i = 0; i < n; ++i) {
        sides.positions.insert(sides.positions.end(),
                               {sides.positions[6 * i + 3], sides.positions[6 * i + 4], 4.f});
        sides.normals.insert(sides.normals.end(), {0.f, 0.f, 1.f});
    }
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t k = (i + 1) % n;
        sides.indices.insert(sides.indices.end(), {2 * i, 2 * k, 2 * k + 1, 2 * i, 2 * k + 1, 2 * i + 1});
        if (i > 0 && i + 1 < n) {
            bottom.indices.insert(bottom.indices.end(), {0u, k, i});
            sides.indices.insert(sides.indices.end(), {2 * n, 2 * n + i, 2 * n + k});
        }
    }
    scene->meshes.push_back(std::move(sides));
    scene->meshes.push_back(std::move(bottom));
    return scene;
}

struct GrazingCase {
    const char* name;
    int projection;
    float scale; // the support's size scale (a poster's magnification)
};

void PrintTo(const GrazingCase& c, std::ostream* os) {
    *os << c.name;
}

class HiddenFaceDepth : public ::testing::TestWithParam<GrazingCase> {};

TEST_P(HiddenFaceDepth, TheBottomOfACylinderSeenFromAboveNeverShows) {
    const GrazingCase& c = GetParam();
    KOVRef<KOVViewer> viewer(KOVViewer::Create(W, H));
    if (!viewer)
        KOV_NO_GL_DEVICE("");
    KOVRef<KOVScene> scene(MakeCylinder());
    KOVRef<KOV3DViewpoint> camera(new KOV3DViewpoint());
    camera->SetProjectionType(c.projection);
    KOVMathPointf lo, hi;
    scene->GetBounds(lo, hi);
    camera->FrameBox(lo, hi, KOVMathDirectionf(-1.f, 1.f, -3.f), KOVMathDirectionf(0.f, 0.f, 1.f));
    camera->SetScene(scene.get());
    viewer->AddViewpoint(camera.get(), 0, 0, 0, 0);
    // Drawn as a poster's tile is, its line widths and pushes grown by the magnification.
    KOVRef<KOVPixelImage> picture(new KOVPixelImage(W, H, KOVPixelFormatRGBA));
    KOVRef<KOVSupport> support(createSupport(viewer->GetSupport(), picture.get(), nullptr, 1));
    ASSERT_TRUE(support);
    support->SetScreenSizeScale(c.scale);
    support->Draw();
    EXPECT_GT(KOVGLCountColor(*picture, 0, 255, 0, 8), W * H / 10) << "the box is drawn";
    EXPECT_EQ(KOVGLCountColor(*picture, 255, 0, 0, 100), 0) << "the bottom shows through";
}

INSTANTIATE_TEST_SUITE_P(Views, HiddenFaceDepth,
                         ::testing::Values(GrazingCase{"Perspective", 1, 1.f},
                                           GrazingCase{"PerspectiveMagnified", 1, 12.f},
                                           GrazingCase{"ParallelMagnified", 0, 12.f}),
                         [](const ::testing::TestParamInfo<GrazingCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
