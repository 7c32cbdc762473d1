// The grab a host calls, against direct renders: layouts of several viewpoints, areas of
// interest, viewpoints with empty or outlying GL viewports.
#include "CaptureFixture.h"
#include "CaptureInspector.h"
#include "KOVImageCompare.h"
#include "TempDir.h"

#include "KOV2DViewpoint.h"
#include "KOV3DViewpoint.h"
#include "KOVMMediaCaptureViewer.h"
#include "KOVSupport.h"
#include "KOVViewer.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWindowW = 200, kWindowH = 160;
constexpr double kMaxDifferingFraction = 0.0001;
constexpr int kChannelTolerance = 2;

struct Camera {
    int x, y, w, h;
    unsigned long revision;
    KOVRef<KOVViewpoint> copy;
};

struct LayoutCase {
    const char* name;
    KOVTestLayout layout;
    int width, height;
};

class LayoutEqualsDirect : public KOVCaptureTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutEqualsDirect, AndTheViewerIsPutBack) {
    const LayoutCase& c = GetParam();
    KOVTestViewer view(kWindowW, kWindowH, c.layout, KOV3DViewpoint::Perspective);
    const ViewerState before = StateOf(view);
    KOVRef<KOVPixelImage> windowBefore = view.DrawWindow();

    KOVMMediaCaptureViewer capture(view.Viewer());
    KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(c.width, c.height));
    ASSERT_TRUE(grabbed);
    KOVRef<KOVPixelImage> direct = view.RenderDirect(c.width, c.height, KOVPixelFormatRGBA);
    EXPECT_TRUE(KOVImagesMatch(*grabbed, *direct, kMaxDifferingFraction, kChannelTolerance,
                               std::string("layout-") + c.name));

    ExpectSameState(StateOf(view), before);
    EXPECT_TRUE(
        KOVImagesMatch(*view.DrawWindow(), *windowBefore, 0.0, 0, std::string("layout-window-") + c.name));
}

const LayoutCase kLayouts[] = {
    {"SideBySide", KOVTestLayout::SideBySide, 400, 320},
    {"Stacked", KOVTestLayout::Stacked, 400, 320},
    {"Grid2x2", KOVTestLayout::Grid2x2, 600, 480},
    {"Mixed3D2D", KOVTestLayout::Mixed3D2D, 400, 320},
};

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutEqualsDirect, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

class GrabTiledViewer : public KOVCaptureTest {};

TEST_F(GrabTiledViewer, AreaOfInterestIsCutFromTheScaledWholeArea) {
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVMMediaCaptureViewer capture(view.Viewer());
    capture.SetCaptureViewerViewport(40, 32, 140, 112);
    // 100 x 80 of the window at 250 x 200: the whole area at 500 x 400, cut.
    KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(250, 200));
    ASSERT_TRUE(grabbed);
    KOVRef<KOVPixelImage> direct = view.RenderDirect(500, 400, KOVPixelFormatRGBA);
    EXPECT_TRUE(KOVImagesMatch(*grabbed, *CropFromTop(*direct, 100, 80, 350, 280), kMaxDifferingFraction,
                               kChannelTolerance, "area-of-interest"));
}

// Picture-sized tiles: an area of interest of one viewpoint is drawn alone, with tiles of the
// window's size, and comes out as the cut of the whole area would.
struct PictureSizedCase {
    const char* name;
    int aoi[4];
    int width, height;
    int columns, rows; // of the grab with picture-sized tiles
};

class PictureSizedTiles : public KOVCaptureTest, public ::testing::WithParamInterface<PictureSizedCase> {};

TEST_P(PictureSizedTiles, AreaOfInterestEqualsTheCutOfTheDirectPicture) {
    const PictureSizedCase& c = GetParam();
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    auto grab = [&](int pictureSized, int& columns, int& rows) {
        KOVMMediaCaptureViewer capture(view.Viewer());
        capture.SetPictureSizedTilesMode(pictureSized);
        capture.SetDrawingSupportFirstDrawMode(pictureSized ? 0 : 1);
        capture.SetCaptureViewerViewport(c.aoi[0], c.aoi[1], c.aoi[2], c.aoi[3]);
        KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(c.width, c.height));
        capture.GetImageList(&columns, &rows, nullptr, nullptr);
        return grabbed;
    };
    int columns = 0, rows = 0, defaultColumns = 0, defaultRows = 0;
    KOVRef<KOVPixelImage> alone = grab(1, columns, rows);
    KOVRef<KOVPixelImage> cut = grab(0, defaultColumns, defaultRows);
    ASSERT_TRUE(alone && cut);
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(rows, c.rows);
    EXPECT_GE(defaultColumns * defaultRows, columns * rows);
    EXPECT_TRUE(KOVImagesMatch(*alone, *cut, kMaxDifferingFraction, kChannelTolerance,
                               std::string("picture-sized-") + c.name));
    // The cut of a direct render of the whole area at the same scale.
    const int W = c.width * kWindowW / (c.aoi[2] - c.aoi[0]), H = c.height * kWindowH / (c.aoi[3] - c.aoi[1]);
    if (W * H <= 1000 * 800) {
        KOVRef<KOVPixelImage> direct = view.RenderDirect(W, H, KOVPixelFormatRGBA);
        const int x0 = c.aoi[0] * W / kWindowW, y0 = c.aoi[1] * H / kWindowH;
        EXPECT_TRUE(KOVImagesMatch(*alone, *CropFromTop(*direct, x0, y0, x0 + c.width, y0 + c.height),
                                   kMaxDifferingFraction, kChannelTolerance,
                                   std::string("picture-sized-direct-") + c.name));
    }
}

