// Single-pass grabs on the backend that needs no device: the format a grab gives and the
// capture area it accepts. The pictures are compared in SinglePassGLTest.cpp.
#include "CaptureFixture.h"
#include "CaptureInspector.h"

#include "KOV3DViewpoint.h"
#include "KOVMMediaCaptureViewer.h"

namespace {

// A grab of at most this size fits the window, and each request below stays within it.
constexpr int kWindowW = 160, kWindowH = 120;

class SinglePass : public KOVNullBackendTest {};

// imageFormat is the number given to SetImageFormat, code the pixel format the grabbed picture
// must report.
struct FormatCase {
    int imageFormat;
    int code;
};

class SinglePassFormats : public KOVNullBackendTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(SinglePassFormats, ResultHasTheFormatAsked) {
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVMMediaCaptureViewer capture(view.Viewer());
    capture.SetImageFormat(GetParam().imageFormat);
    // Half the window each way, 80 x 60, so the size checks below can't pass on a picture of the
    // window's own size.
    KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(kWindowW / 2, kWindowH / 2));
    ASSERT_TRUE(grabbed);
    EXPECT_EQ(grabbed->GetFormat(), GetParam().code);
    EXPECT_EQ(grabbed->GetWidth(), kWindowW / 2);
    EXPECT_EQ(grabbed->GetHeight(), kWindowH / 2);
}

// Numbers 1 and 7 must both give RGBA.
INSTANTIATE_TEST_SUITE_P(Formats, SinglePassFormats,
                         ::testing::Values(FormatCase{0, KOVPixelFormatGrey},
                                           FormatCase{1, KOVPixelFormatRGBA},
                                           FormatCase{2, KOVPixelFormatRGB},
                                           FormatCase{7, KOVPixelFormatRGBA}));

TEST_F(SinglePass, CaptureAreaMustLieInTheDrawingArea) {
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVMMediaCaptureViewer capture(view.Viewer());
    KOVMMediaCaptureViewerInspector inspect(capture);
    // The arguments are two corners, not a corner and a size. An area ending at 160 x 120 is the
    // whole window and must be accepted.
    capture.SetCaptureViewerViewport(0, 0, kWindowW, kWindowH);
    KOVRef<KOVPixelImage> inside(inspect.GrabbingViewer(kWindowW, kWindowH));
    EXPECT_TRUE(inside);
    // One column too wide, 161 against 160. The size asked for stays the same, so only the area
    // can turn the grab into null.
    capture.SetCaptureViewerViewport(0, 0, kWindowW + 1, kWindowH);
    KOVRef<KOVPixelImage> outside(inspect.GrabbingViewer(kWindowW, kWindowH));
    EXPECT_FALSE(outside);
}

} // namespace
