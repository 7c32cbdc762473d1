// kovcapture's --camera and --orbit as a user runs them: the camera --json reports, given back
// with --camera, draws the very same picture (0 pixels differ), in every projection, layout and
// tiling; an orbit turns the view as a preset of that side shows it.
#include "KOVCaptureProcess.h"
#include "KOVImageCompare.h"
#include "KOVPixelImage.h"
#include "TempDir.h"
#include "TestImageFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

KOVProcessResult Capture(const TempDir& dir, const std::vector<std::string>& args) {
    KOVProcessResult run = KOVRunCapture(args, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run;
}

struct CameraCase {
    const char* name;
    std::vector<std::string> args; // the view described another way than --camera
};

void PrintTo(const CameraCase& c, std::ostream* os) {
    *os << c.name;
}

class KovcaptureCamera : public ::testing::TestWithParam<CameraCase> {};

TEST_P(KovcaptureCamera, ReportedCameraGivenBackDrawsTheSamePicture) {
    const CameraCase& c = GetParam();
    TempDir dir;
    const KOVProcessResult first = Capture(dir, With(c.args, {"--json", "-o", "first.png"}));
    const std::string camera = KOVJsonValue(first.out, "camera");
    ASSERT_FALSE(camera.empty()) << first.out;
    // The view options that --camera replaces are left out; the rest stays.
    std::vector<std::string> again;
    for (size_t i = 0; i < c.args.size(); ++i) {
        if (c.args[i] == "--orbit" || c.args[i] == "--zoom" || c.args[i] == "--projection") {
            ++i;
            continue;
        }
        again.push_back(c.args[i]);
    }
    const KOVProcessResult second =
        Capture(dir, With(again, {"--camera", camera, "--json", "-o", "second.png"}));
    EXPECT_EQ(KOVJsonValue(second.out, "camera"), camera);
    KOVRef<KOVPixelImage> a = ReadTestImage(dir.file("first.png")), b = ReadTestImage(dir.file("second.png"));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(KOVImagesMatch(*b, *a, 0.0, 0, std::string("kovcapture-camera-") + c.name));
}

const CameraCase kCameraCases[] = {
    {"Preset", {"--size", "240x180", "--view", "front"}},
    {"Orbited", {"--size", "240x180", "--view", "front", "--orbit", "37.5,-21"}},
    {"ParallelZoomed",
     {"--size", "240x180", "--projection", "parallel", "--zoom", "1.7", "--orbit", "-80,10"}},
    {"Tiled", {"--window", "160x120", "--size", "700x525", "--view", "top", "--orbit", "15,30"}},
    {"TopLeftOfALayout", {"--size", "320x240", "--layout", "2x2", "--view", "back", "--orbit", "20,20"}},
};
INSTANTIATE_TEST_SUITE_P(Views, KovcaptureCamera, ::testing::ValuesIn(kCameraCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct OrbitCase {
    const char* name;
    const char* view;  // the preset of this side ...
    const char* orbit; // ... equals front turned so
};

class KovcaptureOrbit : public ::testing::TestWithParam<OrbitCase> {};

// The orbited camera is not framed anew, so the preset, framed for its own side, may be a
// little larger or smaller: the test compares the directions through the reported cameras.
TEST_P(KovcaptureOrbit, TurnsTheFrontToTheSideItNames) {
    const OrbitCase& c = GetParam();
    TempDir dir;
    const KOVProcessResult preset =
        Capture(dir, {"--size", "64x48", "--view", c.view, "--json", "-o", "preset.png"});
    const KOVProcessResult orbited = Capture(
        dir, {"--size", "64x48", "--view", "front", "--orbit", c.orbit, "--json", "-o", "orbited.png"});
    auto part = [](const std::string& camera, const std::string& key) {
        const size_t at = camera.find(key + "=");
        return at == std::string::npos ? std::string() : camera.substr(at, camera.find(':', at) - at);
    };
    auto numbers = [](const std::string& text) {
        std::vector<double> values;
        for (size_t at = text.find('=') + 1; at < text.size(); at = text.find(',', at) + 1) {
            values.push_back(std::stod(text.substr(at)));
            if (text.find(',', at) == std::string::npos)
                break;
        }
        return values;
    };
    const std::string a = KOVJsonValue(preset.out, "camera"), b = KOVJsonValue(orbited.out, "camera");
    for (const char* key : {"sight", "up"}) {
        const std::vector<double> expected = numbers(part(a, key)), actual = numbers(part(b, key));
        ASSERT_EQ(expected.size(), 3u) << a;
        ASSERT_EQ(actual.size(), 3u) << b;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-5) << key << " of " << b << " against " << a;
    }
}

const OrbitCase kOrbitCases[] = {
    {"RightSide", "right", "90,0"}, {"LeftSide", "left", "-90,0"},    {"Back", "back", "180,0"},
    {"FromAbove", "top", "0,90"},   {"FromBelow", "bottom", "0,-90"},
};
INSTANTIATE_TEST_SUITE_P(Sides, KovcaptureOrbit, ::testing::ValuesIn(kOrbitCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
