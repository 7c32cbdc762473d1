// --camera and --orbit in words: what the text sets, what it refuses, and that a printed camera
// parses back to the very same bits (the viewer's "Copy as kovcapture command" relies on it).
#include "KOVViewCamera.h"
#include "KOV3DViewpoint.h"
#include "KOVRef.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// Compares the stored bytes, which is stricter than ==: 0.f and -0.f differ here although == calls
// them equal, and a NaN matches a NaN of the same bits.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void ExpectSameCamera(const KOV3DViewpoint& a, const KOV3DViewpoint& b) {
    // Failures name a field by its index in this list: 0 to 2 are the origin, 3 to 5 the sight, 6
    // to 8 the up direction, then 9 focus, 10 field angle and 11 zoom.
    const float fa[] = {a.GetOrigin().x,         a.GetOrigin().y,         a.GetOrigin().z,
                        a.GetSightDirection().x, a.GetSightDirection().y, a.GetSightDirection().z,
                        a.GetUpDirection().x,    a.GetUpDirection().y,    a.GetUpDirection().z,
                        a.GetFocusDistance(),    a.GetFieldAngle(),       a.GetZoom()};
    // Must keep the order of fa, as the two arrays are compared index by index.
    const float fb[] = {b.GetOrigin().x,         b.GetOrigin().y,         b.GetOrigin().z,
                        b.GetSightDirection().x, b.GetSightDirection().y, b.GetSightDirection().z,
                        b.GetUpDirection().x,    b.GetUpDirection().y,    b.GetUpDirection().z,
                        b.GetFocusDistance(),    b.GetFieldAngle(),       b.GetZoom()};
    for (size_t i = 0; i < sizeof fa / sizeof fa[0]; ++i)
        EXPECT_TRUE(SameBits(fa[i], fb[i])) << "field " << i << ": " << fa[i] << " vs " << fb[i];
    EXPECT_EQ(a.GetProjectionType(), b.GetProjectionType());
}

TEST(ViewCamera, TargetFormSetsSightFocusAndTheGivenKeys) {
    KOVViewCamera camera;
    std::string error;
    ASSERT_TRUE(KOVParseViewCamera("eye=0,-10,0:target=0,0,0:up=0,0,1:projection=parallel:field=45:zoom=2",
                                   camera, error))
        << error;
    // Target minus eye is (0, 10, 0): its length gives the focus of 10 and its direction the sight
    // (0, 1, 0).
    EXPECT_FLOAT_EQ(camera.eye.y, -10.f);
    EXPECT_FLOAT_EQ(camera.sight.y, 1.f);
    EXPECT_FLOAT_EQ(camera.focus, 10.f);
    EXPECT_FLOAT_EQ(camera.up.z, 1.f);
    // Compared as an optional, so an unset projection fails here rather than passing for parallel.
    EXPECT_EQ(camera.perspective, std::optional<bool>(false));
    // The text gives the field in degrees and the camera holds radians: 45 * pi / 180 = 0.785398.
    EXPECT_NEAR(*camera.fieldAngle, 0.785398163, 1e-7);
    EXPECT_FLOAT_EQ(*camera.zoom, 2.f);

    // Keys in another order, unset ones left to the viewpoint.
    ASSERT_TRUE(KOVParseViewCamera("up=0,0,5:target=3,4,0:eye=0,0,0", camera, error)) << error;
    // The eye is at the origin, so the target (3, 4, 0) lies 5 away and the sight's x is 3 / 5 =
    // 0.6.
    EXPECT_FLOAT_EQ(camera.focus, 5.f);
    EXPECT_FLOAT_EQ(camera.sight.x, 0.6f);
    EXPECT_FLOAT_EQ(camera.up.z, 1.f); // normalised
    // These three test whether a value is present, not what it is. The first parse filled the same
    // camera object, so a parse has to clear the keys its text leaves out.
    EXPECT_FALSE(camera.perspective);
    EXPECT_FALSE(camera.fieldAngle);
    EXPECT_FALSE(camera.zoom);
}

struct Refusal {
    const char* text;
    const char* named; // the message names this
};

