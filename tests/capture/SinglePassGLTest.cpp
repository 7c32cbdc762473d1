// Grabs that the capture draws in one pass: a request no larger than the capture area in at
// least one direction.
#include "CaptureFixture.h"
#include "CaptureInspector.h"
#include "KOVImageCompare.h"
#include "TempDir.h"

#include "KOV3DViewpoint.h"
#include "KOVMMediaCaptureViewer.h"
#include "KOVSupport.h"
#include "KOVViewer.h"
#include "KOVVisInfiniteEnvPrintOverload.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kWindowW = 160, kWindowH = 120;

class SinglePass : public KOVCaptureTest {};

TEST_F(SinglePass, RequestOfTheAreasSizeIsTheDirectPicture) {
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVMMediaCaptureViewer capture(view.Viewer());
    KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(kWindowW, kWindowH));
    ASSERT_TRUE(grabbed);
    EXPECT_EQ(grabbed->GetFormat(), KOVPixelFormatRGBA);
    EXPECT_TRUE(KOVImagesMatch(*grabbed, *view.RenderDirect(kWindowW, kWindowH, KOVPixelFormatRGBA), 0.0, 0,
                               "single-pass-area-size"));
}

TEST_F(SinglePass, RequestLargerInOneDirectionOnlyIsResampledUp) {
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVMMediaCaptureViewer capture(view.Viewer());
    KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(2 * kWindowW, kWindowH));
    ASSERT_TRUE(grabbed);
    KOVRef<KOVPixelImage> direct = view.RenderDirect(kWindowW, kWindowH, KOVPixelFormatRGBA);
    KOVRef<KOVPixelImage> stretched(direct->CreateZoomedImage(2 * kWindowW, kWindowH, 1));
    EXPECT_TRUE(KOVImagesMatch(*grabbed, *stretched, 0.0, 0, "single-pass-one-direction"));
}

// A transparent background lends its colour to nothing: stretched, each silhouette pixel that
// is partly covered keeps a colour between those of the drawn pixels it comes from, neither
// darkened nor paled by the background beside them.
TEST_F(SinglePass, StretchedTransparentPictureKeepsItsEdgeColours) {
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    auto grab = [&](int width, int height, float r, float g, float b) {
        KOVMMediaCaptureViewer capture(view.Viewer());
        capture.SetUniformBackgroundMode(1, r, g, b);
        capture.SetUniformBackgroundAlpha(0.f);
        return KOVRef<KOVPixelImage>(capture.GrabTiledViewer(width, height));
    };
    for (float background : {0.f, 1.f}) { // black and white, both transparent
        SCOPED_TRACE(background);
        KOVRef<KOVPixelImage> drawn = grab(kWindowW, kWindowH, background, background, background);
        KOVRef<KOVPixelImage> stretched = grab(kWindowW, 2 * kWindowH, background, background, background);
        ASSERT_TRUE(drawn && stretched);
        const unsigned char* in = drawn->GetPixelsToRead();
        const unsigned char* out = stretched->GetPixelsToRead();
        int edges = 0, off = 0;
        for (int y = 0; y < 2 * kWindowH; ++y) {
            // Line y samples the drawn lines around (y + 0.5) / 2 - 0.5, which are y / 2 and
            // one of its neighbours.
            const int near = y / 2, other = std::clamp(y % 2 ? near + 1 : near - 1, 0, kWindowH - 1);
            for (int x = 0; x < kWindowW; ++x) {
                const unsigned char* p = out + (size_t(y) * kWindowW + x) * 4;
                if (p[3] == 0 || p[3] == 255)
                    continue;
                ++edges;
                for (int c = 0; c < 3; ++c) {
                    int lo = 255, hi = 0;
                    for (int line : {near, other}) {
                        const unsigned char* q = in + (size_t(line) * kWindowW + x) * 4;
                        if (q[3] != 0) {
                            lo = std::min<int>(lo, q[c]);
                            hi = std::max<int>(hi, q[c]);
                        }
                    }
                    if (p[c] + 1 < lo || p[c] > hi + 1)
                        ++off;
                }
            }
        }
        EXPECT_GT(edges, 50) << "the picture has silhouettes";
        EXPECT_EQ(off, 0) << "of " << edges << " partly covered pixels";
    }
}

// Both capture modes leave the window's support as the host had it: its background, its
// mirroring and its picture.
class SinglePassModes : public KOVCaptureTest, public ::testing::WithParamInterface<int> {};

