// An edge line with the normals of a solid's two faces is drawn only where one of them turns
// towards the eye, cut where that changes along a segment; lines without them, and every line
// of a 2D view, are drawn whole.
#include "KOV2DViewpoint.h"
#include "KOVGLDevice.h"
#include "KOVGLTestPictures.h"
#include "KOVGLTestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>

namespace {

constexpr int W = 400, H = 200;

bool IsRed(const unsigned char* p) {
    return p[0] > 150 && p[1] < 110 && p[2] < 110;
}

// The first and last picture columns with some red; -1, -1 when none has any.
std::pair<int, int> RedColumns(const KOVPixelImage& image) {
    int first = -1, last = -1;
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y)
            if (IsRed(KOVGLPixel(image, x, y))) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    return {first, last};
}

// A 5-pixel red line from x = -2 to 2 along the x axis, seen from above (the eye on +z), with
// or without the normals of two faces at its ends.
struct FacingCase {
    const char* name;
    bool withNormals;
    float left[2], right[2]; // the z of either face's unit normal at the left and the right end
    int projection;          // 1 perspective, 0 parallel, -1 a 2D view
    double first, last;      // where the red should begin and end, as shares of the line; -1: none
};

void PrintTo(const FacingCase& c, std::ostream* os) {
    *os << c.name;
}

// The red columns of the line drawn in `projection`.
std::pair<int, int> DrawnColumns(const KOVScenePolyline& line, int projection) {
    KOVRef<KOVViewer> viewer(KOVViewer::Create(W, H));
    if (!viewer)
        return {-2, -2};
    KOVRef<KOVScene> scene(new KOVScene());
    scene->polylines.push_back(line);
    if (projection < 0) {
        KOVRef<KOV2DViewpoint> camera(new KOV2DViewpoint());
        camera->SetBaseHeight(4.f);
        camera->SetScene(scene.get());
        viewer->AddViewpoint(camera.get(), 0, 0, 0, 0);
    } else {
        KOVRef<KOV3DViewpoint> camera(new KOV3DViewpoint());
        camera->SetProjectionType(projection);
        camera->FrameBox({-2.5f, -1.f, -0.5f}, {2.5f, 1.f, 0.5f}, KOVMathDirectionf(0.f, 0.f, -1.f),
                         KOVMathDirectionf(0.f, 1.f, 0.f));
        camera->SetScene(scene.get());
        viewer->AddViewpoint(camera.get(), 0, 0, 0, 0);
    }
    KOVRef<KOVPixelImage> picture = KOVGLDrawPicture(*viewer->GetSupport(), W, H);
    return picture ? RedColumns(*picture) : std::pair<int, int>{-2, -2};
}

class SolidEdgeFacing : public ::testing::TestWithParam<FacingCase> {};

TEST_P(SolidEdgeFacing, IsDrawnWhereAFaceTurnsToTheEye) {
    const FacingCase& c = GetParam();
    KOVScenePolyline line;
    line.points = {{-2.f, 0.f, 0.f}, {2.f, 0.f, 0.f}};
    line.color = {1.f, 0.f, 0.f, 1.f};
    line.widthPixels = 5.f;
    // The whole line, without normals: where its ends fall.
    const auto [left, right] = DrawnColumns(line, c.projection);
    if (left == -2)
        KOV_NO_GL_DEVICE("");
    ASSERT_GT(right - left, W / 4);
    // Unit normals, the two faces leaning either way along the line.
    auto normal = [](float z, float side) { return KOVMathPointf(side * std::sqrt(1.f - z * z), 0.f, z); };
    if (c.withNormals)
        line.faceNormals = {normal(c.left[0], 1.f), normal(c.left[1], -1.f), normal(c.right[0], 1.f),
                            normal(c.right[1], -1.f)};
    const auto [first, last] = DrawnColumns(line, c.projection);
    if (c.first < 0) {
        EXPECT_EQ(first, -1) << "nothing drawn";
        return;
    }
    const double span = right - left;
    EXPECT_NEAR(first, left + c.first * span, 3.0);
    EXPECT_NEAR(last, left + c.last * span, 3.0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, SolidEdgeFacing, ::testing::Values(
    //         name                        normals  left z      right z   projection  drawn
    FacingCase{"NoNormals",                false, {0.f, 0.f},  {0.f, 0.f},   1,  0.0,  1.0},
    FacingCase{"FacesTowards",             true,  {1.f, 1.f},  {1.f, 1.f},   1,  0.0,  1.0},
    FacingCase{"OneFaceTowards",           true,  {1.f, -1.f}, {-1.f, 1.f},  1,  0.0,  1.0},
    FacingCase{"FacesAway",                true,  {-1.f, -1.f}, {-1.f, -1.f}, 1, -1.0, -1.0},
    FacingCase{"FacesAwayParallel",        true,  {-1.f, -1.f}, {-1.f, -1.f}, 0, -1.0, -1.0},
    FacingCase{"TurningAwayHalfway",       true,  {1.f, -1.f}, {-1.f, -1.f}, 0,  0.0,  0.5},
    FacingCase{"TurningTowardsAQuarterIn", true,  {-1.f / 3, -1.f}, {1.f, -1.f}, 0, 0.25, 1.0},
    FacingCase{"FacesAwayIn2D",            true,  {-1.f, -1.f}, {-1.f, -1.f}, -1, 0.0,  1.0}),
    [](const ::testing::TestParamInfo<FacingCase>& info) { return std::string(info.param.name); });
// clang-format on

} // namespace
