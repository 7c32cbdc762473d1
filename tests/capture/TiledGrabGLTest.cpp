// Grabs that the capture draws tile by tile, compared with one direct render of the same view.
#include "CaptureFixture.h"
#include "CaptureInspector.h"
#include "KOVImageCompare.h"
#include "TempDir.h"

#include "KOV2DViewpoint.h"
#include "KOV3DViewpoint.h"
#include "KOVMMediaCaptureViewer.h"
#include "KOVSupport.h"
#include "KOVViewer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWindowW = 200, kWindowH = 160;
// At most this share of pixels may differ from the direct render (our aim is none).
constexpr double kMaxDifferingFraction = 0.0001;
constexpr int kChannelTolerance = 2;

struct TiledCase {
    const char* name;
    int windowW, windowH;
    KOVTestLayout layout;
    int projection;
    int width, height;
    const char* maxPBuffer; // KOV_MAX_PBUFFER_SIZE, or null
    int expectedColumns, expectedRows;
    bool screenSizes = false; // labels, lines and points grow with the magnification
};

class TiledEqualsDirect : public KOVCaptureTest, public ::testing::WithParamInterface<TiledCase> {};

TEST_P(TiledEqualsDirect, NoSeamAndAtMostATinyShareDiffers) {
    const TiledCase& c = GetParam();
    ScopedEnv limit("KOV_MAX_PBUFFER_SIZE", c.maxPBuffer);
    KOVTestViewer view(c.windowW, c.windowH, c.layout, c.projection);
    KOVMMediaCaptureViewer capture(view.Viewer());
    capture.SetScreenSizeScaleMode(c.screenSizes ? 1 : 0);
    KOVMMediaCaptureViewerInspector inspect(capture);
    KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(c.width, c.height));
    ASSERT_TRUE(grabbed);
    EXPECT_EQ(inspect.TileColumns(), c.expectedColumns);
    EXPECT_EQ(inspect.TileRows(), c.expectedRows);
    // The direct render at the capture's magnification; the window's support is as it was.
    EXPECT_EQ(view.Viewer()->GetSupport()->GetScreenSizeScale(), 1.f);
    const float magnification = static_cast<float>(c.height) / static_cast<float>(c.windowH);
    KOVRef<KOVPixelImage> direct =
        view.RenderDirect(c.width, c.height, KOVPixelFormatRGBA, c.screenSizes ? magnification : 1.f);
    EXPECT_TRUE(KOVImagesMatch(*grabbed, *direct, kMaxDifferingFraction, kChannelTolerance,
                               std::string("tiled-") + c.name));
}

// 575 x 460 from 200 x 160 is the window scaled by 2.875: tiles of 191 x 153, a last column two
// pixels wide and a last row one pixel high. 2875 x 2300 from 1000 x 800: tiles of 958 x 766, a
// last column one pixel wide and a last row two pixels high.
// clang-format off
const TiledCase kTiledCases[] = {
    // name                          window w  window h  layout                   projection                   width height max buffer cols rows screen sizes
    {"Perspective",                  kWindowW, kWindowH, KOVTestLayout::Single,   KOV3DViewpoint::Perspective, 575,  460,   nullptr,   4,   4},
    {"Parallel",                     kWindowW, kWindowH, KOVTestLayout::Single,   KOV3DViewpoint::Parallel,    575,  460,   nullptr,   4,   4},
    {"Drawing2D",                    kWindowW, kWindowH, KOVTestLayout::Single2D, KOV3DViewpoint::Perspective, 575,  460,   nullptr,   4,   4},
    {"BufferSmallerThanTheWindow",   kWindowW, kWindowH, KOVTestLayout::Single,   KOV3DViewpoint::Perspective, 400,  320,   "150x150", 4,   4},
    {"BufferSmallerThanTheWindow2D", kWindowW, kWindowH, KOVTestLayout::Single2D, KOV3DViewpoint::Perspective, 400,  320,   "150x150", 4,   4},
    {"FullSizeWindow",               1000,     800,      KOVTestLayout::Single,   KOV3DViewpoint::Perspective, 2875, 2300,  nullptr,   4,   4},
    // Labels 40 pixels high, 14-pixel lines, 26-pixel points: they cross the tiles' borders.
    {"PerspectiveScreenSizes",       kWindowW, kWindowH, KOVTestLayout::Single,   KOV3DViewpoint::Perspective, 575,  460,   nullptr,   4,   4,   true},
    {"Drawing2DScreenSizes",         kWindowW, kWindowH, KOVTestLayout::Single2D, KOV3DViewpoint::Perspective, 575,  460,   nullptr,   4,   4,   true},
    {"BufferSmallerScreenSizes",     kWindowW, kWindowH, KOVTestLayout::Single,   KOV3DViewpoint::Parallel,    400,  320,   "150x150", 4,   4,   true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Views, TiledEqualsDirect, ::testing::ValuesIn(kTiledCases),
                         [](const ::testing::TestParamInfo<TiledCase>& info) { return info.param.name; });

// Requests whose proportions differ from the area's, and uncorrected edges, stretch tiles by up
// to a pixel: such pictures must still be continuous.
struct StretchedCase {
    const char* name;
    int width, height;
    const char* shiftCorrect;
};

class TiledIsContinuous : public KOVCaptureTest, public ::testing::WithParamInterface<StretchedCase> {};

TEST_P(TiledIsContinuous, NoSeamAgainstTheDirectRender) {
    const StretchedCase& c = GetParam();
    ScopedEnv shift("KOVPrintShiftCorrect", c.shiftCorrect);
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVMMediaCaptureViewer capture(view.Viewer());
    KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(c.width, c.height));
    ASSERT_TRUE(grabbed);
    KOVRef<KOVPixelImage> direct = view.RenderDirect(c.width, c.height, KOVPixelFormatRGBA);
    EXPECT_TRUE(KOVImageHasNoSeamAgainst(*grabbed, *direct, 24, std::string("continuous-") + c.name));
}

