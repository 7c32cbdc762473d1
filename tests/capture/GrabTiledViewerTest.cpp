// The grab of a whole viewer on the backend that needs no device: the fields a side-by-side
// layout leaves, progress per viewpoint, refused requests and the combined tile list.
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

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The side-by-side layout splits this window into two viewpoints of 100 x 160, and the rectangles
// expected below follow from that.
constexpr int kWindowW = 200, kWindowH = 160;

class GrabTiledViewer : public KOVNullBackendTest {};

TEST_F(GrabTiledViewer, FieldsLeftBySideBySideViewpoints) {
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::SideBySide, KOV3DViewpoint::Perspective);
    KOVMMediaCaptureViewer capture(view.Viewer());
    KOVMMediaCaptureViewerInspector inspect(capture);
    capture.SetCaptureViewerViewport(0, 0, kWindowW, kWindowH);
    // The request is twice the window in both directions, so each viewpoint's half is grabbed at
    // 200 x 320. The fields are read only after the grab, since the checks are about what the last
    // viewpoint leaves in them.
    KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(400, 320));
    ASSERT_TRUE(grabbed);
    // The capture viewport still holds the second viewpoint's half, x from 100 to 200, while the
    // initial viewport keeps the whole area that was asked for.
    EXPECT_EQ(inspect.CaptureViewport(), (KOVMMediaCaptureViewerInspector::Rect{100, 0, 200, 160}));
    EXPECT_EQ(inspect.InitialViewport(), (KOVMMediaCaptureViewerInspector::Rect{0, 0, kWindowW, kWindowH}));
    EXPECT_FLOAT_EQ(inspect.TileCountFactor().x, 2.0f);
    EXPECT_FLOAT_EQ(inspect.TileCountFactor().y, 3.0f);
    EXPECT_FLOAT_EQ(inspect.TileOrigin().x, 200 * 0.278f);
    EXPECT_FLOAT_EQ(inspect.TileOrigin().y, 0.f);
    // Indices count from 0, so 1 is the second and last viewpoint.
    EXPECT_EQ(inspect.ViewpointIndex(), 1);
}

TEST_F(GrabTiledViewer, EachViewpointReportsItsOwnProgress) {
    KOVTestViewer view(100, 80, KOVTestLayout::SideBySide, KOV3DViewpoint::Perspective);
    ProgressRecorder recorder;
    KOVMMediaCaptureViewer capture(view.Viewer(), KOVMMediaCaptureOffscreen, ProgressRecorder::Record);
    capture.SetProgessIndicator(1);
    KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(200, 160));
    ASSERT_TRUE(grabbed);
    const std::vector<int>& progress = recorder.values();
    ASSERT_FALSE(progress.empty());
    // One 100 for each of the two viewpoints: progress runs to its end twice and is not shared out
    // over the whole viewer.
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 100), 2);
    // The value after the first 100 opens the second viewpoint's run. It has to exist and be below
    // 100, which shows that the count starts over.
    const auto secondRun = std::find(progress.begin(), progress.end(), 100) + 1;
    ASSERT_NE(secondRun, progress.end());
    EXPECT_LT(*secondRun, 100);
}

// Requests that have no picture to give are refused before any camera moves.
struct RefusedCase {
    const char* name;
    // Two corners, x and y of the first and then of the second: {50, 0, 50, 100} has both x at 50
    // and so no width.
    int aoi[4];
    // Value of CAPTURE_MAX_PIXEL during the case; null stands for a case that sets no bound.
    const char* maxPixel;
};

// The fixture already brings the test base class, so the parameter comes in through
// WithParamInterface rather than TestWithParam.
class RefusedRequest : public KOVNullBackendTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRequest, GivesNullAndTouchesNothing) {
    const RefusedCase& c = GetParam();
    ScopedEnv bound("CAPTURE_MAX_PIXEL", c.maxPixel);
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::SideBySide, KOV3DViewpoint::Perspective);
    // Taken before the capture is made, so that a revision changed by its constructor or its
    // viewport call would show as well as one changed by the grab.
    std::vector<unsigned long> revisions;
    for (KOVViewpoint* vp : view.Viewpoints())
        revisions.push_back(vp->GetRevision());
    KOVMMediaCaptureViewer capture(view.Viewer());
    capture.SetCaptureViewerViewport(c.aoi[0], c.aoi[1], c.aoi[2], c.aoi[3]);
    KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(400, 320));
    EXPECT_FALSE(grabbed);
    std::vector<unsigned long> after;
    for (KOVViewpoint* vp : view.Viewpoints())
        after.push_back(vp->GetRevision());
    EXPECT_EQ(after, revisions);
}

// 4294997296 is 2^32 + 30000: cut to 32 bits it would pass for a bound of 30000. From INT_MIN to
// INT_MAX is 2^32 - 1, a width or height that no 32-bit int can hold.
const RefusedCase kRefused[] = {
    {"ZeroWidthArea", {50, 0, 50, 100}, nullptr},
    {"ZeroHeightArea", {0, 60, 100, 60}, nullptr},
    {"BoundOfZero", {0, 0, 100, 100}, "0"},
    {"BoundNotANumber", {0, 0, 100, 100}, "many"},
    {"BoundBeyondTheIntRange", {0, 0, 100, 100}, "4294997296"},
    {"AreaWiderThanTheIntRange", {INT_MIN, 0, INT_MAX, 100}, nullptr},
    {"AreaTallerThanTheIntRange", {0, INT_MIN, 100, INT_MAX}, nullptr},
};

