// Grabs that the capture draws tile by tile, on the backend that needs no device: the tile grid,
// the tile cameras, progress, memory rules, tile delivery and tile files, where the pictures only
// have to be put together right, not drawn.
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

class TiledGrab : public KOVNullBackendTest {};

TEST_F(TiledGrab, ProgressOfTwoByTwoTiles) {
    KOVTestViewer view(100, 100, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    ProgressRecorder recorder;
    KOVMMediaCaptureViewer capture(view.Viewer(), KOVMMediaCaptureOffscreen, ProgressRecorder::Record);
    capture.SetProgessIndicator(1);
    KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(200, 200));
    ASSERT_TRUE(grabbed);
    EXPECT_EQ(recorder.values(), (std::vector<int>{22, 45, 67, 90, 100}));
}

// Without edge correction ("NO", "NO_DEBUG") the last column and row take the remainder; with
// it ("DEBUG", anything else) a narrow extra column and row do.
TEST_F(TiledGrab, ShiftCorrectValuesChooseTheGrid) {
    const struct {
        const char* shift;
        int columns, rows;
    } cases[] = {{nullptr, 4, 4}, {"NO", 3, 3}, {"DEBUG", 4, 4}, {"NO_DEBUG", 3, 3}, {"no", 4, 4}};
    KOVTestViewer view(100, 80, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shift ? c.shift : "(unset)");
        ScopedEnv shift("KOVPrintShiftCorrect", c.shift);
        KOVMMediaCaptureViewer capture(view.Viewer());
        KOVMMediaCaptureViewerInspector inspect(capture);
        // 250 x 200 at a scale of 2.5: 3 x 3 tiles of 83 x 66 and remainders of 1 and 2.
        KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(250, 200));
        ASSERT_TRUE(grabbed);
        EXPECT_EQ(inspect.TileColumns(), c.columns);
        EXPECT_EQ(inspect.TileRows(), c.rows);
    }
}

// The 2D camera of each tile: its origin is the centre of the tile's window of the drawing and
// its zoom makes that window's height fill the tile. The drawing shows x from -5.625 to 5.625
// and y from -4 to 5 in 100 x 80 pixels (base height 9, zoom 1).
struct Tile2DCase {
    const char* name;
    int width, height;
    const char* shiftCorrect;
    float originX, originY, zoom; // of the first tile, bottom left
    float columnStep;             // origin x of the second tile minus the first's
};

KOV2DViewpoint* g_drawingCamera = nullptr;
std::vector<std::vector<float>> g_tileCameras;

void Record2DCamera(int, int, KOVPixelImage* tile, float, float) {
    tile->Release();
    g_tileCameras.push_back(
        {g_drawingCamera->GetOrigin().x, g_drawingCamera->GetOrigin().y, g_drawingCamera->GetZoom()});
}

class Tile2DWindows : public KOVNullBackendTest, public ::testing::WithParamInterface<Tile2DCase> {};

TEST_P(Tile2DWindows, FirstWindowAndFitHeightZoom) {
    const Tile2DCase& c = GetParam();
    ScopedEnv shift("KOVPrintShiftCorrect", c.shiftCorrect);
    KOVTestViewer view(100, 80, KOVTestLayout::Single2D, KOV3DViewpoint::Perspective);
    g_drawingCamera = static_cast<KOV2DViewpoint*>(view.Viewpoints()[0]);
    g_tileCameras.clear();
    KOVMMediaCaptureViewer capture(view.Viewer());
    KOVMMediaCaptureViewerInspector inspect(capture);
    capture.SetCallbackPixel(Record2DCamera);
    KOVRef<KOVPixelImage> none(inspect.GrabbingViewer(c.width, c.height));
    ASSERT_GE(g_tileCameras.size(), 2u);
    EXPECT_NEAR(g_tileCameras[0][0], c.originX, 1e-4);
    EXPECT_NEAR(g_tileCameras[0][1], c.originY, 1e-4);
    EXPECT_NEAR(g_tileCameras[0][2], c.zoom, 1e-4);
    EXPECT_NEAR(g_tileCameras[1][0] - g_tileCameras[0][0], c.columnStep, 1e-4);
    EXPECT_NEAR(g_tileCameras[1][1], c.originY, 1e-4) << "the same row";
}