TEST(ViewCamera, RefusesNamingWhatIsWrong) {
    // The target form takes its focus from the distance between eye and target, so giving focus=
    // as well is refused, while the sight form cannot do without it. In the "line of sight" row
    // the sight is (0, 0, -1) and up is (0, 0, 3), which leaves the camera's roll undefined.
    const Refusal refusals[] = {
        {"eye=1,2:target=0,0,0:up=0,0,1", "'1,2'"},
        {"eye=1,2,x:target=0,0,0:up=0,0,1", "'1,2,x'"},
        {"eye=0,0,1:target=0,0,0", "up="},
        {"target=0,0,0:up=0,0,1", "eye="},
        {"eye=0,0,1:up=0,1,0", "target="},
        {"eye=0,0,1:target=0,0,0:sight=0,0,-1:focus=1:up=0,1,0", "either"},
        {"eye=0,0,1:sight=0,0,-1:up=0,1,0", "focus="},
        {"eye=0,0,1:target=0,0,0:focus=2:up=0,1,0", "focus="},
        {"eye=0,0,1:target=0,0,1:up=0,1,0", "the eye itself"},
        {"eye=0,0,1:target=0,0,0:up=0,0,3", "line of sight"},
        {"eye=0,0,1:target=0,0,0:up=0,0,0", "'0,0,0'"},
        {"eye=0,0,1:target=0,0,0:up=0,1,0:field=180", "'180'"},
        {"eye=0,0,1:target=0,0,0:up=0,1,0:zoom=-1", "'-1'"},
        {"eye=0,0,1:target=0,0,0:up=0,1,0:projection=fisheye", "'fisheye'"},
        {"eye=0,0,1:target=0,0,0:up=0,1,0:colour=red", "'colour'"},
        {"eye=0,0,1:eye=0,0,2:target=0,0,0:up=0,1,0", "'eye' is given twice"},
        {"eye=0,0,1:target=0,0,0:up=0,1,0:", "''"},
        {"eye=nan,0,1:target=0,0,0:up=0,1,0", "'nan,0,1'"},
    };
    for (const Refusal& r : refusals) {
        // A fresh message for each row, so text left by an earlier refusal cannot satisfy the
        // search below.
        KOVViewCamera camera;
        std::string error;
        EXPECT_FALSE(KOVParseViewCamera(r.text, camera, error)) << r.text;
        EXPECT_NE(error.find(r.named), std::string::npos) << r.text << " -> " << error;
    }
}

// Cameras as the viewer leaves them after orbits, pans and wheel turns: arbitrary floats.
TEST(ViewCamera, PrintedCameraParsesBackBitForBit) {
    std::mt19937 random(21);
    std::uniform_real_distribution<float> coordinate(-1e4f, 1e4f), unit(-1.f, 1.f), positive(1e-3f, 1e3f);
    for (int i = 0; i < 2000; ++i) {
        KOVRef<KOV3DViewpoint> original(new KOV3DViewpoint());
        original->SetOrigin({coordinate(random), coordinate(random), coordinate(random)});
        const KOVMathDirectionf sight(unit(random), unit(random), unit(random));
        original->SetSightDirection(sight);
        // The cross product stands square to the sight, so up does not fall along the line of
        // sight, which the parser refuses.
        original->SetUpDirection(KOVMathDirectionf(KOVMathVectorf(sight) ^
                                                   KOVMathVectorf(unit(random), unit(random), unit(random))));
        original->SetFocusDistance(positive(random));
        // Radians: the upper bound of 3.1 stays below pi, as a field of 180 degrees is refused.
        original->SetFieldAngle(std::uniform_real_distribution<float>(0.01f, 3.1f)(random));
        original->SetZoom(positive(random));
        original->SetProjectionType(i % 2 ? KOV3DViewpoint::Perspective : KOV3DViewpoint::Parallel);

        const std::string text = KOVFormatViewCamera(KOVViewCameraOf(*original));
        KOVViewCamera parsed;
        std::string error;
        ASSERT_TRUE(KOVParseViewCamera(text, parsed, error)) << text << ": " << error;
        // Starts from a default viewpoint, so a field lost in printing, parsing or applying keeps
        // its default and shows up as a difference.
        KOVRef<KOV3DViewpoint> copy(new KOV3DViewpoint());
        KOVApplyViewCamera(parsed, *copy);
        ExpectSameCamera(*original, *copy);
        // ExpectSameCamera does not know the text, so it is added here, and the loop stops at the
        // first bad camera instead of reporting up to 2000.
        if (HasFailure()) {
            ADD_FAILURE() << text;
            return;
        }
    }
}

