// Draw-ahead mode starts a tile before the last one is read back and handed on: every grab
// gives the same pictures, hands out the same tiles at the same places and reports the same
// progress as one tile after the other.
#include "CaptureFixture.h"
#include "KOVImageCompare.h"

#include "KOV2DViewpoint.h"
#include "KOV3DViewpoint.h"
#include "KOVMMediaCaptureViewer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct DrawAheadCase {
    const char* name;
    KOVTestLayout layout;
    int width, height;
    const char* maxPBuffer; // KOV_MAX_PBUFFER_SIZE, or null
    int multithread;
    int imageFormat;
    bool callback; // tiles handed out instead of composed
};

struct Handed {
    float x, y;
    KOVRef<KOVPixelImage> tile;
};
std::vector<Handed> g_handed;

void Collect(int, int, KOVPixelImage* tile, float x, float y) {
    g_handed.push_back({x, y, KOVRef<KOVPixelImage>(tile)});
}

struct Outcome {
    KOVRef<KOVPixelImage> picture;
    std::vector<Handed> handed;
    std::vector<int> progress;
};

Outcome Grab(const KOVTestViewer& view, const DrawAheadCase& c, int drawAhead) {
    g_handed.clear();
    ProgressRecorder recorder;
    KOVMMediaCaptureViewer capture(view.Viewer(), KOVMMediaCaptureOffscreen, ProgressRecorder::Record);
    capture.SetProgessIndicator(1);
    capture.SetMultiThreadMode(c.multithread);
    capture.SetImageFormat(c.imageFormat);
    capture.SetCallbackPixel(c.callback ? Collect : nullptr);
    capture.SetDrawAheadMode(drawAhead);
    Outcome outcome;
    outcome.picture.Reset(capture.GrabTiledViewer(c.width, c.height));
    outcome.handed = std::move(g_handed);
    outcome.progress = recorder.values();
    return outcome;
}

class DrawAhead : public KOVCaptureTest, public ::testing::WithParamInterface<DrawAheadCase> {};

TEST_P(DrawAhead, GivesWhatOneTileAfterTheOtherGives) {
    const DrawAheadCase& c = GetParam();
    ScopedEnv limit("KOV_MAX_PBUFFER_SIZE", c.maxPBuffer);
    KOVTestViewer view(200, 160, c.layout, KOV3DViewpoint::Perspective);
    const Outcome serial = Grab(view, c, 0);
    const Outcome ahead = Grab(view, c, 1);
    EXPECT_EQ(ahead.progress, serial.progress);
    ASSERT_EQ(static_cast<bool>(ahead.picture), static_cast<bool>(serial.picture));
    if (serial.picture) {
        EXPECT_TRUE(KOVImagesMatch(*ahead.picture, *serial.picture, 0.0, 0, std::string("ahead-") + c.name));
    }
    ASSERT_EQ(ahead.handed.size(), serial.handed.size());
    for (size_t i = 0; i < serial.handed.size(); ++i) {
        SCOPED_TRACE("tile " + std::to_string(i));
        EXPECT_EQ(ahead.handed[i].x, serial.handed[i].x);
        EXPECT_EQ(ahead.handed[i].y, serial.handed[i].y);
        EXPECT_TRUE(KOVImagesMatch(*ahead.handed[i].tile, *serial.handed[i].tile, 0.0, 0,
                                   std::string("ahead-tile-") + c.name));
    }
    // The viewer's cameras are back where they were: the window draws as before the grabs.
    EXPECT_TRUE(KOVImagesMatch(*view.DrawWindow(),
                               *KOVTestViewer(200, 160, c.layout, KOV3DViewpoint::Perspective).DrawWindow(),
                               0.0, 0, std::string("ahead-window-") + c.name));
}