const StretchedCase kStretchedCases[] = {
    {"OtherProportions", 601, 479, nullptr},
    {"EdgeCorrectionOff", 575, 460, "NO"},
};

INSTANTIATE_TEST_SUITE_P(Requests, TiledIsContinuous, ::testing::ValuesIn(kStretchedCases),
                         [](const ::testing::TestParamInfo<StretchedCase>& info) { return info.param.name; });

class TiledGrab : public KOVCaptureTest {};

TEST_F(TiledGrab, FormatsOfTheComposedPicture) {
    KOVTestViewer view(100, 80, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVRef<KOVPixelImage> rgba;
    for (int format : {1, 2, 0}) {
        SCOPED_TRACE(format);
        KOVMMediaCaptureViewer capture(view.Viewer());
        capture.SetImageFormat(format);
        KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(250, 200));
        ASSERT_TRUE(grabbed);
        if (format == 1) {
            rgba = std::move(grabbed);
            continue;
        }
        const int code = format == 2 ? KOVPixelFormatRGB : KOVPixelFormatGrey;
        ASSERT_EQ(grabbed->GetFormat(), code);
        KOVRef<KOVPixelImage> converted(rgba->CreateSubImage(0, 0, 250, 200));
        converted->ChangeFormat(code);
        EXPECT_TRUE(KOVImagesMatch(*grabbed, *converted, 0.0, 0, "tiled-format-" + std::to_string(format)));
    }
}

TEST_F(TiledGrab, DebugMarksTheCornersOfEveryTile) {
    // The marks take the tile's own bytes a pixel: four for RGBA, three for RGB, and one byte,
    // black, in grey. "NO_DEBUG" marks as "DEBUG" does (without edge correction, which two
    // tiles of 100 pixels do not need).
    const struct {
        const char* shift;
        int format;
        std::vector<int> black, red, green, blue; // bottom-left, bottom-right, top-left, top-right
    } cases[] = {
        {"DEBUG", 1, {0, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}},
        {"DEBUG", 2, {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
        {"DEBUG", 0, {0}, {0}, {0}, {0}},
        {"NO_DEBUG", 1, {0, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}},
    };
    KOVTestViewer view(100, 100, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shift << ", format " << c.format);
        ScopedEnv shift("KOVPrintShiftCorrect", c.shift);
        KOVMMediaCaptureViewer capture(view.Viewer());
        capture.SetImageFormat(c.format);
        KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(200, 200));
        ASSERT_TRUE(grabbed);
        const int b = grabbed->GetBytesPerPixel();
        ASSERT_EQ(size_t(b), c.black.size());
        const unsigned char* p = grabbed->GetPixelsToRead();
        auto pixel = [&](int x, int y) {
            return std::vector<int>(p + (y * 200 + x) * b, p + (y * 200 + x + 1) * b);
        };
        for (int tx : {0, 100})
            for (int ty : {0, 100}) {
                SCOPED_TRACE(testing::Message() << "tile at " << tx << "," << ty);
                EXPECT_EQ(pixel(tx, ty), c.black);
                EXPECT_EQ(pixel(tx + 99, ty), c.red);
                EXPECT_EQ(pixel(tx, ty + 99), c.green);
                EXPECT_EQ(pixel(tx + 99, ty + 99), c.blue);
            }
    }
}

