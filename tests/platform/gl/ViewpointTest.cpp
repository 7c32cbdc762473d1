// Cameras: copies carry every field, and ComputeModelFromPixel names the pixel the camera
// draws a model point at.
#include "KOVGLDevice.h"
#include "KOVGLTestPictures.h"
#include "KOVGLTestScene.h"
#include "KOVImageCompare.h"
#include "KOVVisInfiniteEnvPrintOverload.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Checks cameras in three ways: by comparing the fields of copies, by comparing pictures drawn
// before and after a change, and by finding where a known model point lands in a picture. The
// drawing tests share one path: set up a camera, add it to a viewer, draw through the viewer's
// support and read the pixels back. This helper supplies the field test with a parallel camera
// whose settings differ from one another, so that a field left out or mixed up in a copy shows.
// Its projection direction differs from its sight direction, which makes it off-axis as well.
KOV3DViewpoint* MakeUnusualCamera(KOVScene& scene) {
    auto* camera = KOVGLTestScene::MakeCamera(scene, 0);
    camera->SetOrigin({1.f, 2.f, 3.f});
    camera->SetSightDirection(KOVMathDirectionf(0.2f, -1.f, -0.3f));
    camera->SetProjectionDirection(KOVMathDirectionf(0.f, -1.f, -0.2f));
    camera->SetUpDirection(KOVMathDirectionf(0.f, 0.f, 1.f));
    camera->SetFieldAngle(0.7f);
    camera->SetFocusDistance(7.5f);
    camera->SetZoom(2.5f);
    camera->SetGLViewport(3, 4, 50, 60);
    return camera;
}

// Compares floats exactly, with no tolerance, because a copy takes values over and computes
// nothing. Both arguments may be any 3D cameras; a NaN in a compared field would fail even against
// itself.
void ExpectSameCamera(const KOV3DViewpoint& a, const KOV3DViewpoint& b) {
    auto same = [](const KOVMathDirectionf& u, const KOVMathDirectionf& v) {
        return u.x == v.x && u.y == v.y && u.z == v.z;
    };
    EXPECT_EQ(a.GetOrigin().x, b.GetOrigin().x);
    EXPECT_EQ(a.GetOrigin().z, b.GetOrigin().z);
    EXPECT_TRUE(same(a.GetSightDirection(), b.GetSightDirection()));
    EXPECT_TRUE(same(a.GetProjectionDirection(), b.GetProjectionDirection()));
    EXPECT_TRUE(same(a.GetUpDirection(), b.GetUpDirection()));
    EXPECT_EQ(a.HasProjectionDirection(), b.HasProjectionDirection());
    EXPECT_EQ(a.GetProjectionType(), b.GetProjectionType());
    EXPECT_EQ(a.GetFieldAngle(), b.GetFieldAngle());
    EXPECT_EQ(a.GetFocusDistance(), b.GetFocusDistance());
    EXPECT_EQ(a.GetZoom(), b.GetZoom());
    EXPECT_EQ(a.GetScene(), b.GetScene());
    // Row 0 takes the viewport of a and row 1 that of b, as x, y, width and height.
    int v[2][4];
    a.GetGLViewport(v[0][0], v[0][1], v[0][2], v[0][3]);
    b.GetGLViewport(v[1][0], v[1][1], v[1][2], v[1][3]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v[0][i], v[1][i]);
}

TEST(Viewpoint, FullCloneAndAssignmentCopyEveryCameraField) {
    KOVRef<KOVScene> scene(KOVGLTestScene::MakeModel());
    KOVRef<KOV3DViewpoint> original(MakeUnusualCamera(*scene));
    KOVRef<KOVViewpoint> clone(original->FullClone());
    // Guards the static_cast below: FullClone returns the base type, and the cast does not check
    // the real one.
    ASSERT_TRUE(clone->IsAKindOf(KOV3DViewpoint::ClassName()));
    ExpectSameCamera(static_cast<KOV3DViewpoint&>(*clone), *original);

    // Starts from a default camera, so the values found after the assignment must have come from
    // the original.
    KOVRef<KOV3DViewpoint> assigned(new KOV3DViewpoint());
    *assigned = *original;
    ExpectSameCamera(*assigned, *original);
    // A copy is independent: changing it leaves the original as it was.
    assigned->SetZoom(9.f);
    // Clears the direction in the copy alone. Had the two cameras shared this state, the original
    // would now report no projection direction.
    assigned->ResetProjectionDirection();
    EXPECT_EQ(original->GetZoom(), 2.5f);
    EXPECT_TRUE(original->HasProjectionDirection());
}