// clang-format off
const Tile2DCase kTile2D[] = {
    // name                      width height shift correct origin x                         origin y                   zoom          column step
    // 3 x 3 tiles of 100 x 80: a third of the drawing each way.
    {"NoRemainder",              300,  240,   nullptr,      -3.75f,                          -2.5f,                     3.f,          3.75f},
    // 250 x 200: tiles of 83 x 66 and narrow last ones; a window is 83 / 250 of the width and
    // 66 / 200 of the height, and the zoom 200 / 66.
    {"WithRemainder",            250,  200,   nullptr,      -5.625f + 11.25f * 83.f / 500.f, -4.f + 9.f * 66.f / 400.f, 200.f / 66.f, 11.25f * 83.f / 250.f},
    // Without edge correction the windows are thirds and the last tiles are stretched instead.
    {"WithRemainderUncorrected", 250,  200,   "NO",         -3.75f,                          -2.5f,                     3.f,          3.75f},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Requests, Tile2DWindows, ::testing::ValuesIn(kTile2D),
                         [](const ::testing::TestParamInfo<Tile2DCase>& info) { return info.param.name; });

TEST_F(TiledGrab, MemoryNeedIsCountedInSixtyFourBits) {
    // 4 x 32768 x 32768 is 2^32: counted in 32 bits it would wrap to nothing and pass any check.
    ScopedEnv memory("KOV_FREE_MEMORY_BYTES", "1000");
    KOVTestViewer view(100, 80, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVMMediaCaptureViewer capture(view.Viewer());
    KOVMMediaCaptureViewerInspector inspect(capture);
    KOVRef<KOVPixelImage> grabbed(inspect.GrabbingViewer(32768, 32768));
    EXPECT_FALSE(grabbed);
}

struct Delivery {
    int columns, rows;
    float x, y;
    int w, h;
};
std::vector<Delivery> g_deliveries;
std::vector<KOVPixelImage*> g_tiles;

void RecordTile(int columns, int rows, KOVPixelImage* tile, float x, float y) {
    g_deliveries.push_back({columns, rows, x, y, tile->GetWidth(), tile->GetHeight()});
    g_tiles.push_back(tile);
}

void ReleaseRecordedTiles() {
    for (KOVPixelImage* tile : g_tiles)
        tile->Release();
    g_tiles.clear();
}

// Progress climbs to 90 over the tiles; only a composed grab, or one that found no memory to
// compose, ends at 100. Tiles handed out one by one and a single pass never say 100.
TEST_F(TiledGrab, ProgressEndsAtAHundredOnlyForComposedGrabs) {
    const struct {
        const char* what;
        int size;
        bool callback;
        const char* freeMemory;
        std::vector<int> progress;
    } cases[] = {
        {"composed", 200, false, nullptr, {22, 45, 67, 90, 100}},
        {"tiles to the callback", 200, true, nullptr, {22, 45, 67, 90}},
        {"single pass", 100, false, nullptr, {}},
        {"no memory to compose", 200, false, "1000", {100}},
    };
    KOVTestViewer view(100, 100, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv memory("KOV_FREE_MEMORY_BYTES", c.freeMemory);
        ProgressRecorder recorder;
        KOVMMediaCaptureViewer capture(view.Viewer(), KOVMMediaCaptureOffscreen, ProgressRecorder::Record);
        capture.SetProgessIndicator(1);
        capture.SetCallbackPixel(c.callback ? RecordTile : nullptr);
        KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(c.size, c.size));
        ReleaseRecordedTiles();
        g_deliveries.clear();
        EXPECT_EQ(recorder.values(), c.progress);
    }
}

// With too little memory for the whole picture the driver gives null, yet every viewpoint is
// grabbed for the tiles a callback asked for, and the viewer is as it was.
TEST_F(TiledGrab, DriverWithoutMemoryForThePictureStillHandsOutTiles) {
    KOVTestViewer view(100, 80, KOVTestLayout::SideBySide, KOV3DViewpoint::Perspective);
    KOVRef<KOVPixelImage> before = view.DrawWindow();
    ScopedEnv memory("KOV_FREE_MEMORY_BYTES", "1000");
    for (bool callback : {false, true}) {
        SCOPED_TRACE(callback ? "with a callback" : "without");
        KOVMMediaCaptureViewer capture(view.Viewer());
        capture.SetCallbackPixel(callback ? RecordTile : nullptr);
        g_deliveries.clear();
        EXPECT_FALSE(KOVRef<KOVPixelImage>(capture.GrabTiledViewer(200, 160)));
        if (callback) {
            // Each half is grabbed at 100 x 160 in 4 columns of 25 and 7 rows (6 of 26, one of 4).
            EXPECT_EQ(g_deliveries.size(), 2u * 4 * 7);
        } else {
            EXPECT_TRUE(g_deliveries.empty());
        }
        ReleaseRecordedTiles();
        EXPECT_TRUE(KOVImagesMatch(*view.DrawWindow(), *before, 0.0, 0, "driver-memory-window"));
    }
}

