// What a pixel callback sees of the cameras while a grab draws ahead, on the backend that
// needs no device: the pictures themselves are compared in DrawAheadGLTest.cpp.
#include "CaptureFixture.h"

#include "KOV2DViewpoint.h"
#include "KOV3DViewpoint.h"
#include "KOVMMediaCaptureViewer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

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

class DrawAheadCallback : public KOVNullBackendTest {};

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