const PictureSizedCase kPictureSizedCases[] = {
    // 100 x 80 at 250 x 200: one tile, where the cut of the whole area at 500 x 400 takes four.
    {"Quarter", {40, 32, 140, 112}, 250, 200, 2, 2},
    // A band across the window, at twice its scale: its own pixels, two tiles wide.
    {"Band", {0, 40, 200, 80}, 400, 80, 2, 1},
    // 20 x 16 window pixels at 200 x 160: one tile, against the hundred of the whole area.
    {"Small", {90, 72, 110, 88}, 200, 160, 1, 1},
    // Corners between pixels of the whole picture: drawn as the cut, from the whole area.
    {"OffGrid", {33, 27, 133, 107}, 150, 120, 2, 2},
};

INSTANTIATE_TEST_SUITE_P(AreasOfInterest, PictureSizedTiles, ::testing::ValuesIn(kPictureSizedCases),
                         [](const ::testing::TestParamInfo<PictureSizedCase>& info) {
                             return info.param.name;
                         });

// A viewer of 100 x 80 with the part in a perspective main viewpoint over the whole area and
// a second, parallel one whose GL viewport is set to `second` after it was added.
struct TwoCameraViewer {
    explicit TwoCameraViewer(const int second[4], bool withSecond = true)
        : scene(MakePartScene()), viewer(KOVViewer::Create(100, 80)) {
        main.Reset(MakePartCamera(scene.get(), KOV3DViewpoint::Perspective));
        viewer->AddViewpoint(main.get(), 0, 0, 100, 80);
        if (!withSecond)
            return;
        other.Reset(MakePartCamera(scene.get(), KOV3DViewpoint::Parallel));
        viewer->AddViewpoint(other.get(), 0, 0, 100, 80);
        other->SetGLViewport(second[0], second[1], second[2], second[3]);
    }
    ~TwoCameraViewer() { viewer.Reset(); }

    KOVRef<KOVScene> scene;
    KOVRef<KOVViewer> viewer;
    KOVRef<KOVViewpoint> main, other;
};

// A GL viewport of all zeros is the whole area, as the supports draw it; an empty one shows
// nothing. Neither may divide by its size when the viewpoint is framed for the whole area.
TEST_F(GrabTiledViewer, ViewpointWithAnEmptyGLViewportIsGrabbedAsItIsDrawn) {
    const int allZero[4] = {0, 0, 0, 0}, whole[4] = {0, 0, 100, 80}, noWidth[4] = {30, 20, 0, 40},
              noHeight[4] = {30, 20, 40, 0};
    auto grab = [](const TwoCameraViewer& v) {
        KOVMMediaCaptureViewer capture(v.viewer.get());
        return KOVRef<KOVPixelImage>(capture.GrabTiledViewer(200, 160));
    };
    KOVRef<KOVPixelImage> wholeArea = grab(TwoCameraViewer(whole));
    KOVRef<KOVPixelImage> mainAlone = grab(TwoCameraViewer(whole, false));
    ASSERT_TRUE(wholeArea && mainAlone);
    {
        TwoCameraViewer zero(allZero);
        KOVRef<KOVPixelImage> grabbed = grab(zero);
        ASSERT_TRUE(grabbed);
        EXPECT_TRUE(KOVImagesMatch(*grabbed, *wholeArea, 0.0, 0, "viewport-all-zero"));
        int x = 1, y = 1, w = 1, h = 1;
        zero.other->GetGLViewport(x, y, w, h);
        EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({0, 0, 0, 0})) << "viewport put back";
    }
    for (const int* empty : {noWidth, noHeight}) {
        TwoCameraViewer v(empty);
        KOVRef<KOVPixelImage> grabbed = grab(v);
        ASSERT_TRUE(grabbed);
        EXPECT_TRUE(KOVImagesMatch(*grabbed, *mainAlone, 0.0, 0, "viewport-empty"));
    }
}

// A viewpoint reaching outside the drawing area has nothing in it to grab, wherever it lies:
// at the ends of the int range its edges pass the range.
TEST_F(GrabTiledViewer, ViewpointOutsideTheDrawingAreaAddsNothing) {
    KOVRef<KOVPixelImage> mainAlone;
    {
        const int whole[4] = {0, 0, 100, 80};
        TwoCameraViewer alone(whole, false);
        KOVMMediaCaptureViewer capture(alone.viewer.get());
        mainAlone.Reset(capture.GrabTiledViewer(200, 160));
    }
    ASSERT_TRUE(mainAlone);
    const int outside[][4] = {
        {INT_MAX - 50, 0, 100, 80}, {0, INT_MIN, 100, 80}, {INT_MIN, INT_MIN, 100, 80}, {60, 0, 100, 80}};
    for (const int* viewport : outside) {
        SCOPED_TRACE(std::to_string(viewport[0]) + ", " + std::to_string(viewport[1]));
        TwoCameraViewer v(viewport);
        KOVMMediaCaptureViewer capture(v.viewer.get());
        KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(200, 160));
        ASSERT_TRUE(grabbed);
        EXPECT_TRUE(KOVImagesMatch(*grabbed, *mainAlone, 0.0, 0, "viewport-outside"));
        int x = 0, y = 0, w = 0, h = 0;
        v.other->GetGLViewport(x, y, w, h);
        EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>(viewport, viewport + 4))
            << "viewport put back";
    }
}

} // namespace