// The uniform background of a capture is the colour asked, in one pass and in tiles alike;
// components beyond 0 to 1 (or not numbers) count as the nearest end.
TEST_F(TiledGrab, UniformBackgroundOfAnyColour) {
    const struct {
        float r, g, b;
        std::vector<int> rgba;
    } colours[] = {{0.2f, 0.4f, 0.6f, {51, 102, 153, 255}}, {1e30f, -5.f, NAN, {255, 0, 0, 255}}};
    KOVTestViewer view(100, 80, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    for (const auto& c : colours)
        for (int scale : {1, 3}) {
            SCOPED_TRACE(testing::Message() << (scale == 1 ? "single pass " : "tiled ") << c.r);
            KOVMMediaCaptureViewer capture(view.Viewer());
            capture.SetUniformBackgroundMode(1, c.r, c.g, c.b);
            KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(100 * scale, 80 * scale));
            ASSERT_TRUE(grabbed);
            const unsigned char* p = grabbed->GetPixelsToRead();
            const size_t last = grabbed->GetByteCount() - 4;
            for (size_t at : {size_t(0), last}) // two corners, both background
                EXPECT_EQ(std::vector<int>(p + at, p + at + 4), c.rgba);
        }
}

TEST_F(TiledGrab, LackOfMemoryGivesNothingAndRestoresEverything) {
    KOVTestViewer view(100, 80, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVRef<KOVPixelImage> before = view.DrawWindow();
    // Exactly the picture's need is not enough.
    const std::string need = std::to_string(4 * 250 * 200);
    ScopedEnv memory("KOV_FREE_MEMORY_BYTES", need.c_str());
    KOVMMediaCaptureViewer capture(view.Viewer());
    KOVMMediaCaptureViewerInspector inspect(capture);
    capture.SetMultiThreadMode(1);
    KOVRef<KOVPixelImage> grabbed(inspect.GrabbingViewer(250, 200));
    EXPECT_FALSE(grabbed);
    EXPECT_EQ(inspect.MultiThreadMode(), 0);
    EXPECT_TRUE(KOVImagesMatch(*view.DrawWindow(), *before, 0.0, 0, "memory-failure-window"));
}

// A tiled grab with the window's own support, composed, handed out or cut short by memory,
// leaves that support as the host had it: mirrored, with its own background and picture.
struct WindowRestoreCase {
    const char* name;
    const char* freeMemory; // KOV_FREE_MEMORY_BYTES, or null
    bool callback;
    bool expectPicture;
};

class TiledWindowSupport : public KOVCaptureTest, public ::testing::WithParamInterface<WindowRestoreCase> {};

void DropTile(int, int, KOVPixelImage* tile, float, float) {
    tile->Release();
}

TEST_P(TiledWindowSupport, MirroringAndBackgroundComeBack) {
    const WindowRestoreCase& c = GetParam();
    KOVTestViewer view(100, 80, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVSupport* window = view.Viewer()->GetSupport();
    window->ActivateMirroring(1);
    KOVRef<KOVPixelImage> before = view.DrawWindow();
    ScopedEnv memory("KOV_FREE_MEMORY_BYTES", c.freeMemory);
    KOVMMediaCaptureViewer capture(view.Viewer(), KOVMMediaCaptureWindow);
    KOVMMediaCaptureViewerInspector inspect(capture);
    capture.SetUniformBackgroundMode(1, 0.2f, 0.4f, 0.6f);
    capture.SetCallbackPixel(c.callback ? DropTile : nullptr);
    KOVRef<KOVPixelImage> grabbed(inspect.GrabbingViewer(250, 200));
    EXPECT_EQ(static_cast<bool>(grabbed), c.expectPicture);
    if (grabbed) {
        // The picture itself is drawn unmirrored on the uniform background.
        KOVTestViewer plain(100, 80, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
        KOVMMediaCaptureViewer reference(plain.Viewer(), KOVMMediaCaptureWindow);
        reference.SetUniformBackgroundMode(1, 0.2f, 0.4f, 0.6f);
        KOVRef<KOVPixelImage> unmirrored(KOVMMediaCaptureViewerInspector(reference).GrabbingViewer(250, 200));
        ASSERT_TRUE(unmirrored);
        EXPECT_TRUE(KOVImagesMatch(*grabbed, *unmirrored, 0.0, 0, std::string("window-support-") + c.name));
    }
    EXPECT_EQ(window->IsMirroringActive(), 1);
    EXPECT_EQ(window->GetBackgroundOverload(), nullptr);
    EXPECT_TRUE(KOVImagesMatch(*view.DrawWindow(), *before, 0.0, 0, std::string("window-after-") + c.name));
}

const WindowRestoreCase kWindowRestores[] = {
    {"Composed", nullptr, false, true},
    {"HandedOut", nullptr, true, false},
    {"MemoryCut", "1000", false, false},
};

INSTANTIATE_TEST_SUITE_P(Grabs, TiledWindowSupport, ::testing::ValuesIn(kWindowRestores),
                         [](const ::testing::TestParamInfo<WindowRestoreCase>& info) {
                             return info.param.name;
                         });

} // namespace
