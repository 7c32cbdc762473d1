// Requests in other proportions than the window: the picture is the window's stretched to the
// requested size, tile by tile exactly as one direct render of the stretched view draws it.
#include "CaptureFixture.h"
#include "CaptureInspector.h"
#include "KOVImageCompare.h"

#include "KOV2DViewpoint.h"
#include "KOV3DViewpoint.h"
#include "KOVMMediaCaptureViewer.h"
#include "KOVSupport.h"
#include "KOVViewer.h"
#include "KOVVisInfiniteEnvPrintOverload.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr int kWindowW = 200, kWindowH = 160;
// At most this share of pixels may differ from the direct render (our aim is none).
constexpr double kMaxDifferingFraction = 0.0001;
constexpr int kChannelTolerance = 2;

struct StretchCase {
    const char* name;
    KOVTestLayout layout;
    int projection;
    int width, height;
    const char* maxPBuffer;   // KOV_MAX_PBUFFER_SIZE, or null
    const char* shiftCorrect; // KOVPrintShiftCorrect, or null
};

class StretchedEqualsDirect : public KOVCaptureTest, public ::testing::WithParamInterface<StretchCase> {};

TEST_P(StretchedEqualsDirect, NoSeamAndAtMostATinyShareDiffers) {
    const StretchCase& c = GetParam();
    ScopedEnv limit("KOV_MAX_PBUFFER_SIZE", c.maxPBuffer);
    ScopedEnv shift("KOVPrintShiftCorrect", c.shiftCorrect);
    KOVTestViewer view(kWindowW, kWindowH, c.layout, c.projection);
    KOVMMediaCaptureViewer capture(view.Viewer());
    KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(c.width, c.height));
    ASSERT_TRUE(grabbed);
    KOVRef<KOVPixelImage> direct = view.RenderDirect(c.width, c.height, KOVPixelFormatRGBA);
    EXPECT_TRUE(KOVImagesMatch(*grabbed, *direct, kMaxDifferingFraction, kChannelTolerance,
                               std::string("stretched-") + c.name));
}

constexpr int kPersp = KOV3DViewpoint::Perspective;
constexpr int kPar = KOV3DViewpoint::Parallel;

// From the 200 x 160 window (5:4): 16:9 at 560 x 315, 4:3, a square, an A-series portrait
// (1 : sqrt 2), 3:1 and 1:3, odd sizes, a buffer limit below the window, uncorrected edges
// (720 x 405 divides into 4 x 3 tiles of 180 x 135, so the uncorrected grid is exact too),
// and the layouts.
const StretchCase kStretchCases[] = {
    {"Wide16x9Perspective", KOVTestLayout::Single, kPersp, 560, 315, nullptr, nullptr},
    {"Wide16x9Parallel", KOVTestLayout::Single, kPar, 560, 315, nullptr, nullptr},
    {"Wide16x9Drawing2D", KOVTestLayout::Single2D, kPersp, 560, 315, nullptr, nullptr},
    {"FourByThree", KOVTestLayout::Single, kPersp, 480, 360, nullptr, nullptr},
    {"Square", KOVTestLayout::Single, kPersp, 400, 400, nullptr, nullptr},
    {"PortraitA", KOVTestLayout::Single, kPersp, 300, 424, nullptr, nullptr},
    {"PortraitAParallel", KOVTestLayout::Single, kPar, 300, 424, nullptr, nullptr},
    {"PortraitADrawing2D", KOVTestLayout::Single2D, kPersp, 300, 424, nullptr, nullptr},
    {"ThreeToOne", KOVTestLayout::Single, kPersp, 750, 250, nullptr, nullptr},
    {"OneToThree", KOVTestLayout::Single, kPar, 250, 750, nullptr, nullptr},
    {"OddSizes", KOVTestLayout::Single, kPersp, 601, 479, nullptr, nullptr},
    {"BufferSmallerThanTheWindow", KOVTestLayout::Single, kPersp, 560, 315, "150x150", nullptr},
    {"BufferSmallerThanTheWindow2D", KOVTestLayout::Single2D, kPersp, 300, 424, "150x150", nullptr},
    {"EdgeCorrectionOff", KOVTestLayout::Single, kPersp, 720, 405, nullptr, "NO"},
    {"EdgeCorrectionOff2D", KOVTestLayout::Single2D, kPersp, 720, 405, nullptr, "NO"},
    {"SideBySide", KOVTestLayout::SideBySide, kPersp, 560, 315, nullptr, nullptr},
    {"Stacked", KOVTestLayout::Stacked, kPar, 300, 424, nullptr, nullptr},
    {"Grid2x2", KOVTestLayout::Grid2x2, kPersp, 560, 315, nullptr, nullptr},
    {"Mixed3D2D", KOVTestLayout::Mixed3D2D, kPersp, 300, 424, nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Requests, StretchedEqualsDirect, ::testing::ValuesIn(kStretchCases),
                         [](const ::testing::TestParamInfo<StretchCase>& info) { return info.param.name; });

class StretchedGrab : public KOVCaptureTest {};

TEST_F(StretchedGrab, AreaOfInterestInOtherProportions) {
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::Single, kPersp);
    KOVMMediaCaptureViewer capture(view.Viewer());
    capture.SetCaptureViewerViewport(40, 32, 140, 112);
    // 100 x 80 of the window at 400 x 150: the whole area at 800 x 300, cut.
    KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(400, 150));
    ASSERT_TRUE(grabbed);
    KOVRef<KOVPixelImage> direct = view.RenderDirect(800, 300, KOVPixelFormatRGBA);
    EXPECT_TRUE(KOVImagesMatch(*grabbed, *CropFromTop(*direct, 160, 60, 560, 210), kMaxDifferingFraction,
                               kChannelTolerance, "stretched-area-of-interest"));
}