// The case names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Requests, RefusedRequest, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// Side by side, 50 x 80 each in 100 x 80, at 200 x 160: each viewpoint is grabbed at 100 x 160
// in 4 columns and 7 rows (the count factor (2, 3), then a short last row), so the combined
// grid is 8 by 7 and its right half holds the second viewpoint's tiles.
constexpr int kCombinedColumns = 8, kCombinedRows = 7;

// The reference picture comes from a capture of its own with no image list asked for, so it is
// composed in the usual way.
KOVRef<KOVPixelImage> ComposedSideBySide(const KOVTestViewer& view) {
    KOVMMediaCaptureViewer capture(view.Viewer());
    return KOVRef<KOVPixelImage>(capture.GrabTiledViewer(200, 160));
}

TEST_F(GrabTiledViewer, CombinedTileListInMemory) {
    KOVTestViewer view(100, 80, KOVTestLayout::SideBySide, KOV3DViewpoint::Perspective);
    KOVRef<KOVPixelImage> composed = ComposedSideBySide(view);
    ASSERT_TRUE(composed);
    KOVMMediaCaptureViewer capture(view.Viewer());
    // Must come before the grab, which then hands its tiles over through GetImageList; the picture
    // it returns is held only to be released.
    capture.SetImageList(1);
    KOVRef<KOVPixelImage> zeroed(capture.GrabTiledViewer(200, 160));
    int columns = 0, rows = 0, width = 0, height = 0;
    KOVPixelImage** list = capture.GetImageList(&columns, &rows, &width, &height);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(columns, kCombinedColumns);
    EXPECT_EQ(rows, kCombinedRows);
    // The size given back is that of the whole picture, not of one tile.
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 160);
    KOVRef<KOVPixelImage> assembled = AssembleTiles(list, columns, rows, 200, 160);
    ASSERT_TRUE(assembled);
    EXPECT_TRUE(KOVImagesMatch(*assembled, *composed, 0.0, 0, "combined-in-memory"));
    // The caller owns the list: each tile is released first, then the array itself goes back with
    // free, not delete.
    for (int i = 0; i < columns * rows; ++i)
        list[i]->Release();
    std::free(list);
}

TEST_F(GrabTiledViewer, CombinedTileListAsRenamedFiles) {
    TempDir dir;
    ScopedEnv tileDir("TILING_TEMP_DIRECTORY", dir.prefix().c_str());
    KOVTestViewer view(100, 80, KOVTestLayout::SideBySide, KOV3DViewpoint::Perspective);
    // Grabbed before CAPTURE_VIEWER_WITH_FILES is set, so the reference does not depend on the
    // tile files it is compared with.
    KOVRef<KOVPixelImage> composed = ComposedSideBySide(view);
    ASSERT_TRUE(composed);
    composed->ChangeFormat(KOVPixelFormatRGB); // tile files hold three bytes a pixel

    ScopedEnv files("CAPTURE_VIEWER_WITH_FILES", "1");
    KOVMMediaCaptureViewer capture(view.Viewer());
    capture.SetImageList(1);
    KOVRef<KOVPixelImage> zeroed(capture.GrabTiledViewer(200, 160));
    int columns = 0, rows = 0;
    KOVPixelImage** list = capture.GetImageList(&columns, &rows, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    // These stop the test on a mismatch, because the loops below index the list and build the file
    // names from both counts.
    ASSERT_EQ(columns, kCombinedColumns);
    ASSERT_EQ(rows, kCombinedRows);
    std::vector<KOVPixelImage*> tiles;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) {
            // With files the list has its full length but null entries, so only the array needs
            // freeing. File names count columns and rows from 1, the list from 0 and row by row:
            // column 5 of row 2 is entry 12 and image_0_5_2.bmp, a tile of the second viewpoint.
            EXPECT_EQ(list[(r - 1) * columns + (c - 1)], nullptr);
            const std::string path =
                dir.file("image_0_" + std::to_string(c) + "_" + std::to_string(r) + ".bmp");
            tiles.push_back(KOVPixelImage::CreateFromFile(KOVString(path.c_str()), 1, 0));
        }
    std::free(list);
    KOVRef<KOVPixelImage> assembled = AssembleTiles(tiles.data(), columns, rows, 200, 160);
    ASSERT_TRUE(assembled);
    EXPECT_TRUE(KOVImagesMatch(*assembled, *composed, 0.0, 0, "combined-files"));
    // A file that could not be read may have left a null entry here.
    for (KOVPixelImage* tile : tiles)
        if (tile)
            tile->Release();
    struct stat info {};
    // A stat that fails means there is no such file: the second viewpoint's first tile must be
    // found only under its combined name, image_0_5_1.bmp.
    EXPECT_NE(::stat(dir.file("image_1_1_1.bmp").c_str(), &info), 0) << "second viewpoint's file not renamed";
}

} // namespace