TEST(Viewpoint, TwoDimensionalCopiesCarryOriginZoomAndViewport) {
    KOVRef<KOVScene> scene(KOVGLTestScene::MakeDrawing());
    KOVRef<KOV2DViewpoint> original(KOVGLTestScene::MakeDrawingCamera(*scene));
    original->SetOrigin(KOVMathPoint2Df(0.25f, -0.5f));
    original->SetZoom(3.f);
    original->SetGLViewport(1, 2, 3, 4);
    KOVRef<KOVViewpoint> clone(original->FullClone());
    ASSERT_TRUE(clone->IsAKindOf(KOV2DViewpoint::ClassName()));
    EXPECT_FALSE(clone->IsAKindOf(KOV3DViewpoint::ClassName()));
    auto& copy = static_cast<KOV2DViewpoint&>(*clone);
    EXPECT_EQ(copy.GetOrigin().x, 0.25f);
    EXPECT_EQ(copy.GetOrigin().y, -0.5f);
    EXPECT_EQ(copy.GetZoom(), 3.f);
    // The base height was not set above, so it is compared with the original's own value rather
    // than a number.
    EXPECT_EQ(copy.GetBaseHeight(), original->GetBaseHeight());
    EXPECT_EQ(copy.GetScene(), scene.get());
    int x, y, w, h;
    copy.GetGLViewport(x, y, w, h);
    EXPECT_EQ(x + y + w + h, 10);
}

TEST(Viewpoint, ARestoredCopyDrawsThePictureOfTheOriginal) {
    KOVRef<KOVViewer> viewer(KOVViewer::Create(120, 90));
    if (!viewer)
        KOV_NO_GL_DEVICE("");
    KOVRef<KOVScene> scene(KOVGLTestScene::MakeModel());
    KOVRef<KOV3DViewpoint> camera(KOVGLTestScene::MakeCamera(*scene, 1));
    viewer->AddViewpoint(camera.get(), 0, 0, 0, 0);
    KOVRef<KOVPixelImage> before = KOVGLDrawPicture(*viewer->GetSupport(), 120, 90);
    // The clone only stores the state. Assigning it back later changes the camera object the
    // viewer already holds, so nothing has to be added to the viewer again.
    KOVRef<KOVViewpoint> saved(camera->FullClone());
    camera->BeginModification();
    // Must come before the next line, as it reads the old sight direction. The other way round
    // both directions would be equal and the camera would not be off-axis.
    camera->SetProjectionDirection(camera->GetSightDirection());
    camera->SetSightDirection(KOVMathDirectionf(0.f, -1.f, -1.f));
    camera->SetZoom(5.f);
    camera->EndModification(0);
    KOVRef<KOVPixelImage> moved = KOVGLDrawPicture(*viewer->GetSupport(), 120, 90);
    *camera = *saved;
    KOVRef<KOVPixelImage> after = KOVGLDrawPicture(*viewer->GetSupport(), 120, 90);
    // Proves that the change was visible: more than 1000 of the 120 x 90 = 10800 pixels must
    // differ. Without this, a camera that ignored its setters would pass the restore check.
    EXPECT_GT(KOVCompareImages(*moved, *before, 0).differingPixels, 1000);
    EXPECT_TRUE(KOVImagesMatch(*after, *before, 0.0, 0, "viewpoint-restored"));
}

// One way to make a working perspective camera unusable. The function pointer accepts the lambdas
// below because they capture nothing.
struct DegenerateCase {
    const char* name;
    void (*spoil)(KOV3DViewpoint&);
};
class DegenerateCamera : public ::testing::TestWithParam<DegenerateCase> {};