// A window of odd width and height, as one framed for a 16:9 request often is: every viewpoint
// is re-framed on its exact centre, so its picture does not move by half a window pixel.
TEST_F(StretchedGrab, WindowOfOddSizes) {
    for (KOVTestLayout layout : {KOVTestLayout::Single, KOVTestLayout::SideBySide, KOVTestLayout::Stacked}) {
        SCOPED_TRACE(static_cast<int>(layout));
        KOVTestViewer view(239, 135, layout, kPersp);
        KOVMMediaCaptureViewer capture(view.Viewer());
        KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(560, 315));
        ASSERT_TRUE(grabbed);
        KOVRef<KOVPixelImage> direct = view.RenderDirect(560, 315, KOVPixelFormatRGBA);
        EXPECT_TRUE(KOVImagesMatch(*grabbed, *direct, kMaxDifferingFraction, kChannelTolerance,
                                   "odd-window-" + std::to_string(static_cast<int>(layout))));
    }
}

// Bounding box of the pixels of one colour (within a tolerance), y from the bottom.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    long count = 0;
    int Width() const { return x1 - x0 + 1; }
    int Height() const { return y1 - y0 + 1; }
};

Box BoxOf(const KOVPixelImage& image, int r, int g, int b, int tolerance) {
    Box box;
    const int bpp = image.GetBytesPerPixel();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const unsigned char* p = image.GetPixelsToRead() + (size_t(y) * image.GetWidth() + x) * bpp;
            if (std::abs(p[0] - r) > tolerance || std::abs(p[1] - g) > tolerance ||
                std::abs(p[2] - b) > tolerance)
                continue;
            box.x0 = std::min(box.x0, x);
            box.x1 = std::max(box.x1, x);
            box.y0 = std::min(box.y0, y);
            box.y1 = std::max(box.y1, y);
            ++box.count;
        }
    return box;
}

// A red disc of radius 1 in the x-y plane, and a camera looking straight down on it.
KOVRef<KOVScene> MakeDiscScene() {
    KOVRef<KOVScene> scene(new KOVScene());
    KOVSceneMesh disc;
    disc.lit = false;
    disc.color = {1.f, 0.f, 0.f, 1.f};
    constexpr int segments = 256;
    disc.positions = {0.f, 0.f, 0.f};
    disc.normals = {0.f, 0.f, 1.f};
    for (int i = 0; i < segments; ++i) {
        const float a = 6.2831853f * float(i) / segments;
        disc.positions.insert(disc.positions.end(), {std::cos(a), std::sin(a), 0.f});
        disc.normals.insert(disc.normals.end(), {0.f, 0.f, 1.f});
        disc.indices.insert(disc.indices.end(), {0u, uint32_t(1 + i), uint32_t(1 + (i + 1) % segments)});
    }
    scene->meshes.push_back(disc);
    return scene;
}

struct DiscCase {
    const char* name;
    int windowW, windowH;
    int projection;
    int width, height;
};

class DiscProportions : public KOVCaptureTest, public ::testing::WithParamInterface<DiscCase> {};

