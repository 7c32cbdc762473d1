// A grab stopped by the host's progress or pixel handler: null, the viewer as a finished grab
// leaves it, no tile list and no tile files; and handlers that never stop change nothing.
#include "CaptureFixture.h"
#include "KOVImageCompare.h"
#include "TempDir.h"

#include "KOV3DViewpoint.h"
#include "KOVMMediaCaptureViewer.h"
#include "KOVSupport.h"
#include "KOVViewer.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The 800 x 640 requests below are four times this in each direction, which makes them tiled
// grabs.
constexpr int kWindowW = 200, kWindowH = 160;

// When the handler asks to stop, counted in the calls of a grab that is not stopped.
enum class StopAt { FirstCall, TenPercent, LastTile, LastCall };

// One grab set-up and the moment to stop it. The name also ends up in the test's name and in the
// labels of the image comparisons.
struct StopCase {
    const char* name;
    KOVTestLayout layout;
    int width, height;
    int captureMode;
    int multithread;
    int drawAhead;
    int imageList;
    bool tileFiles;
    StopAt stopAt;
};

// The handlers' context: the progress values seen, and the call that stops (-1: none).
struct Host {
    // In call order, so a value's index is the number of its call, counted from 0 as stopCall is.
    std::vector<int> values;
    int stopCall = -1;
    int tilesToKeep = -1; // the pixel handler stops after that many tiles (-1: never)
    std::vector<KOVRef<KOVPixelImage>> tiles;
};

// The value is recorded before the test for stopping, so size - 1 is the index of the current
// call. With stopCall 2 the third call stops; -1 never matches, because the size is at least 1
// here.
int OnProgress(int value, void* context) {
    auto* host = static_cast<Host*>(context);
    host->values.push_back(value);
    return static_cast<int>(host->values.size()) - 1 == host->stopCall ? KOVMMediaGrabStop
                                                                       : KOVMMediaGrabContinue;
}

int OnPixels(int, int, KOVPixelImage* tile, float, float, void* context) {
    auto* host = static_cast<Host*>(context);
    host->tiles.emplace_back(tile); // takes the reference handed over
    // Counted after the tile is added: with tilesToKeep 1 the first tile is kept and its call
    // stops the grab.
    return static_cast<int>(host->tiles.size()) == host->tilesToKeep ? KOVMMediaGrabStop
                                                                     : KOVMMediaGrabContinue;
}

// Turns a stop point into a call index, using the values of a whole grab with the same settings.
// Of five calls, LastTile gives 3 and LastCall gives 4, since one more call follows that of the
// last tile.
int StopCallOf(StopAt at, const std::vector<int>& values) {
    switch (at) {
    case StopAt::FirstCall:
        return 0;
    case StopAt::TenPercent:
        // The first value that reaches 10, which need not be 10 itself: 5, 11, 16 gives index 1.
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] >= 10)
                return static_cast<int>(i);
        // No value reached 10: falls to the return below and stops at the first call.
        break;
    case StopAt::LastTile:
        // Needs at least two values, which the test asserts before it calls this.
        return static_cast<int>(values.size()) - 2;
    case StopAt::LastCall:
        return static_cast<int>(values.size()) - 1;
    }
    return 0;
}

class StopGrab : public KOVCaptureTest, public ::testing::WithParamInterface<StopCase> {
protected:
    // The whole and the stopped grab are both set up here, so they differ only in the host's
    // stopCall. The capture is given the host's address, so the host must outlive every grab made
    // with it.
    KOVMMediaCaptureViewer MakeCapture(const KOVTestViewer& view, Host& host) const {
        const StopCase& c = GetParam();
        KOVMMediaCaptureViewer capture(view.Viewer(), static_cast<KOVMMediaCaptureMode>(c.captureMode));
        capture.SetMultiThreadMode(c.multithread);
        capture.SetDrawAheadMode(c.drawAhead);
        capture.SetImageList(c.imageList);
        capture.SetProgressHandler(OnProgress, &host);
        return capture;
    }

    // Releases each tile of the list, then the array itself with std::free. Entries may be null,
    // and so may the list, so this can be called in the cases that ask for no image list.
    static void FreeList(KOVMMediaCaptureViewer& capture) {
        int columns = 0, rows = 0;
        KOVPixelImage** list = capture.GetImageList(&columns, &rows, nullptr, nullptr);
        if (!list)
            return;
        for (int i = 0; i < columns * rows; ++i)
            if (list[i])
                list[i]->Release();
        std::free(list);
    }
};