const DrawAheadCase kCases[] = {
    {"Composed", KOVTestLayout::Single, 530, 410, nullptr, 0, 1, false},
    {"ComposedRGB", KOVTestLayout::Single, 600, 480, nullptr, 0, 2, false},
    {"Multithread", KOVTestLayout::Single, 600, 480, nullptr, 1, 1, false},
    // Tiles smaller than the window, in more than one size.
    {"SmallBuffer", KOVTestLayout::Single, 450, 350, "150x150", 0, 1, false},
    {"SideBySide", KOVTestLayout::SideBySide, 500, 400, nullptr, 0, 1, false},
    {"Mixed3D2D", KOVTestLayout::Mixed3D2D, 500, 400, nullptr, 0, 1, false},
    {"HandedOut", KOVTestLayout::Single, 530, 410, nullptr, 0, 1, true},
    {"HandedOutGrid", KOVTestLayout::Grid2x2, 500, 400, "150x150", 0, 2, true},
};

INSTANTIATE_TEST_SUITE_P(Grabs, DrawAhead, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DrawAheadCase>& info) { return info.param.name; });

// What a pixel callback sees of the cameras: one tile after the other, the cameras set for its
// own tile; drawn ahead, the next tile already started, the 3D cameras put back and the 2D
// viewpoints on the next tile's window (on its own for the last tile).
KOVViewpoint* g_watched = nullptr;
std::vector<std::vector<float>> g_seen;

std::vector<float> WatchedCamera() {
    if (g_watched->IsAKindOf(KOV3DViewpoint::ClassName())) {
        auto* v3 = static_cast<KOV3DViewpoint*>(g_watched);
        const KOVMathDirectionf s = v3->GetSightDirection();
        return {v3->GetZoom(), s.x, s.y, s.z};
    }
    auto* v2 = static_cast<KOV2DViewpoint*>(g_watched);
    return {v2->GetZoom(), v2->GetOrigin().x, v2->GetOrigin().y};
}

void Watch(int, int, KOVPixelImage* tile, float, float) {
    tile->Release();
    g_seen.push_back(WatchedCamera());
}

std::vector<std::vector<float>> SeenByTheCallback(const KOVTestViewer& view, int drawAhead) {
    g_watched = view.Viewpoints()[0];
    g_seen.clear();
    KOVMMediaCaptureViewer capture(view.Viewer());
    capture.SetCallbackPixel(Watch);
    capture.SetDrawAheadMode(drawAhead);
    KOVRef<KOVPixelImage> blank(capture.GrabTiledViewer(300, 240)); // 3 x 3 tiles
    return std::move(g_seen);
}

// The grab frames the camera for the whole area afresh, which moves it by a rounding.
bool Near(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > 1e-5f * std::max(1.f, std::fabs(b[i])))
            return false;
    return true;
}

class DrawAheadCallback : public KOVCaptureTest {};

TEST_F(DrawAheadCallback, Sees3DCamerasPutBackAnd2DOnTheNextTile) {
    {
        KOVTestViewer view(100, 80, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
        g_watched = view.Viewpoints()[0];
        const std::vector<float> before = WatchedCamera();
        const auto serial = SeenByTheCallback(view, 0);
        const auto ahead = SeenByTheCallback(view, 1);
        ASSERT_EQ(serial.size(), 9u);
        ASSERT_EQ(ahead.size(), 9u);
        for (size_t i = 0; i < serial.size(); ++i) {
            SCOPED_TRACE("tile " + std::to_string(i));
            EXPECT_FALSE(Near(serial[i], before)) << "one after the other: moved for its own tile";
            EXPECT_TRUE(Near(ahead[i], before)) << "drawn ahead: put back";
        }
    }
    {
        KOVTestViewer view(100, 80, KOVTestLayout::Single2D, KOV3DViewpoint::Perspective);
        const auto serial = SeenByTheCallback(view, 0);
        const auto ahead = SeenByTheCallback(view, 1);
        ASSERT_EQ(serial.size(), 9u);
        ASSERT_EQ(ahead.size(), 9u);
        for (size_t i = 0; i + 1 < serial.size(); ++i) {
            SCOPED_TRACE("tile " + std::to_string(i));
            EXPECT_NE(ahead[i], serial[i]);
            // The window moved on; the zoom is the one the next tile's window is drawn at.
            EXPECT_FLOAT_EQ(ahead[i][1], serial[i + 1][1]);
            EXPECT_FLOAT_EQ(ahead[i][2], serial[i + 1][2]);
        }
        EXPECT_EQ(ahead.back(), serial.back()) << "no tile follows the last: its own window";
    }
}

} // namespace