// "CAPTURE_VIEWER_WITH_FILES" turns tile files on when it begins with "1", whatever follows.
TEST_F(TiledGrab, TileFilesWhenTheVariableBeginsWithOne) {
    const struct {
        const char* value;
        bool files;
    } cases[] = {{"1", true}, {"12", true}, {"0", false}, {"", false}, {nullptr, false}};
    KOVTestViewer view(100, 100, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? std::string("\"") + c.value + "\"" : "(unset)");
        TempDir dir;
        ScopedEnv tileDir("TILING_TEMP_DIRECTORY", dir.prefix().c_str());
        ScopedEnv files("CAPTURE_VIEWER_WITH_FILES", c.value);
        KOVMMediaCaptureViewer capture(view.Viewer());
        capture.SetImageList(1);
        KOVRef<KOVPixelImage> none(capture.GrabTiledViewer(300, 200));
        int columns = 0, rows = 0;
        KOVPixelImage** list = capture.GetImageList(&columns, &rows, nullptr, nullptr);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(columns * rows, 6);
        int listed = 0;
        for (int i = 0; i < columns * rows; ++i)
            if (list[i]) {
                ++listed;
                list[i]->Release();
            }
        std::free(list);
        struct stat info {};
        EXPECT_EQ(listed, c.files ? 0 : 6);
        EXPECT_EQ(::stat(dir.file("image_0_3_2.bmp").c_str(), &info) == 0, c.files);
    }
}

TEST_F(TiledGrab, CallbackPositionsAdvanceByTheTilesPhysicalSize) {
    KOVTestViewer view(100, 100, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVMMediaCaptureViewer capture(view.Viewer());
    KOVMMediaCaptureViewerInspector inspect(capture);
    capture.SetCallbackPixel(RecordTile);
    inspect.SetTileOrigin(10.f, 20.f);
    g_deliveries.clear();
    KOVRef<KOVPixelImage> grabbed(inspect.GrabbingViewer(300, 200));
    EXPECT_FALSE(grabbed); // tiles handed out one by one give no picture
    ASSERT_EQ(g_deliveries.size(), 6u);
    const float step = 100 * 0.278f;
    const float xs[3] = {10.f, 10.f + step, 10.f + 2 * step};
    for (size_t i = 0; i < g_deliveries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_deliveries[i].columns, 3);
        EXPECT_EQ(g_deliveries[i].rows, 2);
        EXPECT_FLOAT_EQ(g_deliveries[i].x, xs[i % 3]);
        EXPECT_FLOAT_EQ(g_deliveries[i].y, i < 3 ? 20.f : 20.f + step);
        EXPECT_EQ(g_deliveries[i].w, 100);
        EXPECT_EQ(g_deliveries[i].h, 100);
    }
    EXPECT_FLOAT_EQ(inspect.PixelSize().x, 0.278f);
    ReleaseRecordedTiles();
}

TEST_F(TiledGrab, NarrowLastColumnStillStartsEachRowAtTheOrigin) {
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVMMediaCaptureViewer capture(view.Viewer());
    KOVMMediaCaptureViewerInspector inspect(capture);
    capture.SetCallbackPixel(RecordTile);
    inspect.SetTileOrigin(5.f, 7.f);
    g_deliveries.clear();
    KOVRef<KOVPixelImage> grabbed(inspect.GrabbingViewer(575, 460));
    ASSERT_EQ(g_deliveries.size(), 16u);
    EXPECT_EQ(g_deliveries[3].w, 2); // the narrow last column
    EXPECT_FLOAT_EQ(g_deliveries[4].x, 5.f);
    EXPECT_FLOAT_EQ(g_deliveries[4].y, 7.f + 153 * 0.278f);
    ReleaseRecordedTiles();
}

// The tiles of an image list, put side by side, are the composed picture.
TEST_F(TiledGrab, ImageListHoldsTheComposedPicturesTiles) {
    KOVTestViewer view(100, 100, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVMMediaCaptureViewer composing(view.Viewer());
    KOVRef<KOVPixelImage> composed(composing.GrabTiledViewer(300, 200));
    ASSERT_TRUE(composed);

    KOVMMediaCaptureViewer listing(view.Viewer());
    listing.SetImageList(1);
    KOVRef<KOVPixelImage> none(listing.GrabTiledViewer(300, 200));
    int columns = 0, rows = 0;
    KOVPixelImage** list = listing.GetImageList(&columns, &rows, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(columns, 3);
    ASSERT_EQ(rows, 2);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            KOVPixelImage* tile = list[r * columns + c];
            ASSERT_NE(tile, nullptr);
            KOVRef<KOVPixelImage> part(
                composed->CreateSubImage(c * 100, r * 100, c * 100 + 100, r * 100 + 100));
            EXPECT_TRUE(KOVImagesMatch(*tile, *part, 0.0, 0, "list-tile"));
            tile->Release();
        }
    std::free(list);
    // The picture itself, zeroed, since the tiles went to the list.
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetWidth(), 300);
}