// A viewer framed in the request's proportions shows a circle seen from the top round; one in
// other proportions shows it stretched by exactly sx / sy.
TEST_P(DiscProportions, CircleSeenFromTheTopIsStretchedBySxOverSy) {
    const DiscCase& c = GetParam();
    KOVRef<KOVScene> scene = MakeDiscScene();
    KOVRef<KOVViewer> viewer(KOVViewer::Create(c.windowW, c.windowH));
    ASSERT_TRUE(viewer);
    KOVRef<KOV3DViewpoint> camera(new KOV3DViewpoint());
    camera->SetProjectionType(c.projection);
    camera->SetScene(scene.get());
    camera->FrameBox({-1.f, -1.f, 0.f}, {1.f, 1.f, 0.f}, KOVMathDirectionf(0.f, 0.f, -1.f),
                     KOVMathDirectionf(0.f, 1.f, 0.f));
    viewer->AddViewpoint(camera.get(), 0, 0, 0, 0);
    KOVMMediaCaptureViewer capture(viewer.get());
    KOVMMediaCaptureViewerInspector inspect(capture);
    KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(c.width, c.height));
    ASSERT_TRUE(grabbed);
    EXPECT_GT(inspect.TileColumns() * inspect.TileRows(), 1) << "drawn in one piece";
    const Box disc = BoxOf(*grabbed, 255, 0, 0, 8);
    ASSERT_GT(disc.count, 0);
    const double stretch = (double(c.width) / c.windowW) / (double(c.height) / c.windowH);
    const double aspect = double(disc.Width()) / disc.Height();
    EXPECT_NEAR(aspect / stretch, 1.0, 0.01) << disc.Width() << " x " << disc.Height();
    // Centred where the window centres it.
    EXPECT_NEAR(0.5 * (disc.x0 + disc.x1 + 1), 0.5 * c.width, 1.0);
    EXPECT_NEAR(0.5 * (disc.y0 + disc.y1 + 1), 0.5 * c.height, 1.0);
}

const DiscCase kDiscCases[] = {
    {"Framed16x9", 320, 180, kPersp, 960, 540},
    {"Framed16x9Parallel", 320, 180, kPar, 960, 540},
    {"Stretched16x9", 200, 160, kPersp, 560, 315},
    {"StretchedPortrait", 200, 160, kPar, 300, 424},
};

INSTANTIATE_TEST_SUITE_P(Frames, DiscProportions, ::testing::ValuesIn(kDiscCases),
                         [](const ::testing::TestParamInfo<DiscCase>& info) { return info.param.name; });

// A drawing whose screen-sized primitives straddle the tile borders of an 800 x 320 grab of a
// 200 x 160 window (4 x 2 tiles of 200 x 160, borders at x = 200, 400, 600 and y = 160): a
// 9-pixel point on the corner of four tiles, 5-pixel lines along and across borders and a label
// across the middle border.
struct ShapeScene {
    KOVRef<KOVScene> scene;
    KOVRef<KOVViewer> viewer;
    KOVRef<KOV2DViewpoint> camera;
};

ShapeScene MakeShapeScene() {
    ShapeScene s;
    s.scene = KOVRef<KOVScene>(new KOVScene());
    // The camera shows 9 model units across the window height: 160 / 9 pixels a unit.
    const float unit = 9.f / 160.f; // model units of one window pixel
    KOVScenePoint point;
    point.position = {0.f, 0.f, 0.f};
    point.sizePixels = 9.f;
    point.color = {1.f, 0.f, 0.f, 1.f};
    s.scene->points.push_back(point);
    KOVScenePolyline horizontal;
    horizontal.points = {{-3.f, 0.3f * unit, 0.f}, {3.f, 0.3f * unit, 0.f}};
    horizontal.widthPixels = 5.f;
    horizontal.color = {0.f, 0.8f, 0.f, 1.f};
    s.scene->polylines.push_back(horizontal);
    KOVScenePolyline vertical;
    vertical.points = {{-50.f * unit, -3.f, 0.f}, {-50.f * unit, 3.f, 0.f}};
    vertical.widthPixels = 5.f;
    vertical.color = {0.f, 0.f, 1.f, 1.f};
    s.scene->polylines.push_back(vertical);
    KOVSceneLabel label;
    label.anchor = {-5.f * unit, -30.f * unit, 0.f};
    label.text = "H 40";
    label.pixelHeight = 16.f;
    label.color = {0.f, 0.f, 0.f, 1.f};
    s.scene->labels.push_back(label);

    s.viewer = KOVRef<KOVViewer>(KOVViewer::Create(kWindowW, kWindowH));
    if (!s.viewer)
        return s;
    s.camera = KOVRef<KOV2DViewpoint>(new KOV2DViewpoint());
    s.camera->SetScene(s.scene.get());
    s.camera->SetOrigin(KOVMathPoint2Df(0.f, 0.f));
    s.camera->SetBaseHeight(9.f);
    s.viewer->AddViewpoint(s.camera.get(), 0, 0, 0, 0);
    return s;
}

