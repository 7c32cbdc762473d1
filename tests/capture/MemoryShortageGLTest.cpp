// Allocations that fail in the middle of a grab (the GL read-back of a picture, the upload of a
// large mesh) give null and leave the viewer as it was: a host under a memory limit must never
// die of an exception thrown through its own code.
#include "AllocationLimit.h"
#include "CaptureFixture.h"
#include "KOVImageCompare.h"

#include "KOV3DViewpoint.h"
#include "KOVMMediaCaptureViewer.h"
#include "KOVSupport.h"
#include "KOVViewer.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Read-backs of the window of these tests need 4.8 MB; everything else a grab allocates
// with operator new is far smaller (pixel images use the C allocator). An RGBA picture the
// right way round is read straight into its image: the supports here draw mirrored, so that
// their read-backs go through a buffer of their own, which a host short of memory may lack
// (the grabs keep the mirroring: no uniform background).
constexpr int kWindowW = 1200, kWindowH = 1000;
constexpr size_t kLargestAllocation = 4u << 20;

class MemoryShortage : public KOVCaptureTest {};

struct ShortageCase {
    const char* name;
    KOVTestLayout layout;
    int width, height;
    int multithread;
    int drawAhead = 0;
};

class ReadBackShortage : public MemoryShortage, public ::testing::WithParamInterface<ShortageCase> {};

TEST_P(ReadBackShortage, GivesNullAndPutsTheViewerBack) {
    const ShortageCase& c = GetParam();
    KOVTestViewer view(kWindowW, kWindowH, c.layout, KOV3DViewpoint::Perspective);
    view.Viewer()->GetSupport()->ActivateMirroring(1);
    KOVRef<KOVPixelImage> windowBefore = view.DrawWindow();
    auto grab = [&] {
        KOVMMediaCaptureViewer capture(view.Viewer());
        capture.SetMultiThreadMode(c.multithread);
        capture.SetDrawAheadMode(c.drawAhead);
        capture.SetUniformBackgroundMode(0, 1.f, 1.f, 1.f);
        return KOVRef<KOVPixelImage>(capture.GrabTiledViewer(c.width, c.height));
    };
    KOVRef<KOVPixelImage> before = grab(); // shaders and the scene are in place from here on
    ASSERT_TRUE(before);
    {
        KOVScopedAllocationLimit limit(kLargestAllocation);
        EXPECT_FALSE(grab());
        EXPECT_GT(limit.Refused(), 0) << "the test did not reach the read-back";
    }
    EXPECT_TRUE(
        KOVImagesMatch(*view.DrawWindow(), *windowBefore, 0.0, 0, std::string("shortage-window-") + c.name));
    KOVRef<KOVPixelImage> after = grab();
    ASSERT_TRUE(after);
    EXPECT_TRUE(KOVImagesMatch(*after, *before, 0.0, 0, std::string("shortage-after-") + c.name));
}

const ShortageCase kShortages[] = {
    {"SinglePass", KOVTestLayout::Single, kWindowW, kWindowH, 0},
    {"Tiled", KOVTestLayout::Single, 2 * kWindowW, 2 * kWindowH, 0},
    {"TiledMultithread", KOVTestLayout::Single, 2 * kWindowW, 2 * kWindowH, 1},
    // The next tile is drawing when a read-back fails: it is dropped with the grab.
    {"TiledDrawAhead", KOVTestLayout::Single, 2 * kWindowW, 2 * kWindowH, 0, 1},
    {"SideBySide", KOVTestLayout::SideBySide, kWindowW, kWindowH, 0}, // each viewpoint in one pass
};

INSTANTIATE_TEST_SUITE_P(Grabs, ReadBackShortage, ::testing::ValuesIn(kShortages),
                         [](const ::testing::TestParamInfo<ShortageCase>& info) { return info.param.name; });