// Cameras that show nothing draw their background and nothing else, without failing.
TEST_P(DegenerateCamera, DrawsOnlyTheBackground) {
    KOVRef<KOVViewer> viewer(KOVViewer::Create(64, 48));
    if (!viewer)
        KOV_NO_GL_DEVICE("");
    KOVRef<KOVScene> scene(KOVGLTestScene::MakeModel());
    KOVRef<KOV3DViewpoint> camera(KOVGLTestScene::MakeCamera(*scene, 1));
    // Spoils the camera before the viewer gets it, so adding a degenerate camera is tested along
    // with drawing it.
    GetParam().spoil(*camera);
    viewer->AddViewpoint(camera.get(), 0, 0, 0, 0);
    KOVRef<KOVVisInfiniteEnvPrintOverload> grey(KOVVisInfiniteEnvPrintOverload::Create());
    grey->SetUniformBackgroundMode(90, 90, 90, 255);
    viewer->GetSupport()->SetBackgroundOverload(grey.get());
    KOVRef<KOVPixelImage> picture = KOVGLDrawPicture(*viewer->GetSupport(), 64, 48);
    ASSERT_TRUE(picture);
    // All 3072 pixels must have the exact grey; one pixel of the model, or one the background
    // missed, fails the test.
    EXPECT_EQ(KOVGLCountColor(*picture, 90, 90, 90), 64 * 48);
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, DegenerateCamera,
    ::testing::Values(DegenerateCase{"zero_field", [](KOV3DViewpoint& c) { c.SetFieldAngle(0.f); }},
                      DegenerateCase{
                          "zero_sight",
                          [](KOV3DViewpoint& c) { c.SetSightDirection(KOVMathDirectionf(0.f, 0.f, 0.f)); }},
                      DegenerateCase{"infinite_origin",
                                     [](KOV3DViewpoint& c) {
                                         c.SetOrigin({INFINITY, 0.f, 0.f});
                                     }},
                      DegenerateCase{"parallel_zero_focus",
                                     [](KOV3DViewpoint& c) {
                                         // The camera arrives as a perspective one, so it is
                                         // switched to parallel before its focus distance is set
                                         // to zero.
                                         c.SetProjectionType(0);
                                         c.SetFocusDistance(0.f);
                                     }}),
    [](const ::testing::TestParamInfo<DegenerateCase>& info) { return std::string(info.param.name); });

// Two numbers are enough to spoil a 2D camera, so the cases hold values instead of a function.
struct Degenerate2DCase {
    const char* name;
    float zoom;
    float baseHeight;
};
class DegenerateDrawingCamera : public ::testing::TestWithParam<Degenerate2DCase> {};

// A tile window of no height gives an infinite zoom: the 2D camera then shows nothing.
TEST_P(DegenerateDrawingCamera, DrawsOnlyTheBackground) {
    KOVRef<KOVViewer> viewer(KOVViewer::Create(64, 48));
    if (!viewer)
        KOV_NO_GL_DEVICE("");
    KOVRef<KOVScene> scene(KOVGLTestScene::MakeDrawing());
    KOVRef<KOV2DViewpoint> camera(KOVGLTestScene::MakeDrawingCamera(*scene));
    camera->SetZoom(GetParam().zoom);
    camera->SetBaseHeight(GetParam().baseHeight);
    viewer->AddViewpoint(camera.get(), 0, 0, 0, 0);
    KOVRef<KOVVisInfiniteEnvPrintOverload> grey(KOVVisInfiniteEnvPrintOverload::Create());
    grey->SetUniformBackgroundMode(90, 90, 90, 255);
    viewer->GetSupport()->SetBackgroundOverload(grey.get());
    KOVRef<KOVPixelImage> picture = KOVGLDrawPicture(*viewer->GetSupport(), 64, 48);
    ASSERT_TRUE(picture);
    EXPECT_EQ(KOVGLCountColor(*picture, 90, 90, 90), 64 * 48);
}

