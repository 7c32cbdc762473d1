// Layouts a host uses: every viewpoint of a window shows, in its own viewport, the picture it
// would give alone in an area of that size; an offscreen support of another size scales the
// layout.
#include "KOVGLDevice.h"
#include "KOVGLTestPictures.h"
#include "KOVGLTestScene.h"
#include "KOVImageCompare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum class Kind { Perspective, Parallel, Drawing };

// The y of a pane counts from the bottom of the window, so in "stacked" the pane at y = 75 is the
// upper one.
struct Pane {
    Kind kind;
    int x, y, w, h; // GL viewport in window pixels
};

struct LayoutCase {
    const char* name;
    std::vector<Pane> panes;
    int scale; // offscreen picture size / window size
};

constexpr int WindowW = 200, WindowH = 150;
// In a 100 x 150 pane this fraction amounts to 1.5 of 15,000 pixels, so a pane shifted by even one
// pixel cannot pass.
constexpr double MaxDifferingFraction = 0.0001;
constexpr int ChannelTolerance = 2;

class Layout : public ::testing::TestWithParam<LayoutCase> {};

// The caller takes over the reference of the returned camera, as it does for the scenes.
KOVViewpoint* MakePane(Kind kind, KOVScene& model, KOVScene& drawing) {
    if (kind == Kind::Drawing)
        return KOVGLTestScene::MakeDrawingCamera(drawing);
    return KOVGLTestScene::MakeCamera(model, kind == Kind::Perspective ? 1 : 0);
}

TEST_P(Layout, EachPaneEqualsItsViewpointDrawnAlone) {
    const LayoutCase& c = GetParam();
    KOVRef<KOVViewer> viewer(KOVViewer::Create(WindowW, WindowH));
    if (!viewer)
        KOV_NO_GL_DEVICE("");
    KOVRef<KOVScene> model(KOVGLTestScene::MakeModel());
    KOVRef<KOVScene> drawing(KOVGLTestScene::MakeDrawing());
    // The cameras are kept beyond the drawing because each is cloned below for its comparison
    // picture.
    std::vector<KOVRef<KOVViewpoint>> cameras;
    for (const Pane& pane : c.panes) {
        cameras.emplace_back(MakePane(pane.kind, *model, *drawing));
        viewer->AddViewpoint(cameras.back().get(), pane.x, pane.y, pane.w, pane.h);
    }
    KOVSupport& window = *viewer->GetSupport();
    KOVRef<KOVPixelImage> picture;
    if (c.scale == 1) {
        window.Draw();
        // GetTarget hands out a pointer the support still owns, while KOVRef releases what it is
        // given without adding a reference. Without this AddRef the target would be released once
        // too often.
        window.GetTarget()->AddRef();
        picture = KOVRef<KOVPixelImage>(window.GetTarget());
    } else {
        // The viewports stay in window pixels here; the support has to stretch them to the larger
        // picture by itself.
        picture = KOVGLDrawPicture(window, WindowW * c.scale, WindowH * c.scale);
    }
    ASSERT_TRUE(picture);

    for (size_t i = 0; i < c.panes.size(); ++i) {
        const Pane& pane = c.panes[i];
        const int s = c.scale;
        // The reference area has the pane's size after scaling, so that both pictures are
        // rasterised at the same resolution.
        KOVRef<KOVViewer> alone(KOVViewer::Create(pane.w * s, pane.h * s));
        ASSERT_TRUE(alone);
        // A clone goes into the second viewer, so the viewport set there leaves the camera of the
        // layout alone.
        KOVRef<KOVViewpoint> copy(cameras[i]->FullClone());
        alone->AddViewpoint(copy.get(), 0, 0, 0, 0);
        alone->GetSupport()->Draw();
        // The last two arguments are the far corner, not a size. For the second pane of
        // "side_by_side_scaled", x = 100 and w = 100 at scale 2 give the columns 200 to 400 and
        // the rows 0 to 300, matching a lone area of 200 x 300.
        KOVRef<KOVPixelImage> area(
            picture->CreateSubImage(pane.x * s, pane.y * s, (pane.x + pane.w) * s, (pane.y + pane.h) * s));
        ASSERT_TRUE(area);
        // The pane index in the name keeps the panes of one case apart.
        EXPECT_TRUE(KOVImagesMatch(*area, *alone->GetSupport()->GetTarget(), MaxDifferingFraction,
                                   ChannelTolerance,
                                   std::string("layout-") + c.name + "-" + std::to_string(i)));
    }
}

// The panes of each case cover the window without overlapping, so no pane draws over pixels
// compared for another.
const LayoutCase Cases[] = {
    {"single", {{Kind::Perspective, 0, 0, WindowW, WindowH}}, 1},
    {"side_by_side", {{Kind::Perspective, 0, 0, 100, 150}, {Kind::Parallel, 100, 0, 100, 150}}, 1},
    {"stacked", {{Kind::Perspective, 0, 75, 200, 75}, {Kind::Parallel, 0, 0, 200, 75}}, 1},
    {"grid_2x2",
     {{Kind::Perspective, 0, 75, 100, 75},
      {Kind::Parallel, 100, 75, 100, 75},
      {Kind::Drawing, 0, 0, 100, 75},
      {Kind::Perspective, 100, 0, 100, 75}},
     1},
    {"mixed_3d_2d", {{Kind::Perspective, 0, 0, 120, 150}, {Kind::Drawing, 120, 0, 80, 150}}, 1},
    {"side_by_side_scaled", {{Kind::Perspective, 0, 0, 100, 150}, {Kind::Drawing, 100, 0, 100, 150}}, 2},
};

INSTANTIATE_TEST_SUITE_P(Layouts, Layout, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