// Tile delivery alone: the same tiles reach the host, and no picture of the full size is made
// for them (the default hands back a blank one); a grab done in one pass still gives its image.
TEST_F(TiledGrab, TileDeliveryOnlyHandsOutTheTilesAndMakesNoPicture) {
    KOVTestViewer view(100, 100, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    for (const int deliveryOnly : {0, 1}) {
        SCOPED_TRACE(deliveryOnly);
        KOVMMediaCaptureViewer capture(view.Viewer());
        capture.SetCallbackPixel(RecordTile);
        capture.SetTileDeliveryOnly(deliveryOnly);
        g_deliveries.clear();
        KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(300, 200));
        EXPECT_EQ(g_deliveries.size(), 6u);
        EXPECT_EQ(static_cast<bool>(grabbed), deliveryOnly == 0);
        ReleaseRecordedTiles();

        g_deliveries.clear();
        KOVRef<KOVPixelImage> small(capture.GrabTiledViewer(50, 40));
        EXPECT_TRUE(g_deliveries.empty());
        ASSERT_TRUE(small) << "a single pass is the picture itself";
        EXPECT_EQ(small->GetWidth(), 50);
    }
    KOVMMediaCaptureViewer listing(view.Viewer());
    listing.SetImageList(1);
    listing.SetTileDeliveryOnly(1);
    KOVRef<KOVPixelImage> none(listing.GrabTiledViewer(300, 200));
    EXPECT_FALSE(none);
    int columns = 0, rows = 0;
    KOVPixelImage** list = listing.GetImageList(&columns, &rows, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(columns * rows, 6);
    for (int i = 0; i < columns * rows; ++i) {
        EXPECT_NE(list[i], nullptr);
        if (list[i])
            list[i]->Release();
    }
    std::free(list);
}

TEST_F(TiledGrab, TileFilesAreNamedByViewpointColumnAndRow) {
    TempDir dir;
    ScopedEnv tileDir("TILING_TEMP_DIRECTORY", dir.prefix().c_str());
    ScopedEnv files("CAPTURE_VIEWER_WITH_FILES", "1");
    KOVTestViewer view(100, 100, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVMMediaCaptureViewer capture(view.Viewer());
    KOVMMediaCaptureViewerInspector inspect(capture);
    capture.SetImageList(1);
    capture.SetCallbackPixel(RecordTile);
    g_deliveries.clear();
    KOVRef<KOVPixelImage> none(inspect.GrabbingViewer(300, 200));
    EXPECT_FALSE(none);
    EXPECT_TRUE(g_deliveries.empty());
    int columns = 0, rows = 0;
    KOVPixelImage** list = capture.GetImageList(&columns, &rows, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < columns * rows; ++i)
        EXPECT_EQ(list[i], nullptr);
    std::free(list);
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 2; ++r) {
            const std::string path =
                dir.file("image_0_" + std::to_string(c) + "_" + std::to_string(r) + ".bmp");
            KOVRef<KOVPixelImage> tile(KOVPixelImage::CreateFromFile(KOVString(path.c_str()), 1, 0));
            ASSERT_TRUE(tile) << path;
            EXPECT_EQ(tile->GetWidth(), 100);
        }
}

// A folder squatting on a tile's name: the grab goes on, the failure is there to read, and the
// next grab that writes every tile reports nothing.
TEST_F(TiledGrab, TileFileThatCannotBeWrittenIsReported) {
    TempDir dir;
    ScopedEnv tileDir("TILING_TEMP_DIRECTORY", dir.prefix().c_str());
    ScopedEnv files("CAPTURE_VIEWER_WITH_FILES", "1");
    KOVTestViewer view(100, 100, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVMMediaCaptureViewer capture(view.Viewer());
    capture.SetImageList(1);
    ASSERT_EQ(::mkdir(dir.file("image_0_2_1.bmp").c_str(), 0700), 0);
    KOVRef<KOVPixelImage> none(capture.GrabTiledViewer(300, 200));
    int columns = 0, rows = 0;
    std::free(capture.GetImageList(&columns, &rows, nullptr, nullptr));
    ASSERT_EQ(columns * rows, 6);
    const std::vector<KOVMMediaTileFileFailure>& failures = capture.GetTileFileFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path, dir.file("image_0_2_1.bmp"));
    EXPECT_EQ(failures[0].error, EISDIR);
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 2; ++r) {
            const std::string path =
                dir.file("image_0_" + std::to_string(c) + "_" + std::to_string(r) + ".bmp");
            KOVRef<KOVPixelImage> tile(KOVPixelImage::CreateFromFile(KOVString(path.c_str()), 1, 0));
            EXPECT_EQ(bool(tile), c != 2 || r != 1) << path;
        }

    ASSERT_EQ(::rmdir(dir.file("image_0_2_1.bmp").c_str()), 0);
    none.Reset(capture.GrabTiledViewer(300, 200));
    std::free(capture.GetImageList(nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(capture.GetTileFileFailures().empty());
}

} // namespace
