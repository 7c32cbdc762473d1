// A tiled grab through the backend that needs no device: each tile comes out as one block of
// its camera's colour, so where each tile lands, and that every tile got a camera of its own,
// can be seen without drawing anything.
#include "CaptureFixture.h"

#include "KOV3DViewpoint.h"
#include "KOVMMediaCaptureViewer.h"
#include "KOVNullBackend.h"
#include "KOVPixelImage.h"
#include "KOVVisBackend.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The first pixel's value when every pixel of the image has it, else -1.
long UniformValue(const KOVPixelImage& image) {
    const int b = image.GetBytesPerPixel();
    const unsigned char* p = image.GetPixelsToRead();
    const size_t count = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
    for (size_t i = 1; i < count; ++i)
        if (std::memcmp(p, p + i * b, b) != 0)
            return -1;
    long value = 0;
    for (int k = 0; k < b; ++k)
        value = value << 8 | p[k];
    return value;
}

class NullTiledGrab : public KOVNullBackendTest {};

TEST_F(NullTiledGrab, EachTileIsItsOwnCamerasBlockInItsPlaceOfTheGrid) {
    KOVTestViewer view(200, 160, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVRef<KOVPixelImage> picture(KOVMMediaCaptureViewer(view.Viewer()).GrabTiledViewer(575, 460));
    ASSERT_TRUE(picture);
    KOVMMediaCaptureViewer capture(view.Viewer());
    capture.SetImageList(1);
    KOVRef<KOVPixelImage> zeroed(capture.GrabTiledViewer(575, 460)); // the tiles are handed over instead
    int columns = 0, rows = 0;
    KOVPixelImage** list = capture.GetImageList(&columns, &rows, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_GE(columns * rows, 4) << "a grid, not one pass";

    // The tiles put together row by row from the bottom are the composed picture...
    KOVRef<KOVPixelImage> assembled = AssembleTiles(list, columns, rows, 575, 460);
    ASSERT_TRUE(assembled);
    EXPECT_EQ(std::memcmp(assembled->GetPixelsToRead(), picture->GetPixelsToRead(), picture->GetByteCount()),
              0);
    // ...and each is one block of a colour no other tile has: a camera moved for it alone.
    std::set<long> colours;
    for (int i = 0; i < columns * rows; ++i) {
        SCOPED_TRACE("tile " + std::to_string(i));
        const long value = UniformValue(*list[i]);
        EXPECT_NE(value, -1) << "not one block";
        EXPECT_TRUE(colours.insert(value).second) << "the colour of another tile";
        list[i]->Release();
    }
    std::free(list);
}

TEST_F(NullTiledGrab, PutsTheCamerasBackAndTheWindowDrawsTheirColours) {
    KOVTestViewer view(200, 160, KOVTestLayout::Mixed3D2D, KOV3DViewpoint::Perspective);
    const ViewerState before = StateOf(view);
    KOVRef<KOVPixelImage> window = view.DrawWindow();
    ASSERT_TRUE(window);
    KOVMMediaCaptureViewer capture(view.Viewer());
    KOVRef<KOVPixelImage> picture(capture.GrabTiledViewer(800, 640));
    ASSERT_TRUE(picture);
    ExpectSameState(StateOf(view), before);
    // The window's picture is the part's and the drawing's colours side by side, before and after the grab.
    KOVRef<KOVPixelImage> again = view.DrawWindow();
    EXPECT_EQ(std::memcmp(window->GetPixelsToRead(), again->GetPixelsToRead(), window->GetByteCount()), 0);
    const uint32_t left = KOVNullCameraColour(*view.Viewpoints()[0]);
    const uint32_t right = KOVNullCameraColour(*view.Viewpoints()[1]);
    EXPECT_NE(left, right);
    const auto rgbAt = [&](int x, int y) {
        const unsigned char* p = window->GetPixelsToRead() + (size_t(y) * window->GetWidth() + x) * 4;
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    EXPECT_EQ(rgbAt(10, 80), left);
    EXPECT_EQ(rgbAt(190, 80), right);
}

} // namespace
