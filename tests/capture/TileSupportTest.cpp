// How a grab prepares each offscreen support it draws with, and which viewpoints it finds, seen
// through a support that records its state when it is drawn. Needs no GL device: nothing is
// really drawn.
#include "KOV3DViewpoint.h"
#include "KOVMMediaCaptureViewer.h"
#include "KOVPixelImage.h"
#include "KOVRef.h"
#include "KOVSupport.h"
#include "KOVViewer.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SeenAtDraw {
    int width, height;
    int pendingSpritesMaps;
    short updateSpritesMaps;
    int jitteringSamples;
    int blanking;
    float secondProjection;
};

// A host's support: its offscreen supports copy its drawing state, as the platform's do, and
// start with the sprites maps it still has to rebuild.
class RecordingSupport : public KOVSupport {
public:
    RecordingSupport(float width, float height, KOVPixelImage* target, int pendingSpritesMaps,
                     std::vector<SeenAtDraw>& seen)
        : KOVSupport(width, height), _target(target), _pending(pendingSpritesMaps), _seen(seen) {
        if (_target)
            _target->AddRef();
        SetPendingSpritesMapsFlag(pendingSpritesMaps);
    }

    void Draw() override {
        _seen.push_back({static_cast<int>(GetDrawingWidth()), static_cast<int>(GetDrawingHeight()),
                         GetPendingSpritesMapsFlag(), GetUpdateSpritesMapsFlag(), GetNbJitteringSamples(),
                         GetBlankingPolygonMode(), GetSecondProjectionParameter()});
    }
    KOVPixelImage* GetTarget() const override { return _target; }

protected:
    ~RecordingSupport() override {
        if (_target)
            _target->Release();
    }
    KOVSupport* CreateOffscreenSupport(KOVPixelImage* target, int) override {
        auto* offscreen =
            new RecordingSupport(static_cast<float>(target->GetWidth()),
                                 static_cast<float>(target->GetHeight()), target, _pending, _seen);
        offscreen->CopyDrawingStateFrom(*this);
        offscreen->SetNbJitteringSamples(4);
        return offscreen;
    }

private:
    KOVPixelImage* _target;
    int _pending;
    std::vector<SeenAtDraw>& _seen;
};

struct SupportCase {
    const char* name;
    int width, height;         // requested of a 100 x 80 support
    const char* withoutTiling; // CAPTURE_WITHOUT_TILING
    int pendingSpritesMaps;    // of each new offscreen support
    float hostScale;           // the host support's second projection parameter
    float tileScale;           // expected on every support that draws a picture
};

class OffscreenSupports : public ::testing::TestWithParam<SupportCase> {};

// Every support that draws a picture of the grab (the tiles, or the single pass) has its
// pending sprites maps turned into an update, no jittering, the text blanking asked for, and
// the host's pixel scale: copied when nothing is stretched, multiplied when the request is.
TEST_P(OffscreenSupports, ArePreparedBeforeTheyDraw) {
    const SupportCase& c = GetParam();
    ScopedEnv tiling("CAPTURE_WITHOUT_TILING", c.withoutTiling);
    std::vector<SeenAtDraw> seen;
    auto* host = new RecordingSupport(100, 80, nullptr, c.pendingSpritesMaps, seen);
    host->SetSecondProjectionParameter(c.hostScale);
    {
        // Capture mode 1: the host's own support draws nothing itself, so every draw seen is
        // of a support the grab made for a picture.
        KOVMMediaCaptureViewer capture(nullptr, KOVMMediaCaptureWindow, nullptr, host);
        capture.SetTextBlankingMode(0);
        KOVRef<KOVPixelImage> picture(capture.GrabTiledViewer(c.width, c.height));
        ASSERT_TRUE(picture);
    }
    host->Release();
    ASSERT_FALSE(seen.empty());
    for (const SeenAtDraw& s : seen) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        EXPECT_EQ(s.pendingSpritesMaps, 0);
        EXPECT_EQ(s.updateSpritesMaps, c.pendingSpritesMaps ? 1 : 0);
        EXPECT_EQ(s.jitteringSamples, 0);
        EXPECT_EQ(s.blanking, 0);
        EXPECT_EQ(s.secondProjection, c.tileScale);
    }
}

const SupportCase kSupports[] = {
    {"TilesWithSpritesToUpdate", 300, 240, nullptr, 1, 1.f, 1.f},
    {"TilesWithNothingToUpdate", 300, 240, nullptr, 0, 1.f, 1.f},
    // 3000 x 2400 of 100 x 80 is not stretched: the host's value, not 0.99999994 times it.
    {"TilesCopyTheHostsScale", 3000, 2400, nullptr, 0, 2.5f, 2.5f},
    {"TilesCopyNoScaleSet", 3000, 2400, nullptr, 0, 0.f, 0.f},
    // Twice as wide as the area's proportions: tiles draw twice as wide pixels.
    {"StretchedTilesMultiply", 600, 240, nullptr, 0, 2.5f, 5.f},
    {"SinglePass", 300, 240, "1", 1, 2.5f, 2.5f},
};

INSTANTIATE_TEST_SUITE_P(Grabs, OffscreenSupports, ::testing::ValuesIn(kSupports),
                         [](const ::testing::TestParamInfo<SupportCase>& info) { return info.param.name; });

// A viewer whose layout lists no viewpoint entries: the grab falls back on the platform's
// duplicate list, and grabs the viewpoints found there.
class EmptyLayout : public KOVI3DMultiViewpointViewer {
public:
    void GetViewpointEntries(KOVRawCollPV& /*entries*/) override {}

protected:
    ~EmptyLayout() override = default;
};

class ViewerWithoutEntries : public KOVViewer {
public:
    explicit ViewerWithoutEntries(KOVSupport* support) : KOVViewer(support, 100, 80) {}
    KOVResult QueryInterface(const KOVIID& iid, void** out) override {
        if (out && &iid == &IID_KOVI3DMultiViewpointViewer) {
            *out = static_cast<KOVI3DMultiViewpointViewer*>(new EmptyLayout());
            return KOV_S_OK;
        }
        return KOVViewer::QueryInterface(iid, out);
    }

protected:
    ~ViewerWithoutEntries() override = default;
};

TEST(DuplicateViewpointList, StandsInForAnEmptyLayout) {
    for (bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "in the duplicate list" : "in no list");
        std::vector<SeenAtDraw> seen;
        auto* support = new RecordingSupport(100, 80, nullptr, 0, seen);
        auto* viewer = new ViewerWithoutEntries(support);
        support->Release();
        auto* camera = new KOV3DViewpoint();
        viewer->AddViewpoint(camera, 0, 0, 100, 80);
        KOVViewpointEntry entry(camera);
        vpListViewerDup.RemoveAll();
        if (listed)
            vpListViewerDup.Append(&entry);
        {
            KOVMMediaCaptureViewer capture(viewer, KOVMMediaCaptureWindow);
            KOVRef<KOVPixelImage> picture(capture.GrabTiledViewer(300, 240));
            EXPECT_TRUE(picture) << "composed either way, blank where no viewpoint was grabbed";
        }
        vpListViewerDup.RemoveAll();
        EXPECT_EQ(!seen.empty(), listed) << seen.size() << " tiles drawn";
        camera->Release();
        viewer->Release();
    }
}

} // namespace