TEST_P(SinglePassModes, WindowSupportIsRestored) {
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::Single, KOV3DViewpoint::Parallel);
    KOVSupport* window = view.Viewer()->GetSupport();
    window->ActivateMirroring(1);
    KOVRef<KOVPixelImage> before = view.DrawWindow();

    KOVMMediaCaptureViewer capture(view.Viewer(), static_cast<KOVMMediaCaptureMode>(GetParam()));
    KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(kWindowW, kWindowH));
    ASSERT_TRUE(grabbed);
    // The capture itself is never mirrored and has the uniform white background.
    EXPECT_TRUE(KOVImagesMatch(*grabbed, *view.RenderDirect(kWindowW, kWindowH, KOVPixelFormatRGBA), 0.0, 0,
                               "single-pass-mode"));

    EXPECT_EQ(window->IsMirroringActive(), 1);
    EXPECT_EQ(window->GetBackgroundOverload(), nullptr);
    EXPECT_TRUE(KOVImagesMatch(*view.DrawWindow(), *before, 0.0, 0, "single-pass-window-after"));
}

INSTANTIATE_TEST_SUITE_P(Modes, SinglePassModes, ::testing::Values(0, 1, 5));

TEST_F(SinglePass, AreaFromACornerToTheEnd) {
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVMMediaCaptureViewer capture(view.Viewer());
    KOVMMediaCaptureViewerInspector inspect(capture);
    inspect.SetCaptureViewport(40, 30, 0, 0); // xmax and ymax zero: up to the far corner
    KOVRef<KOVPixelImage> grabbed(inspect.GrabbingViewer(kWindowW - 40, kWindowH - 30));
    ASSERT_TRUE(grabbed);
    KOVRef<KOVPixelImage> direct = view.RenderDirect(kWindowW, kWindowH, KOVPixelFormatRGBA);
    EXPECT_TRUE(KOVImagesMatch(*grabbed, *CropFromTop(*direct, 40, 30, kWindowW, kWindowH), 0.0, 0,
                               "single-pass-corner"));
}

std::vector<int> g_callbackGrid;
int g_callbackCalls = 0;

void CountingCallback(int columns, int rows, KOVPixelImage* tile, float, float) {
    ++g_callbackCalls;
    g_callbackGrid = {columns, rows, tile->GetWidth(), tile->GetHeight()};
    tile->Release();
}

TEST_F(SinglePass, DebugDeliveriesOnlyWithTheDebugVariable) {
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    TempDir dir;
    ScopedEnv tileDir("TILING_TEMP_DIRECTORY", dir.prefix().c_str());
    ScopedEnv files("CAPTURE_VIEWER_WITH_FILES", "10");
    const std::string tileFile = dir.file("image_0_1_1.bmp");
    struct stat info {};
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "PRINT_TILING_DEBUG set" : "PRINT_TILING_DEBUG unset");
        ScopedEnv debugEnv("PRINT_TILING_DEBUG", debug ? "" : nullptr);
        g_callbackCalls = 0;
        KOVMMediaCaptureViewer capture(view.Viewer());
        capture.SetCallbackPixel(CountingCallback);
        capture.SetImageList(1);
        KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(kWindowW, kWindowH));
        ASSERT_TRUE(grabbed);
        // The single pass lists its picture in memory either way.
        int columns = 0, rows = 0;
        KOVPixelImage** list = capture.GetImageList(&columns, &rows, nullptr, nullptr);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(columns * rows, 1);
        for (int i = 0; i < columns * rows; ++i)
            if (list[i])
                list[i]->Release();
        std::free(list);
        EXPECT_EQ(g_callbackCalls, debug ? 1 : 0);
        EXPECT_EQ(::stat(tileFile.c_str(), &info) == 0, debug);
        if (debug) {
            EXPECT_EQ(g_callbackGrid, (std::vector<int>{1, 1, kWindowW, kWindowH}));
        }
        // The debug tile file holds three bytes a pixel; the picture keeps the format asked.
        EXPECT_TRUE(KOVImagesMatch(*grabbed, *view.RenderDirect(kWindowW, kWindowH, KOVPixelFormatRGBA), 0.0,
                                   0, "single-pass-debug"));
        ::unlink(tileFile.c_str());
    }
}

TEST_F(SinglePass, WithoutTilingGivesTheSinglePassResult) {
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    ScopedEnv noTiling("CAPTURE_WITHOUT_TILING", "1");
    KOVMMediaCaptureViewer capture(view.Viewer());
    KOVMMediaCaptureViewerInspector inspect(capture);
    KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(2 * kWindowW, 2 * kWindowH));
    ASSERT_TRUE(grabbed);
    EXPECT_EQ(inspect.ImageWidth(), 2 * kWindowW);
    EXPECT_EQ(inspect.ImageHeight(), 2 * kWindowH);
    EXPECT_EQ(inspect.FirstViewportCall(), 0);
    // One pass at the window's size, resampled up.
    KOVRef<KOVPixelImage> direct = view.RenderDirect(kWindowW, kWindowH, KOVPixelFormatRGBA);
    KOVRef<KOVPixelImage> up(direct->CreateZoomedImage(2 * kWindowW, 2 * kWindowH, 1));
    up->ChangeFormat(KOVPixelFormatRGB); // without tiling the capture draws three bytes a pixel
    EXPECT_TRUE(KOVImagesMatch(*grabbed, *up, 0.0, 0, "without-tiling"));
    EXPECT_EQ(inspect.TileColumns(), 1);
}

} // namespace
