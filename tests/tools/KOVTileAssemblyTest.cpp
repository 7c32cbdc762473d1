// kovcapture's own arithmetic: where the requested picture lies in the full one, and tiles put
// back together from a list or from callback positions.
#include "KOVTileAssembly.h"
#include "KOVCapturePicture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct FrameCase {
    const char* name;
    int gw, gh;
    bool hasArea;
    int area[4];
    int width, height, maxPixel;
    int fullWidth, fullHeight;
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(PictureFrame, FullPictureSizeFollowsTheAreaAndTheBound) {
    const FrameCase& c = GetParam();
    const KOVPictureFrame f =
        KOVMakePictureFrame(c.gw, c.gh, c.hasArea, c.area, c.width, c.height, c.maxPixel);
    EXPECT_EQ(f.fullWidth, c.fullWidth);
    EXPECT_EQ(f.fullHeight, c.fullHeight);
    EXPECT_EQ(f.width, c.width);
    EXPECT_EQ(f.height, c.height);
}

const FrameCase kFrames[] = {
    {"NoArea", 1000, 800, false, {0, 0, 0, 0}, 3000, 2400, 30000, 3000, 2400},
    {"NoAreaIsNeverBounded", 1000, 800, false, {0, 0, 0, 0}, 40000, 40000, 30000, 40000, 40000},
    {"QuarterArea", 800, 600, true, {0, 0, 400, 300}, 1000, 750, 30000, 2000, 1500},
    {"BoundedWide", 1000, 500, true, {0, 0, 100, 100}, 5000, 5000, 30000, 30000, 15000},
    {"BoundedLower", 1000, 500, true, {0, 0, 100, 100}, 5000, 5000, 20000, 20000, 10000},
    {"BoundedTall", 500, 1000, true, {0, 0, 100, 100}, 5000, 5000, 30000, 15000, 30000},
};

INSTANTIATE_TEST_SUITE_P(Sizes, PictureFrame, ::testing::ValuesIn(kFrames),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

KOVRef<KOVPixelImage> Tile(int width, int height, int format, unsigned char value) {
    KOVRef<KOVPixelImage> tile(new KOVPixelImage(width, height, format));
    for (size_t i = 0; i < tile->GetByteCount(); ++i)
        tile->GetPixelsToModify()[i] = value;
    return tile;
}

unsigned char At(const KOVPixelImage& image, int x, int line) {
    return image
        .GetPixelsToRead()[(static_cast<size_t>(line) * image.GetWidth() + x) * image.GetBytesPerPixel()];
}

// A 3 x 2 grid of uneven tiles (edge tiles narrower, as edge correction cuts them), listed row
// by row from the bottom: every pixel of the picture comes from the tile of its cell.
TEST(TileAssembly, ListPlacesTilesByIndexRowsFromTheBottom) {
    const int widths[3] = {4, 4, 2}, heights[2] = {3, 1};
    std::vector<KOVRef<KOVPixelImage>> list;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            list.push_back(
                Tile(widths[c], heights[r], KOVPixelFormatGrey, static_cast<unsigned char>(10 * r + c + 1)));
    std::string error;
    KOVRef<KOVPixelImage> picture(KOVAssembleTileList(list, 3, 2, 10, 4, KOVPixelFormatGrey, error));
    ASSERT_TRUE(picture) << error;
    for (int line = 0; line < 4; ++line)
        for (int x = 0; x < 10; ++x) {
            const int c = x < 4 ? 0 : x < 8 ? 1 : 2, r = line < 3 ? 0 : 1;
            EXPECT_EQ(At(*picture, x, line), 10 * r + c + 1) << x << "," << line;
        }
}

TEST(TileAssembly, ListThatDoesNotCoverThePictureIsRefused) {
    std::vector<KOVRef<KOVPixelImage>> list;
    list.push_back(Tile(5, 4, KOVPixelFormatGrey, 1));
    list.emplace_back(); // a cell whose tile was listed at an earlier one
    std::string error;
    EXPECT_EQ(KOVAssembleTileList(list, 2, 1, 10, 4, KOVPixelFormatGrey, error), nullptr);
    EXPECT_NE(error.find("cover 5x4 pixels, not the 10x4 picture"), std::string::npos) << error;
    EXPECT_EQ(KOVAssembleTileList(list, 3, 1, 10, 4, KOVPixelFormatGrey, error), nullptr);
    EXPECT_NE(error.find("2 entries for a grid of 3x1"), std::string::npos) << error;
}

// Positions come in the unit of the pixel size, summed in float: 0.278 mm pixels over a wide
// picture still land on their pixel.
TEST(TileAssembly, CallbackTilesLandAtTheirPositions) {
    std::vector<KOVDeliveredTile> tiles;
    const int tileW = 333, tileH = 2, columns = 3;
    float x = 0.f;
    for (int c = 0; c < columns; ++c) {
        KOVDeliveredTile t;
        t.tile = Tile(tileW, tileH, KOVPixelFormatRGB, static_cast<unsigned char>(c + 1));
        t.x = x;
        t.y = 0.f;
        x += 0.278f * tileW;
        tiles.push_back(std::move(t));
    }
    std::string error;
    KOVRef<KOVPixelImage> picture(
        KOVAssembleDeliveredTiles(tiles, columns * tileW, tileH, KOVPixelFormatRGBA, error));
    ASSERT_TRUE(picture) << error;
    for (int c = 0; c < columns; ++c) {
        EXPECT_EQ(At(*picture, c * tileW, 1), c + 1);
        EXPECT_EQ(At(*picture, c * tileW + tileW - 1, 0), c + 1);
    }
    // Tiles of three bytes a pixel are converted to the picture's four: alpha opaque.
    EXPECT_EQ(picture->GetPixelsToRead()[3], 255);
}

} // namespace
