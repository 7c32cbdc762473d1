// The largest offscreen buffer the tiling should use, and that it does not limit supports.
#include "KOVGLDevice.h"
#include "KOVGLTestPictures.h"
#include "KOVGLTestScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct SizeCase {
    const char* name;
    const char* value; // KOV_MAX_PBUFFER_SIZE, null: unset
    int width, height; // expected; 0: the device's own limit
};

class PBufferSize : public ::testing::TestWithParam<SizeCase> {
protected:
    // Runs also when the test body returns early, so one case's value cannot reach the next.
    void TearDown() override { unsetenv("KOV_MAX_PBUFFER_SIZE"); }
};

TEST_P(PBufferSize, ComesFromTheEnvironmentOrTheDevice) {
    // Any value inherited from the shell has to go first, or the baseline would not be the
    // device's own limit.
    unsetenv("KOV_MAX_PBUFFER_SIZE");
    int deviceW = -1, deviceH = -1;
    GetMaxPBufferSize(deviceW, deviceH);
    KOVRef<KOVViewer> viewer(KOVViewer::Create(8, 8));
    if (!viewer)
        KOV_NO_GL_DEVICE("");
    EXPECT_GT(deviceW, 0);
    EXPECT_GT(deviceH, 0);

    const SizeCase& c = GetParam();
    if (c.value)
        setenv("KOV_MAX_PBUFFER_SIZE", c.value, 1);
    int w = -1, h = -1;
    // The second call in the same process must see the new value, so the result of the first may
    // not simply be remembered.
    GetMaxPBufferSize(w, h);
    // An expected 0 stands for the baseline measured above.
    EXPECT_EQ(w, c.width ? c.width : deviceW);
    EXPECT_EQ(h, c.height ? c.height : deviceH);
}

// One bad dimension discards the whole value: "0x100" must give the device's height as well, not
// 100.
INSTANTIATE_TEST_SUITE_P(
    Values, PBufferSize,
    ::testing::Values(SizeCase{"unset", nullptr, 0, 0}, SizeCase{"given", "2048x1024", 2048, 1024},
                      SizeCase{"upper_case_x", "300X200", 300, 200}, SizeCase{"malformed", "big", 0, 0},
                      SizeCase{"one_number", "2048", 0, 0}, SizeCase{"trailing_text", "20x20px", 0, 0},
                      SizeCase{"zero", "0x100", 0, 0}, SizeCase{"negative", "-5x10", 0, 0}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// There is no fixture here to clean up, so each way out unsets the variable itself.
TEST(PBufferSizeLimit, DoesNotLimitOffscreenSupports) {
    setenv("KOV_MAX_PBUFFER_SIZE", "64x64", 1);
    KOVRef<KOVViewer> viewer(KOVViewer::Create(100, 80));
    if (!viewer) {
        unsetenv("KOV_MAX_PBUFFER_SIZE");
        KOV_NO_GL_DEVICE("");
    }
    KOVRef<KOVScene> scene(KOVGLTestScene::MakeModel());
    KOVRef<KOVViewpoint> camera(KOVGLTestScene::MakeCamera(*scene, 1));
    viewer->AddViewpoint(camera.get(), 0, 0, 0, 0);
    // 300 x 200 exceeds both the 64 x 64 setting and the 100 x 80 window.
    KOVRef<KOVPixelImage> picture = KOVGLDrawPicture(*viewer->GetSupport(), 300, 200);
    // Unset before the assertion, which leaves the test when it fails.
    unsetenv("KOV_MAX_PBUFFER_SIZE");
    ASSERT_TRUE(picture);
    // Drawn: the model covers pixels of the lit torus colour family, not only background.
    EXPECT_GT(KOVGLCountColor(*picture, 150, 110, 60, 60), 1000);
}

} // namespace
