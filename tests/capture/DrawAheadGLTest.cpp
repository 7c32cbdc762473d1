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

} // namespace