// Screen-sized primitives are sized in pixels of the picture: stretched, a point stays a round
// 9-pixel disc, a label keeps its glyphs and their size, a wide line its width across and along
// the stretch; only where they sit follows the stretched drawing. And they stay whole across the
// tile borders: the grab equals the direct render of the stretched view.
TEST_F(StretchedGrab, ScreenSizedPrimitivesKeepTheirShapesAndStayWhole) {
    ShapeScene s = MakeShapeScene();
    ASSERT_TRUE(s.viewer);
    KOVMMediaCaptureViewer square(s.viewer.get());
    KOVRef<KOVPixelImage> plain(square.GrabTiledViewer(400, 320));
    KOVMMediaCaptureViewer stretch(s.viewer.get());
    KOVMMediaCaptureViewerInspector inspect(stretch);
    KOVRef<KOVPixelImage> stretched(stretch.GrabTiledViewer(800, 320));
    ASSERT_TRUE(plain && stretched);
    EXPECT_EQ(inspect.TileColumns(), 4);
    EXPECT_EQ(inspect.TileRows(), 2);

    struct Shape {
        const char* what;
        int r, g, b, tolerance;
    };
    const Shape shapes[] = {{"point", 255, 0, 0, 8},
                            {"horizontal line", 0, 204, 0, 8},
                            {"vertical line", 0, 0, 255, 8},
                            {"label ink", 0, 0, 0, 100}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        const Box a = BoxOf(*plain, shape.r, shape.g, shape.b, shape.tolerance);
        const Box b = BoxOf(*stretched, shape.r, shape.g, shape.b, shape.tolerance);
        ASSERT_GT(a.count, 0);
        ASSERT_GT(b.count, 0);
        if (shape.what == std::string("horizontal line")) {
            EXPECT_EQ(b.Height(), a.Height()); // its width across
            // Its model length is stretched, not its square caps (half its width at each end).
            EXPECT_NEAR(b.Width() - 5, 2 * (a.Width() - 5), 2);
        } else if (shape.what == std::string("vertical line")) {
            EXPECT_EQ(b.Width(), a.Width());
            EXPECT_EQ(b.Height(), a.Height());
        } else {
            EXPECT_EQ(b.Width(), a.Width());
            EXPECT_EQ(b.Height(), a.Height());
            EXPECT_EQ(b.count, a.count);
        }
    }
    const Box point = BoxOf(*stretched, 255, 0, 0, 8);
    EXPECT_EQ(point.Width(), point.Height()) << "a stretched point is still round";
    // The point sits on the corner of four tiles; the label crosses the middle border.
    EXPECT_LT(point.x0, 400);
    EXPECT_GE(point.x1, 400);
    EXPECT_LT(point.y0, 160);
    EXPECT_GE(point.y1, 160);
    const Box label = BoxOf(*stretched, 0, 0, 0, 100);
    EXPECT_LT(label.x0, 400);
    EXPECT_GE(label.x1, 400);
    const Box vertical = BoxOf(*stretched, 0, 0, 255, 8);
    EXPECT_LT(vertical.x0, 200);
    EXPECT_GE(vertical.x1, 200);

    KOVRef<KOVPixelImage> direct;
    {
        // The direct render of the stretched view: pixels twice as wide.
        KOVSupport* support = s.viewer->GetSupport();
        KOVRef<KOVVisInfiniteEnvPrintOverload> white(KOVVisInfiniteEnvPrintOverload::Create());
        white->SetUniformBackgroundMode(255, 255, 255, 255);
        support->SetBackgroundOverload(white.get());
        support->SetBlankingPolygonMode(1);
        support->SetSecondProjectionParameter(2.f);
        direct = KOVRef<KOVPixelImage>(new KOVPixelImage(800, 320, KOVPixelFormatRGBA));
        KOVRef<KOVSupport> offscreen(createSupport(support, direct.get(), nullptr, 1));
        ASSERT_TRUE(offscreen);
        offscreen->Draw();
        support->SetSecondProjectionParameter(1.f);
        support->ClearBackgroundOverload(0);
    }
    EXPECT_TRUE(KOVImagesMatch(*stretched, *direct, 0.0, kChannelTolerance, "stretched-shapes"));
}

} // namespace
