// Copy threads compose the tiles; the picture must not depend on them.
#include "CaptureFixture.h"
#include "KOVImageCompare.h"

#include "KOV3DViewpoint.h"
#include "KOVMMediaCaptureViewer.h"

namespace {

constexpr int kWindowW = 200, kWindowH = 160;

class Multithread : public KOVCaptureTest {};

TEST_F(Multithread, PictureIsByteIdenticalToSingleThread) {
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVMMediaCaptureViewer single(view.Viewer());
    KOVRef<KOVPixelImage> one(single.GrabTiledViewer(575, 460));
    KOVMMediaCaptureViewer threaded(view.Viewer());
    threaded.SetMultiThreadMode(1);
    KOVRef<KOVPixelImage> many(threaded.GrabTiledViewer(575, 460));
    ASSERT_TRUE(one && many);
    EXPECT_TRUE(KOVImagesMatch(*many, *one, 0.0, 0, "multithread"));
}

TEST_F(Multithread, ManyMoreTilesThanCores) {
    // A buffer limit of 16 pixels makes hundreds of tiles, so copy threads are joined on the way.
    ScopedEnv limit("KOV_MAX_PBUFFER_SIZE", "16x16");
    KOVTestViewer view(64, 48, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVMMediaCaptureViewer single(view.Viewer());
    KOVRef<KOVPixelImage> one(single.GrabTiledViewer(130, 98));
    KOVMMediaCaptureViewer threaded(view.Viewer());
    threaded.SetMultiThreadMode(1);
    KOVRef<KOVPixelImage> many(threaded.GrabTiledViewer(130, 98));
    ASSERT_TRUE(one && many);
    EXPECT_TRUE(KOVImagesMatch(*many, *one, 0.0, 0, "multithread-many-tiles"));
}

} // namespace
