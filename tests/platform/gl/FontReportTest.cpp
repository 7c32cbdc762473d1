// A label font that cannot be had is the backend's failure reason once labels were to be
// drawn; the device itself stays usable.
#include "EmptyFontconfig.h"
#include "KOVGLTestPictures.h"
#include "KOVGLTestScene.h"
#include "KOVVisBackend.h"
#include "ScopedEnv.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The test model (it has a label) drawn once through a fresh viewer; false without a device.
bool DrawLabelledModel() {
    KOVRef<KOVViewer> viewer(KOVViewer::Create(160, 120));
    if (!viewer)
        return false;
    KOVRef<KOVScene> model(KOVGLTestScene::MakeModel());
    KOVRef<KOVViewpoint> camera(KOVGLTestScene::MakeCamera(*model, 1));
    viewer->AddViewpoint(camera.get(), 0, 0, 0, 0);
    return static_cast<bool>(KOVGLDrawPicture(*viewer->GetSupport(), 160, 120));
}

// The font is looked up once a process, so each case runs in its own (CTest runs every case
// alone).
TEST(FontReport, NoFontIsTheFailureReasonAfterADrawWithLabels) {
    TempDir dir;
    const std::string emptyConfig = KOVWriteEmptyFontconfig(dir);
    ScopedEnv font("KOV_FONT", "/nowhere/font.ttf");
    ScopedEnv config("FONTCONFIG_FILE", emptyConfig.c_str());
    KOVRef<KOVViewer> viewer(KOVViewer::Create(16, 16));
    if (!viewer)
        GTEST_SKIP() << "no OpenGL device: " << KOVGetVisBackendFailure();
    // Nothing was to be drawn in a font yet.
    EXPECT_STREQ(KOVGetVisBackendFailure(), "");
    ASSERT_TRUE(DrawLabelledModel());
    const std::string reason = KOVGetVisBackendFailure();
    EXPECT_NE(reason.find("no font for the labels"), std::string::npos) << reason;
    EXPECT_NE(reason.find("/nowhere/font.ttf"), std::string::npos) << reason;
    // The device is not what failed: it still makes viewers.
    EXPECT_TRUE(static_cast<bool>(KOVRef<KOVViewer>(KOVViewer::Create(16, 16))));
}

TEST(FontReport, FontconfigsFontLeavesNoReason) {
    ScopedEnv font("KOV_FONT", nullptr);
    ScopedEnv config("FONTCONFIG_FILE", nullptr);
    if (!DrawLabelledModel())
        GTEST_SKIP() << "no OpenGL device: " << KOVGetVisBackendFailure();
    EXPECT_STREQ(KOVGetVisBackendFailure(), "");
}

} // namespace