TEST_P(StopGrab, GivesNullPutsTheViewerBackAndLeavesNothing) {
    const StopCase& c = GetParam();
    TempDir dir;
    // Sends tile files to this test's own directory, where dir.names() can find any left behind.
    ScopedEnv tileDir("TILING_TEMP_DIRECTORY", dir.prefix().c_str());
    ScopedEnv files("CAPTURE_VIEWER_WITH_FILES", c.tileFiles ? "1" : nullptr);
    KOVTestViewer view(kWindowW, kWindowH, c.layout, KOV3DViewpoint::Perspective);
    KOVSupport* window = view.Viewer()->GetSupport();
    // Set before the state and the window picture are taken, so that both include it and the check
    // after the stop can tell whether the grab left it on.
    window->ActivateMirroring(1);
    const ViewerState before = StateOf(view);
    KOVRef<KOVPixelImage> windowBefore = view.DrawWindow();

    // The calls of the whole grab, and what it gives.
    Host whole;
    KOVMMediaCaptureViewer full = MakeCapture(view, whole);
    // Not asserted to be non-null: the later grab is only required to agree with it.
    KOVRef<KOVPixelImage> picture(full.GrabTiledViewer(c.width, c.height));
    EXPECT_FALSE(full.WasStopped());
    // StopCallOf subtracts 2 from this count for LastTile.
    ASSERT_GE(whole.values.size(), 2u);
    FreeList(full);
    // The directory must be empty before the stopped grab, or its check for leftovers would find
    // the files of this one.
    for (const std::string& name : dir.names())
        std::remove(dir.file(name).c_str());

    Host host;
    host.stopCall = StopCallOf(c.stopAt, whole.values);
    KOVMMediaCaptureViewer capture = MakeCapture(view, host);
    KOVRef<KOVPixelImage> stopped(capture.GrabTiledViewer(c.width, c.height));
    EXPECT_FALSE(stopped);
    EXPECT_TRUE(capture.WasStopped());
    // Stopping at index 3 means exactly four recorded calls.
    EXPECT_EQ(static_cast<int>(host.values.size()), host.stopCall + 1) << "no call after the stop";
    int columns = -1, rows = -1;
    EXPECT_EQ(capture.GetImageList(&columns, &rows, nullptr, nullptr), nullptr);
    // front() is evaluated only when the check fails, so it is never called on an empty list.
    EXPECT_TRUE(dir.names().empty()) << dir.names().front();

    ExpectSameState(StateOf(view), before);
    EXPECT_EQ(window->IsMirroringActive(), 1);
    EXPECT_EQ(window->GetBackgroundOverload(), nullptr);
    // Zero tolerance: the window must draw exactly as it did before both grabs.
    EXPECT_TRUE(
        KOVImagesMatch(*view.DrawWindow(), *windowBefore, 0.0, 0, std::string("stop-window-") + c.name));

    // The next grab of the same object is whole again.
    host.stopCall = -1;
    // OnProgress derives the call index from the size, and the comparison below needs the values
    // of this grab alone.
    host.values.clear();
    KOVRef<KOVPixelImage> again(capture.GrabTiledViewer(c.width, c.height));
    EXPECT_FALSE(capture.WasStopped());
    EXPECT_EQ(host.values, whole.values);
    // Both null or both pictures. It is an ASSERT because *again is dereferenced next.
    ASSERT_EQ(static_cast<bool>(again), static_cast<bool>(picture));
    if (picture) {
        EXPECT_TRUE(KOVImagesMatch(*again, *picture, 0.0, 0, std::string("stop-again-") + c.name));
    }
    // This grab finished, so its list, if one was asked for, is the caller's to free.
    FreeList(capture);
}

using L = KOVTestLayout;
// After the size come capture mode, multithread, draw ahead, image list and tile files. The first
// two rows ask for the window's own size, the others for tiled grabs. Rows with tile files also
// switch the image list on.
const StopCase kStops[] = {
    {"SinglePassBefore", L::Single, kWindowW, kWindowH, 0, 0, 0, 0, false, StopAt::FirstCall},
    {"SinglePassAfter", L::Single, kWindowW, kWindowH, 0, 0, 0, 0, false, StopAt::LastCall},
    {"FirstTile", L::Single, 800, 640, 0, 0, 0, 0, false, StopAt::FirstCall},
    {"TenPercent", L::Single, 800, 640, 0, 0, 0, 0, false, StopAt::TenPercent},
    {"LastTile", L::Single, 800, 640, 0, 0, 0, 0, false, StopAt::LastTile},
    {"AfterTheLastTile", L::Single, 800, 640, 0, 0, 0, 0, false, StopAt::LastCall},
    {"WindowMode", L::Single, 800, 640, 1, 0, 0, 0, false, StopAt::TenPercent},
    {"Multithread", L::Single, 800, 640, 0, 1, 0, 0, false, StopAt::TenPercent},
    {"MultithreadLastTile", L::Single, 800, 640, 0, 1, 0, 0, false, StopAt::LastTile},
    {"DrawAhead", L::Single, 800, 640, 0, 0, 1, 0, false, StopAt::TenPercent},
    {"ImageList", L::Single, 800, 640, 0, 0, 0, 1, false, StopAt::TenPercent},
    {"TileFiles", L::Single, 800, 640, 0, 0, 0, 1, true, StopAt::TenPercent},
    {"SecondViewpoint", L::SideBySide, 800, 640, 0, 0, 0, 0, false, StopAt::LastTile},
    {"CombinedImageList", L::SideBySide, 800, 640, 0, 0, 0, 1, false, StopAt::LastTile},
    {"CombinedTileFiles", L::Grid2x2, 800, 640, 0, 0, 0, 1, true, StopAt::LastTile},
};

