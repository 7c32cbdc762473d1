// A multithread grab stopped with copy threads still running: every thread is joined before the
// grab returns null, and the next grab of the same viewer gives the whole picture again.
#include "CaptureFixture.h"
#include "KOVImageCompare.h"

#include "KOV3DViewpoint.h"
#include "KOVMMediaCaptureViewer.h"

namespace {

int StopAtHalf(int value, void* /*context*/) {
    return value >= 50 ? KOVMMediaGrabStop : KOVMMediaGrabContinue;
}

class MultithreadStop : public KOVCaptureTest {};

TEST_F(MultithreadStop, JoinsTheCopyThreadsAndGivesNull) {
    // Many small tiles, so that copy threads are at work when the stop comes.
    ScopedEnv limit("KOV_MAX_PBUFFER_SIZE", "16x16");
    KOVTestViewer view(64, 48, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVMMediaCaptureViewer threaded(view.Viewer());
    threaded.SetMultiThreadMode(1);
    threaded.SetProgressHandler(StopAtHalf, nullptr);
    KOVRef<KOVPixelImage> stopped(threaded.GrabTiledViewer(130, 98));
    EXPECT_FALSE(stopped);
    EXPECT_TRUE(threaded.WasStopped());

    KOVMMediaCaptureViewer single(view.Viewer());
    KOVRef<KOVPixelImage> expected(single.GrabTiledViewer(130, 98));
    threaded.SetProgressHandler(nullptr, nullptr);
    threaded.SetMultiThreadMode(1);
    KOVRef<KOVPixelImage> again(threaded.GrabTiledViewer(130, 98));
    ASSERT_TRUE(expected && again);
    EXPECT_TRUE(KOVImagesMatch(*again, *expected, 0.0, 0, "multithread-after-stop"));
}

} // namespace