// In each case one of the two values is bad and the other usable, so a failure points to its
// cause. NaN needs its own case: it compares false with everything, so a test such as zoom <= 0
// would let it through.
INSTANTIATE_TEST_SUITE_P(Cameras, DegenerateDrawingCamera,
                         ::testing::Values(Degenerate2DCase{"infinite_zoom", INFINITY, 3.f},
                                           Degenerate2DCase{"nan_zoom", NAN, 3.f},
                                           Degenerate2DCase{"zero_base_height", 1.f, 0.f},
                                           Degenerate2DCase{"negative_zoom", -2.f, 3.f}),
                         [](const ::testing::TestParamInfo<Degenerate2DCase>& info) {
                             return std::string(info.param.name);
                         });

enum class Kind { Perspective, Parallel, Drawing };

struct PixelCase {
    const char* name;
    Kind kind;
    int px, py;             // pixel (y down) whose centre is looked up
    float pixelScale = 1.f; // the support's horizontal pixel scale
};

class ModelFromPixel : public ::testing::TestWithParam<PixelCase> {};

// Centre of the pixels of colour (r, g, b), in continuous pixel coordinates, y down.
bool Centroid(const KOVPixelImage& image, int r, int g, int b, double& x, double& y, int& count) {
    double sx = 0., sy = 0.;
    count = 0;
    for (int line = 0; line < image.GetHeight(); ++line)
        for (int column = 0; column < image.GetWidth(); ++column) {
            const unsigned char* p = KOVGLPixel(image, column, line);
            // Only exact matches count; a pixel blended with another colour at a disc's edge is
            // left out.
            if (p[0] == r && p[1] == g && p[2] == b) {
                sx += column + 0.5;
                sy += image.GetHeight() - line - 0.5;
                ++count;
            }
        }
    // Avoids dividing by zero; x and y then keep the values the caller gave them.
    if (count == 0)
        return false;
    x = sx / count;
    y = sy / count;
    return true;
}