// GoogleTest needs these names to be unique, so a new row must not reuse one.
INSTANTIATE_TEST_SUITE_P(Points, StopGrab, ::testing::ValuesIn(kStops),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

class StopGrabHandlers : public KOVCaptureTest {};

// Handlers that never stop: the picture, the tiles and the plain callback's values are those of
// a grab without them, and the progress handler sees the plain callback's values.
TEST_F(StopGrabHandlers, ThatNeverStopChangeNothing) {
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::Mixed3D2D, KOV3DViewpoint::Perspective);
    ProgressRecorder plain;
    KOVMMediaCaptureViewer without(view.Viewer(), KOVMMediaCaptureOffscreen, ProgressRecorder::Record);
    without.SetProgessIndicator(1);
    KOVRef<KOVPixelImage> expected(without.GrabTiledViewer(600, 480));
    ASSERT_TRUE(expected);
    std::vector<int> plainValues;
    plainValues = plain.values(); // a copy: the next recorder starts the record afresh

    ProgressRecorder again;
    Host host;
    KOVMMediaCaptureViewer with(view.Viewer(), KOVMMediaCaptureOffscreen, ProgressRecorder::Record);
    with.SetProgessIndicator(1);
    // The only setting in which this capture differs from the one above.
    with.SetProgressHandler(OnProgress, &host);
    KOVRef<KOVPixelImage> picture(with.GrabTiledViewer(600, 480));
    ASSERT_TRUE(picture);
    EXPECT_TRUE(KOVImagesMatch(*picture, *expected, 0.0, 0, "handler-never-stops"));
    // The plain callback must still be called when a progress handler is set, and both must get
    // the same sequence.
    EXPECT_EQ(again.values(), plainValues);
    EXPECT_EQ(host.values, plainValues);
}

// The pixel handler takes the plain callback's place and can stop after any tile: the tiles it
// got are its own, and it gets no more.
TEST_F(StopGrabHandlers, PixelHandlerStopsAfterItsTile) {
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    const ViewerState before = StateOf(view);
    Host all;
    KOVMMediaCaptureViewer whole(view.Viewer());
    whole.SetPixelHandler(OnPixels, &all);
    // Also set on the stopped grabs below, so that their tiles can be compared with these index by
    // index.
    whole.SetDrawAheadMode(1);
    KOVRef<KOVPixelImage> none(whole.GrabTiledViewer(800, 640));
    EXPECT_FALSE(whole.WasStopped());
    // With at least four tiles, keeping 3 is a stop before the end and differs from keeping them
    // all.
    ASSERT_GE(all.tiles.size(), 4u);

    // Stops after the first tile, in the middle and at the very last. Even the last counts as
    // stopped, though no tile is left to draw.
    for (int keep : {1, 3, static_cast<int>(all.tiles.size())}) {
        SCOPED_TRACE("tiles kept " + std::to_string(keep));
        Host host;
        host.tilesToKeep = keep;
        KOVMMediaCaptureViewer capture(view.Viewer());
        capture.SetPixelHandler(OnPixels, &host);
        capture.SetDrawAheadMode(1);
        KOVRef<KOVPixelImage> stopped(capture.GrabTiledViewer(800, 640));
        EXPECT_FALSE(stopped);
        EXPECT_TRUE(capture.WasStopped());
        // An ASSERT, because the loop below indexes host.tiles up to keep.
        ASSERT_EQ(static_cast<int>(host.tiles.size()), keep);
        for (int i = 0; i < keep; ++i)
            EXPECT_TRUE(KOVImagesMatch(*host.tiles[i], *all.tiles[i], 0.0, 0, "pixel-handler-tile"));
        ExpectSameState(StateOf(view), before);
    }
}

} // namespace