// The orbit's starting point: eye plus focus times sight is (0, -10, 0) + 10 * (0, 1, 0), which
// puts the target at the origin.
KOVRef<KOV3DViewpoint> FrontCamera() {
    KOVRef<KOV3DViewpoint> camera(new KOV3DViewpoint());
    camera->SetOrigin({0.f, -10.f, 0.f});
    camera->SetSightDirection({0.f, 1.f, 0.f});
    camera->SetUpDirection({0.f, 0.f, 1.f});
    camera->SetFocusDistance(10.f);
    return camera;
}

struct OrbitCase {
    double azimuth, elevation;
    KOVMathPointf eye; // about the target (0, 0, 0), 10 away
    KOVMathVectorf up;
};

TEST(ViewCamera, OrbitTurnsAboutTheTargetByTheDefinedSenses) {
    // Worked for elevation -30: the eye goes to y = -10 cos 30 = -8.66 and z = -10 sin 30 = -5,
    // and up tilts with it to (0, -0.5, 0.866). In the last row azimuth 90 first brings the eye to
    // (10, 0, 0), then elevation 45 lifts it to (7.07, 0, 7.07).
    const OrbitCase cases[] = {
        {0., 0., {0.f, -10.f, 0.f}, {0.f, 0.f, 1.f}},
        {90., 0., {10.f, 0.f, 0.f}, {0.f, 0.f, 1.f}}, // round to the model's right
        {-90., 0., {-10.f, 0.f, 0.f}, {0.f, 0.f, 1.f}},
        {0., 90., {0.f, 0.f, 10.f}, {0.f, 1.f, 0.f}}, // from above, the back at the top
        {0., -30., {0.f, -8.660254f, -5.f}, {0.f, -0.5f, 0.8660254f}},
        {90., 45., {7.0710678f, 0.f, 7.0710678f}, {-0.70710678f, 0.f, 0.70710678f}},
    };
    for (const OrbitCase& c : cases) {
        // The orbit changes the viewpoint in place, so each case needs its own camera or the
        // angles would add up.
        KOVRef<KOV3DViewpoint> camera = FrontCamera();
        KOVOrbitViewpoint(*camera, {0.f, 0.f, 1.f}, c.azimuth, c.elevation);
        const KOVMathPointf eye = camera->GetOrigin();
        const KOVMathVectorf up = camera->GetUpDirection();
        // Has length 10 when the distance is kept, hence the unit sight is scaled by 10 before the
        // two are compared.
        const KOVMathVectorf toTarget = KOVMathPointf(0.f, 0.f, 0.f) - eye;
        const KOVMathVectorf sight = camera->GetSightDirection();
        SCOPED_TRACE(testing::Message() << "orbit " << c.azimuth << "," << c.elevation);
        EXPECT_NEAR(eye.x, c.eye.x, 1e-4);
        EXPECT_NEAR(eye.y, c.eye.y, 1e-4);
        EXPECT_NEAR(eye.z, c.eye.z, 1e-4);
        EXPECT_NEAR(up.x, c.up.x, 1e-5);
        EXPECT_NEAR(up.y, c.up.y, 1e-5);
        EXPECT_NEAR(up.z, c.up.z, 1e-5);
        // Still looking at the target.
        EXPECT_NEAR(sight.x * 10.f, toTarget.x, 1e-4);
        EXPECT_NEAR(sight.y * 10.f, toTarget.y, 1e-4);
        EXPECT_NEAR(sight.z * 10.f, toTarget.z, 1e-4);
        EXPECT_FLOAT_EQ(camera->GetFocusDistance(), 10.f);
    }
}

TEST(ViewCamera, OrbitTextIsTwoAnglesInRange) {
    double azimuth = 0., elevation = 0.;
    std::string error;
    ASSERT_TRUE(KOVParseOrbit("30,-12.5", azimuth, elevation, error)) << error;
    // Exact comparison is fine, since 30 and -12.5 have exact binary values.
    EXPECT_EQ(azimuth, 30.);
    EXPECT_EQ(elevation, -12.5);
    // Too few numbers, an empty one, a word, too many, then an azimuth and an elevation out of
    // range.
    for (const char* bad : {"30", "30,", "a,1", "1,2,3", "400,0", "0,-361"}) {
        EXPECT_FALSE(KOVParseOrbit(bad, azimuth, elevation, error)) << bad;
        // The message must quote the whole text, not just the faulty half. The closing quote also
        // keeps a message left from '30' from matching '30,'.
        EXPECT_NE(error.find(std::string("'") + bad + "'"), std::string::npos) << error;
    }
}

} // namespace