// Tiles and single passes the right way round are read straight into their RGBA images: under
// the same limit such a grab needs no read-back buffer and gives the same picture.
TEST_F(MemoryShortage, PicturesReadIntoTheirOwnImagesNeedNoBuffer) {
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    for (const int scale : {1, 2}) {
        KOVMMediaCaptureViewer capture(view.Viewer());
        capture.SetDrawAheadMode(1);
        KOVRef<KOVPixelImage> before(capture.GrabTiledViewer(scale * kWindowW, scale * kWindowH));
        ASSERT_TRUE(before);
        KOVScopedAllocationLimit limit(kLargestAllocation);
        KOVRef<KOVPixelImage> limited(capture.GrabTiledViewer(scale * kWindowW, scale * kWindowH));
        ASSERT_TRUE(limited) << "scale " << scale;
        EXPECT_EQ(limit.Refused(), 0);
        EXPECT_TRUE(KOVImagesMatch(*limited, *before, 0.0, 0, "shortage-direct-" + std::to_string(scale)));
    }
}

// A grid of quads whose upload needs far more than the limit.
KOVRef<KOVScene> MakeLargeMeshScene(int cells) {
    KOVRef<KOVScene> scene(new KOVScene());
    KOVSceneMesh mesh;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            mesh.positions.insert(mesh.positions.end(), {float(i) / cells, float(j) / cells, 0.f});
            mesh.normals.insert(mesh.normals.end(), {0.f, 0.f, 1.f});
        }
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const uint32_t a = uint32_t(j * (cells + 1) + i), b = a + 1, d = a + uint32_t(cells + 1),
                           e = d + 1;
            mesh.indices.insert(mesh.indices.end(), {a, b, e, a, e, d});
        }
    scene->meshes.push_back(std::move(mesh));
    return scene;
}

// The scene's first draw uploads it; when that cannot be allocated the draw fails, the grab
// gives null, and the next draw uploads it afresh.
TEST_F(MemoryShortage, MeshUploadThatCannotBeAllocatedGivesNullAndIsRetried) {
    KOVRef<KOVScene> scene = MakeLargeMeshScene(400);
    KOVRef<KOVViewer> viewer(KOVViewer::Create(200, 160));
    KOVRef<KOV3DViewpoint> camera(MakePartCamera(scene.get(), KOV3DViewpoint::Perspective));
    viewer->AddViewpoint(camera.get(), 0, 0, 200, 160);
    {
        KOVScopedAllocationLimit limit(kLargestAllocation);
        KOVMMediaCaptureViewer capture(viewer.get());
        EXPECT_FALSE(KOVRef<KOVPixelImage>(capture.GrabTiledViewer(400, 320)));
        EXPECT_GT(limit.Refused(), 0) << "the test did not reach the upload";
    }
    KOVMMediaCaptureViewer capture(viewer.get());
    KOVRef<KOVPixelImage> grabbed(capture.GrabTiledViewer(400, 320));
    ASSERT_TRUE(grabbed);
    viewer.Reset();
}

// The platform's side: a draw that cannot allocate says so and leaves its target alone.
TEST_F(MemoryShortage, DrawThatCannotAllocateSaysSoAndKeepsItsTarget) {
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVSupport* support = view.Viewer()->GetSupport();
    support->ActivateMirroring(1);
    KOVRef<KOVPixelImage> drawn = view.DrawWindow();
    ASSERT_FALSE(support->LastDrawFailed());
    KOVPixelImage* target = support->GetTarget();
    std::memset(target->GetPixelsToModify(), 7, target->GetByteCount());
    {
        KOVScopedAllocationLimit limit(kLargestAllocation);
        support->Draw();
        EXPECT_TRUE(support->LastDrawFailed());
    }
    EXPECT_EQ(target->GetPixelsToRead()[0], 7);
    EXPECT_EQ(target->GetPixelsToRead()[target->GetByteCount() - 1], 7);
    support->Draw();
    EXPECT_FALSE(support->LastDrawFailed());
    EXPECT_TRUE(KOVImagesMatch(*target, *drawn, 0.0, 0, "shortage-redrawn"));
}

} // namespace
