// The viewer reaches its rendering backend only through the platform's seam: the backend a host
// sets is the one asked for window supports and for the offscreen limit, and without one the
// platform loads the OpenGL backend from its own library.
#include "KOVGLBackend.h"
#include "KOVGLDevice.h"
#include "KOVRef.h"
#include "KOVSupport.h"
#include "KOVViewer.h"
#include "KOVVisBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Hands the requests on to the OpenGL backend (or refuses them) and counts them.
class RecordingBackend : public KOVVisBackend {
public:
    // Set once for the backend's life: when true, each window request gets null and the failure
    // reason has a text.
    explicit RecordingBackend(bool refuse) : _refuse(refuse) {}

    // Records the request before deciding, so a refused one is counted too.
    KOVSupport* CreateWindowSupport(int width, int height) override {
        ++windowRequests;
        lastWidth = width;
        lastHeight = height;
        return _refuse ? nullptr : KOVGLBackend::Get().CreateWindowSupport(width, height);
    }
    // Gives a fixed 640 x 480 without asking the OpenGL backend, so a test can recognise whose
    // answer it got.
    void GetMaxPBufferSize(int& width, int& height) override {
        ++limitRequests;
        width = 640;
        height = 480;
    }
    const char* GetFailureReason() const override { return _refuse ? "refused by the test" : ""; }

    int windowRequests = 0, limitRequests = 0, lastWidth = 0, lastHeight = 0;

private:
    bool _refuse;
};

class BackendSeam : public ::testing::Test {
protected:
    // A value inherited from the environment would override the backend's limit and hide its
    // answer.
    void SetUp() override { unsetenv("KOV_MAX_PBUFFER_SIZE"); }
    void TearDown() override {
        // The backends set here are locals of the test bodies and are already destroyed at this
        // point, so the platform must not keep pointing at one.
        KOVSetVisBackend(nullptr);
        unsetenv("KOV_MAX_PBUFFER_SIZE");
    }
};

TEST_F(BackendSeam, TheDefaultBackendIsTheOpenGLOne) {
    KOVVisBackend* backend = KOVGetVisBackend();
    ASSERT_NE(backend, nullptr) << KOVGetVisBackendFailure();
    // Addresses are compared because another copy of the library would bring a backend object of
    // its own.
    EXPECT_EQ(backend, &KOVGLBackend::Get()) << "the platform loaded a second copy of the GL library";
}

TEST_F(BackendSeam, TheViewerAsksTheBackendSetForItsSupport) {
    RecordingBackend backend(false);
    KOVSetVisBackend(&backend);
    // Declared after the backend, so the viewer is released first, while the backend it came from
    // still exists.
    KOVRef<KOVViewer> viewer(KOVViewer::Create(32, 24));
    // These hold with or without a GL device, so they come before the check for a null viewer.
    EXPECT_EQ(backend.windowRequests, 1);
    EXPECT_EQ(backend.lastWidth, 32);
    EXPECT_EQ(backend.lastHeight, 24);
    if (!viewer)
        KOV_NO_GL_DEVICE(std::string(": ") + KOVGLBackend::Get().GetFailureReason());
    EXPECT_EQ(viewer->GetSupport()->GetDrawingWidth(), 32.f);
}

TEST_F(BackendSeam, ARefusingBackendGivesNoViewerAndSaysWhy) {
    RecordingBackend backend(true);
    KOVSetVisBackend(&backend);
    EXPECT_EQ(KOVViewer::Create(32, 24), nullptr);
    // Wrapped in a string so that the characters are compared, not the pointers.
    EXPECT_EQ(std::string(KOVGetVisBackendFailure()), "refused by the test");
}

TEST_F(BackendSeam, TheOffscreenLimitIsTheBackendsUnlessTheTestAidSetsIt) {
    RecordingBackend backend(false);
    KOVSetVisBackend(&backend);
    int w = 0, h = 0;
    GetMaxPBufferSize(w, h);
    EXPECT_EQ(backend.limitRequests, 1);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);

    // Set between two calls, so the variable must be read on the second call too and its absence
    // not remembered from the first.
    setenv("KOV_MAX_PBUFFER_SIZE", "300x200", 1);
    GetMaxPBufferSize(w, h);
    EXPECT_EQ(backend.limitRequests, 1) << "the test aid holds whatever backend renders";
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
}

TEST_F(BackendSeam, SettingNoBackendGoesBackToTheDefault) {
    RecordingBackend backend(true);
    KOVSetVisBackend(&backend);
    // Without this check the last one would also pass if setting a backend did nothing.
    EXPECT_EQ(KOVGetVisBackend(), &backend);
    KOVSetVisBackend(nullptr);
    EXPECT_EQ(KOVGetVisBackend(), &KOVGLBackend::Get());
}

} // namespace
