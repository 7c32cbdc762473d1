// The capture viewer object: construction, options and the tile list it hands over.
#include "CaptureFixture.h"
#include "CaptureInspector.h"

#include "KOV3DViewpoint.h"
#include "KOVMMediaCaptureViewer.h"
#include "KOVViewer.h"

#include <cstdlib>

namespace {

using Rect = KOVMMediaCaptureViewerInspector::Rect;

TEST(CaptureViewerOptions, ViewportRuleSetsTheInitialAreaOnTheFirstValidCallOnly) {
    KOVMMediaCaptureViewer capture(nullptr, KOVMMediaCaptureOffscreen, nullptr, nullptr);
    KOVMMediaCaptureViewerInspector inspect(capture);
    capture.SetCaptureViewerViewport(10, 20, 5, 30); // inverted: ignored, even as the first call
    // The refused call (xmax 5 lies left of xmin 10) must not use up the first-call flag, or the
    // next call could no longer set the initial area.
    EXPECT_EQ(inspect.FirstViewportCall(), 1);
    EXPECT_EQ(inspect.CaptureViewport(), (Rect{0, 0, 0, 0}));
    capture.SetCaptureViewerViewport(0, 0, 100, 50);
    EXPECT_EQ(inspect.FirstViewportCall(), 0);
    EXPECT_EQ(inspect.InitialViewport(), (Rect{0, 0, 100, 50}));
    capture.SetCaptureViewerViewport(5, 5, 5, 5); // empty but valid: the capture area only
    EXPECT_EQ(inspect.CaptureViewport(), (Rect{5, 5, 5, 5}));
    EXPECT_EQ(inspect.InitialViewport(), (Rect{0, 0, 100, 50}));
}

TEST(CaptureViewerOptions, TextBlankingIsOneForAnyNonZeroValue) {
    KOVMMediaCaptureViewer capture;
    KOVMMediaCaptureViewerInspector inspect(capture);
    // Pairs of value passed and value stored; -1 is there to show that the test is for non-zero,
    // not for positive.
    const int cases[][2] = {{7, 1}, {-1, 1}, {0, 0}, {1, 1}};
    for (const auto& c : cases) {
        capture.SetTextBlankingMode(c[0]);
        EXPECT_EQ(inspect.TextBlankingMode(), c[1]) << c[0];
    }
}

TEST(CaptureViewerOptions, ImageListBeforeAnyGrab) {
    KOVMMediaCaptureViewer capture;
    // Starting at -1 makes the zeros below proof that the call wrote the outputs, even with no
    // list to return.
    int columns = -1, rows = -1, width = -1, height = -1;
    EXPECT_EQ(capture.GetImageList(nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(capture.GetImageList(&columns, &rows, &width, &height), nullptr);
    EXPECT_EQ(columns, 0);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST(CaptureViewerOptions, FlagForGenericSupportsIsReadOnce) {
    KOVMMediaCaptureViewer first;
    // Read only after a capture exists, since an earlier test in the same process may already have
    // settled the flag; either value is accepted here.
    const int flag = KOVMMediaCaptureViewerInspector::OdtSpecificAllowed();
    ASSERT_TRUE(flag == 0 || flag == 1);
    ScopedEnv generic("KOVPrintODTForceGeneric", flag ? "" : nullptr);
    // Built under the changed environment: if construction read the variable again, the shared
    // flag could differ from the one noted above.
    KOVMMediaCaptureViewer second;
    EXPECT_EQ(KOVMMediaCaptureViewerInspector::OdtSpecificAllowed(), flag);
}

TEST(CaptureViewerOptions, WithoutViewerOrSupportEveryGrabGivesNull) {
    KOVMMediaCaptureViewer capture(nullptr, KOVMMediaCaptureOffscreen, nullptr, nullptr);
    KOVMMediaCaptureViewerInspector inspect(capture);
    // With neither argument given, the constructor can pick up the process's current viewer. The
    // case under test then does not arise, so the test skips instead of failing.
    if (inspect.Viewer())
        GTEST_SKIP() << "a current viewer exists in this process";
    EXPECT_EQ(capture.GrabTiledViewer(100, 100), nullptr);
}

// Runs on the backend that needs no device; its teardown also counts live platform objects, so
// every picture or tile a test receives has to be released.
class CaptureViewerConstruction : public KOVNullBackendTest {};

TEST_F(CaptureViewerConstruction, ViewerSupportAndCurrentViewer) {
    KOVTestViewer view(64, 48, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVSupport* support = view.Viewer()->GetSupport();
    {
        KOVMMediaCaptureViewer capture(view.Viewer(), KOVMMediaCaptureWindow, nullptr, support);
        KOVMMediaCaptureViewerInspector inspect(capture);
        EXPECT_EQ(inspect.Viewer(), view.Viewer());
        EXPECT_EQ(inspect.Support(), nullptr); // a viewer makes the support argument moot
        EXPECT_EQ(inspect.CaptureMode(), KOVMMediaCaptureWindow);
    }
    {
        // A support given on its own keeps the constructor from falling back on the current
        // viewer, which the default-constructed capture below does.
        KOVMMediaCaptureViewer capture(nullptr, KOVMMediaCaptureOffscreen, nullptr, support);
        KOVMMediaCaptureViewerInspector inspect(capture);
        EXPECT_EQ(inspect.Viewer(), nullptr); // even though a current viewer exists
        EXPECT_EQ(inspect.Support(), support);
    }
    {
        KOVMMediaCaptureViewer capture;
        KOVMMediaCaptureViewerInspector inspect(capture);
        EXPECT_EQ(inspect.Viewer(), KOVViewer::GetCurrentViewer());
        EXPECT_EQ(inspect.Support(), nullptr);
    }
}

TEST_F(CaptureViewerConstruction, BareSupportIsCapturedTileByTile) {
    KOVTestViewer view(64, 48, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVMMediaCaptureViewer capture(nullptr, KOVMMediaCaptureOffscreen, nullptr, view.Viewer()->GetSupport());
    KOVMMediaCaptureViewerInspector inspect(capture);
    // The picture is twice the 64 x 48 view in each direction (128 / 64 and 96 / 48), hence the 2
    // by 2 tiles expected below.
    KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(128, 96));
    ASSERT_TRUE(grabbed);
    EXPECT_EQ(inspect.TileColumns(), 2);
    EXPECT_EQ(inspect.TileRows(), 2);
}

// An empty capture area (accepted by the viewport rule) has no picture, whichever path the grab
// takes: a bare support's is always tiled, a viewer without a 3D viewpoint's goes straight to
// the area's grab.
TEST_F(CaptureViewerConstruction, EmptyCaptureAreaGivesNull) {
    KOVTestViewer part(64, 48, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVTestViewer drawing(64, 48, KOVTestLayout::Single2D, KOV3DViewpoint::Perspective);
    // No width and no height, no width only, and no height only: one zero side is enough to leave
    // nothing to draw.
    const Rect areas[] = {{5, 5, 5, 5}, {0, 0, 0, 30}, {10, 20, 40, 20}};
    for (const Rect& area : areas) {
        for (int withoutTiling = 0; withoutTiling < 2; ++withoutTiling) {
            ScopedEnv tiling("CAPTURE_WITHOUT_TILING", withoutTiling ? "1" : nullptr);
            // A new capture for each turn, so that the empty area is its first accepted viewport
            // and becomes the initial area as well.
            KOVMMediaCaptureViewer bare(nullptr, KOVMMediaCaptureOffscreen, nullptr,
                                        part.Viewer()->GetSupport());
            bare.SetCaptureViewerViewport(area.xmin, area.ymin, area.xmax, area.ymax);
            // The temporary KOVRef takes the reference of a picture returned by mistake, so a
            // failure here does not also show up as a leak at teardown.
            EXPECT_EQ(KOVRef<KOVPixelImage>(bare.GrabTiledViewer(128, 96)).get(), nullptr)
                << "bare support, area " << area.xmin << "," << area.ymin << "," << area.xmax << ","
                << area.ymax;
            KOVMMediaCaptureViewer flat(drawing.Viewer());
            flat.SetCaptureViewerViewport(area.xmin, area.ymin, area.xmax, area.ymax);
            EXPECT_EQ(KOVRef<KOVPixelImage>(flat.GrabTiledViewer(128, 96)).get(), nullptr)
                << "2D viewer, area " << area.xmin << "," << area.ymin << "," << area.xmax << ","
                << area.ymax;
        }
    }
}

TEST_F(CaptureViewerConstruction, CopySharesTheTileList) {
    KOVTestViewer view(64, 48, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVMMediaCaptureViewer capture(view.Viewer());
    capture.SetImageList(1);
    KOVRef<KOVPixelImage> zeroed(capture.GrabTiledViewer(128, 96));
    KOVMMediaCaptureViewer copy(capture);
    int columns = 0, rows = 0;
    // The counts are needed for the release loop at the end; the list pointer itself is what the
    // other two captures are compared with.
    KOVPixelImage** list = capture.GetImageList(&columns, &rows, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(copy.GetImageList(nullptr, nullptr, nullptr, nullptr), list);
    // Default-constructed first, so that the assignment operator is exercised and not the copy
    // constructor again.
    KOVMMediaCaptureViewer assigned;
    assigned = capture;
    EXPECT_EQ(assigned.GetImageList(nullptr, nullptr, nullptr, nullptr), list);
    // All three captures hold the same array, so its tiles are released and the array freed
    // exactly once, and none of the captures may be asked for the list afterwards. Each tile
    // carries its own reference, which freeing the array would not drop; entries can be null.
    for (int i = 0; i < columns * rows; ++i)
        if (list[i])
            list[i]->Release();
    std::free(list);
}

TEST_F(CaptureViewerConstruction, ImageListGrabNeverHandsBackAnEarlierList) {
    KOVTestViewer view(64, 48, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVMMediaCaptureViewer capture(view.Viewer());
    capture.SetImageList(1);
    capture.SetCaptureViewerViewport(0, 0, 64, 48); // the whole area as the area of interest
    KOVRef<KOVPixelImage> first(capture.GrabTiledViewer(128, 96));
    int columns = 0, rows = 0;
    KOVPixelImage** list = capture.GetImageList(&columns, &rows, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    // The capture is not told that its list is being freed, so it still holds the old pointer when
    // the next grab starts; that grab has to clear it.
    for (int i = 0; i < columns * rows; ++i)
        if (list[i])
            list[i]->Release();
    std::free(list); // the host took it over and freed it
    // A grab that stops before it makes a list must not leave the freed one behind.
    ScopedEnv bound("CAPTURE_MAX_PIXEL", "0");
    // With the pixel bound at 0 this grab gives no picture, which is the early stop the test
    // needs.
    KOVRef<KOVPixelImage> second(capture.GrabTiledViewer(128, 96));
    EXPECT_FALSE(second);
    // Both variables still hold the first grid's counts, so the zeros below show that the call
    // reset them along with the list.
    EXPECT_EQ(capture.GetImageList(&columns, &rows, nullptr, nullptr), nullptr);
    EXPECT_EQ(columns, 0);
    EXPECT_EQ(rows, 0);
}

} // namespace