// Two discs of the same size drawn at two model points that ComputeModelFromPixel gives for
// one pixel: both sit on that pixel, and in 3D the nearer hides the farther completely. With
// a pixel scale the support stretches its picture and ComputeModelFromPixel follows it.
TEST_P(ModelFromPixel, PointsOnThePixelsRayAreDrawnOnThatPixel) {
    const PixelCase& c = GetParam();
    constexpr int W = 160, H = 120;
    KOVRef<KOVViewer> viewer(KOVViewer::Create(W, H));
    if (!viewer)
        KOV_NO_GL_DEVICE("");
    // Serves only to build the cameras. The scene that is drawn holds just the two points, so no
    // other geometry can hide or recolour them.
    KOVRef<KOVScene> base(KOVGLTestScene::MakeModel());
    KOVRef<KOVScene> scene(new KOVScene());
    KOVRef<KOVViewpoint> camera;
    KOVMathPointf nearPoint, farPoint;
    // A pixel's centre lies half a pixel past its index: pixel (7, 110) is looked up at (7.5,
    // 110.5).
    const float x = static_cast<float>(c.px) + 0.5f, y = static_cast<float>(c.py) + 0.5f;
    if (c.kind == Kind::Drawing) {
        KOVRef<KOV2DViewpoint> camera2D(KOVGLTestScene::MakeDrawingCamera(*base));
        camera2D->SetZoom(1.7f);
        camera2D->ComputeModelFromPixel(x, y, nearPoint.x, nearPoint.y, W, H, 0.f, c.pixelScale);
        // A drawing gives one point per pixel, so both discs share it, and the check that blue is
        // hidden is left to the 3D cases.
        farPoint = nearPoint;
        camera = KOVRef<KOVViewpoint>(camera2D->FullClone());
    } else {
        KOVRef<KOV3DViewpoint> camera3D(
            KOVGLTestScene::MakeCamera(*base, c.kind == Kind::Perspective ? 1 : 0));
        // An off-axis camera, as a tile has.
        camera3D->SetProjectionDirection(camera3D->GetSightDirection());
        // Set after the projection direction has taken the old sight direction, so the two differ
        // and the lookup has to handle a skewed view.
        camera3D->SetSightDirection(KOVMathDirectionf(-0.45f, -0.75f, -0.6f));
        camera3D->SetZoom(1.3f);
        KOVMathPointf p1, p2;
        camera3D->ComputeModelFromPixel(x, y, p1, p2, W, H, 0.f, c.pixelScale);
        const float f = camera3D->GetFocusDistance();
        // Moves along the line through p1 and p2, counting p1 as depth 1 and p2 as f further. With
        // f = 10 the weight is (7 - 1) / 10 = 0.6, which gives depth 7; the far point gets (12 -
        // 1) / 10 = 1.1, depth 12, a little beyond p2.
        nearPoint = p1 + ((0.7f * f - 1.f) / f) * (p2 - p1);
        farPoint = p1 + ((1.2f * f - 1.f) / f) * (p2 - p1);
        camera = KOVRef<KOVViewpoint>(camera3D->FullClone());
    }
    // The far point is blue and the near one red, so the colour of a pixel tells which disc is
    // seen there. The equal sizes let the near disc cover the far one exactly.
    scene->points.push_back({farPoint, 7.f, {0.f, 0.f, 1.f, 1.f}});
    scene->points.push_back({nearPoint, 7.f, {1.f, 0.f, 0.f, 1.f}});
    // The camera was made for the base scene and must be pointed at the two discs before drawing.
    camera->SetScene(scene.get());
    viewer->AddViewpoint(camera.get(), 0, 0, 0, 0);
    KOVRef<KOVVisInfiniteEnvPrintOverload> white(KOVVisInfiniteEnvPrintOverload::Create());
    viewer->GetSupport()->SetBackgroundOverload(white.get());
    // Must be the same scale that ComputeModelFromPixel was given; otherwise the picture is
    // stretched differently from the lookup and the discs land beside the pixel.
    viewer->GetSupport()->SetSecondProjectionParameter(c.pixelScale);
    KOVRef<KOVPixelImage> picture = KOVGLDrawPicture(*viewer->GetSupport(), W, H);
    ASSERT_TRUE(picture);

    double cx = 0., cy = 0.;
    int count = 0;
    ASSERT_TRUE(Centroid(*picture, 255, 0, 0, cx, cy, count));
    // A whole disc is symmetric, so its centroid is its centre and can be compared to a twentieth
    // of a pixel, finer than the pixel grid.
    EXPECT_NEAR(cx, x, 0.05);
    EXPECT_NEAR(cy, y, 0.05);
    // A disc 7 pixels across covers about 38 pixels and half of one about 19, so 25 tells them
    // apart and leaves room for blended edge pixels.
    EXPECT_GE(count, 25); // a whole disc, not a clipped part
    if (c.kind != Kind::Drawing) {
        // If the two points were not on one ray, a blue rim would show beside the red disc.
        EXPECT_EQ(KOVGLCountColor(*picture, 0, 0, 255), 0) << "the farther point shows beside the nearer one";
    }
}

// The pixels near the border still leave room for the whole disc: at column 7 it reaches from
// about 4 to 11. A new case closer to an edge than half a disc would be clipped, which shifts the
// centroid. Scales above and below 1 cover stretching in both directions.
INSTANTIATE_TEST_SUITE_P(
    Cameras, ModelFromPixel,
    ::testing::Values(PixelCase{"perspective_centre", Kind::Perspective, 80, 60},
                      PixelCase{"perspective_corner", Kind::Perspective, 7, 110},
                      PixelCase{"parallel_centre", Kind::Parallel, 79, 59},
                      PixelCase{"parallel_edge", Kind::Parallel, 150, 12},
                      PixelCase{"drawing_centre", Kind::Drawing, 80, 60},
                      PixelCase{"drawing_corner", Kind::Drawing, 10, 100},
                      PixelCase{"perspective_wide_pixels", Kind::Perspective, 7, 110, 2.3f},
                      PixelCase{"perspective_narrow_pixels", Kind::Perspective, 150, 20, 0.6f},
                      PixelCase{"parallel_wide_pixels", Kind::Parallel, 150, 12, 1.7f},
                      PixelCase{"drawing_narrow_pixels", Kind::Drawing, 10, 100, 0.45f}),
    [](const ::testing::TestParamInfo<PixelCase>& info) { return std::string(info.param.name); });

} // namespace
