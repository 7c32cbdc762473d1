// The combined grid of an image-list grab, built from the tile lists of each viewpoint.
#include "CaptureFixture.h"
#include "KOVMMediaCombinedTileList.h"
#include "KOVMMediaTileFiles.h"
#include "TempDir.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A viewpoint's tile list as GrabbingViewer leaves it: a C array of tiles holding one
// reference each. Each tile's width is its own number, so a test can tell them apart.
struct TileList {
    KOVPixelImage** list;
    std::vector<KOVPixelImage*> tiles;
};

TileList MakeList(int columns, int rows, int firstNumber) {
    TileList t;
    t.list =
        static_cast<KOVPixelImage**>(std::calloc(size_t(columns) * size_t(rows), sizeof(KOVPixelImage*)));
    for (int i = 0; i < columns * rows; ++i) {
        t.list[i] = new KOVPixelImage(firstNumber + i, 1, KOVPixelFormatRGB);
        t.tiles.push_back(t.list[i]);
    }
    return t;
}

std::vector<int> Numbers(KOVPixelImage** combined, int count) {
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i)
        numbers.push_back(combined[i] ? combined[i]->GetWidth() : 0);
    return numbers;
}

void ReleaseCombined(KOVPixelImage** combined, int count) {
    for (int i = 0; i < count; ++i)
        if (combined[i])
            combined[i]->Release();
    std::free(combined);
}

class CombinedTileList : public ::testing::Test {
protected:
    void SetUp() override { _live = KOVBaseUnknown::GetLiveObjectCount(); }
    void TearDown() override {
        EXPECT_EQ(KOVBaseUnknown::GetLiveObjectCount(), _live) << "tiles left alive";
        EXPECT_TRUE(_failures.empty()) << "a tile file reported as failed";
    }
    ScopedEnv _noFiles{"CAPTURE_VIEWER_WITH_FILES", nullptr};
    std::vector<KOVMMediaTileFileFailure> _failures; // tile files the grab could not write

private:
    long _live = 0;
};

TEST_F(CombinedTileList, OneViewpointKeepsItsGrid) {
    KOVMMediaCombinedTileList combined;
    TileList a = MakeList(3, 2, 1);
    combined.TakeOver(0, {0, 0, 1000, 800}, a.list, 3, 2, 0.f, 0.f);
    EXPECT_EQ(a.list, nullptr); // taken over
    KOVPixelImage** grid = combined.Assemble(1000, 800, _failures);
    ASSERT_EQ(combined.Columns(), 3);
    ASSERT_EQ(combined.Rows(), 2);
    EXPECT_EQ(Numbers(grid, 6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    ReleaseCombined(grid, 6);
}

// Cell centres and viewport ends are worked out in 64 bits: a wide drawing area in a fine grid,
// or a viewport at the end of the int range, passes the int range on the way.
TEST_F(CombinedTileList, WideAreasAndViewportsAtTheEndOfTheIntRange) {
    {
        constexpr int kColumns = 1100, kWide = 1 << 21; // kWide * (2 * 1099 + 1) > INT_MAX
        KOVMMediaCombinedTileList combined;
        TileList a = MakeList(kColumns, 1, 1);
        combined.TakeOver(0, {0, 0, kWide, 800}, a.list, kColumns, 1, 0.f, 0.f);
        KOVPixelImage** grid = combined.Assemble(kWide, 800, _failures);
        ASSERT_EQ(combined.Columns(), kColumns);
        std::vector<int> inOrder(kColumns);
        for (int i = 0; i < kColumns; ++i)
            inOrder[i] = i + 1;
        EXPECT_EQ(Numbers(grid, kColumns), inOrder);
        ReleaseCombined(grid, kColumns);
    }
    for (const KOVMMediaCombinedTileList::GLViewport far :
         {KOVMMediaCombinedTileList::GLViewport{INT_MAX - 10, 0, 100, 800}, {0, INT_MAX - 10, 1000, 100}}) {
        KOVMMediaCombinedTileList combined;
        TileList a = MakeList(1, 1, 1);
        combined.TakeOver(0, far, a.list, 1, 1, 0.f, 0.f);
        KOVPixelImage** grid = combined.Assemble(1000, 800, _failures);
        EXPECT_EQ(Numbers(grid, 1), (std::vector<int>{0})) << "no cell lies in a viewport outside the area";
        ReleaseCombined(grid, 1);
    }
}

TEST_F(CombinedTileList, SideBySideViewpointsAddTheirColumns) {
    KOVMMediaCombinedTileList combined;
    TileList left = MakeList(2, 3, 1), right = MakeList(2, 3, 11);
    combined.TakeOver(0, {0, 0, 500, 800}, left.list, 2, 3, 0.f, 0.f);
    combined.TakeOver(1, {500, 0, 500, 800}, right.list, 2, 3, 1000 * 0.278f, 0.f);
    KOVPixelImage** grid = combined.Assemble(1000, 800, _failures);
    ASSERT_EQ(combined.Columns(), 4);
    ASSERT_EQ(combined.Rows(), 3);
    EXPECT_EQ(Numbers(grid, 12), (std::vector<int>{1, 2, 11, 12, 3, 4, 13, 14, 5, 6, 15, 16}));
    ReleaseCombined(grid, 12);
}

TEST_F(CombinedTileList, TileCoveringSeveralCellsIsListedAtItsFirstCell) {
    KOVMMediaCombinedTileList combined;
    // Two stacked viewpoints: the bottom one in two columns, the top one in a single tile.
    TileList bottom = MakeList(2, 1, 1), top = MakeList(1, 1, 21);
    combined.TakeOver(0, {0, 0, 1000, 400}, bottom.list, 2, 1, 0.f, 0.f);
    combined.TakeOver(1, {0, 400, 1000, 400}, top.list, 1, 1, 0.f, 400 * 0.278f);
    KOVPixelImage** grid = combined.Assemble(1000, 800, _failures);
    ASSERT_EQ(combined.Columns(), 2);
    ASSERT_EQ(combined.Rows(), 2);
    EXPECT_EQ(Numbers(grid, 4), (std::vector<int>{1, 2, 21, 0}));
    ReleaseCombined(grid, 4);
}

TEST_F(CombinedTileList, LayoutListedTopRowFirstKeepsEveryRow) {
    KOVMMediaCombinedTileList combined;
    TileList top = MakeList(1, 1, 21), bottom = MakeList(2, 1, 1);
    combined.TakeOver(0, {0, 400, 1000, 400}, top.list, 1, 1, 0.f, 400 * 0.278f);
    combined.TakeOver(1, {0, 0, 1000, 400}, bottom.list, 2, 1, 0.f, 0.f);
    KOVPixelImage** grid = combined.Assemble(1000, 800, _failures);
    ASSERT_EQ(combined.Columns(), 1);
    ASSERT_EQ(combined.Rows(), 2);
    // One combined column: its centre (x 500) falls in the bottom viewpoint's second tile.
    EXPECT_EQ(Numbers(grid, 2), (std::vector<int>{2, 21}));
    ReleaseCombined(grid, 2); // tile 1, taken by no cell, is released by the list
}

TEST_F(CombinedTileList, CellOutsideEveryViewpointKeepsItsPlace) {
    KOVMMediaCombinedTileList combined;
    // A viewpoint in the left half only, with two tiles: the combined grid is 2 by 1 and
    // its right cell lies in no viewpoint.
    TileList left = MakeList(2, 2, 1);
    combined.TakeOver(0, {0, 0, 500, 800}, left.list, 2, 2, 0.f, 0.f);
    KOVPixelImage** grid = combined.Assemble(1000, 800, _failures);
    ASSERT_EQ(combined.Columns(), 2);
    ASSERT_EQ(combined.Rows(), 2);
    // Centres x 250 and 750: the first falls in the viewpoint's second column, the second in
    // nothing; each row keeps its own entries.
    EXPECT_EQ(Numbers(grid, 4), (std::vector<int>{2, 0, 4, 0}));
    ReleaseCombined(grid, 4); // tiles 1 and 3, taken by no cell, are released by the list
}

TEST_F(CombinedTileList, ViewpointWithoutAListAddsNothing) {
    KOVMMediaCombinedTileList combined;
    KOVPixelImage** none = nullptr;
    combined.TakeOver(0, {0, 0, 1000, 800}, none, 3, 3, 0.f, 0.f);
    KOVPixelImage** grid = combined.Assemble(1000, 800, _failures);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(combined.Columns(), 0);
    EXPECT_EQ(combined.Rows(), 0);
    std::free(grid);
}

TEST_F(CombinedTileList, TileFilesAreRenamedToTheirCombinedPlace) {
    TempDir dir;
    ScopedEnv tileDir("TILING_TEMP_DIRECTORY", dir.prefix().c_str());
    ScopedEnv files("CAPTURE_VIEWER_WITH_FILES", "1");
    // With tile files the lists hold only null entries; the tiles are in the files.
    for (int vp = 0; vp < 2; ++vp)
        for (int c = 1; c <= 2; ++c)
            for (int r = 1; r <= 3; ++r) {
                KOVRef<KOVPixelImage> tile(
                    new KOVPixelImage(10 * vp + 2 * (r - 1) + c, 1, KOVPixelFormatRGB));
                KOVMMediaTileFiles::Write(tile.get(), vp, c, r);
            }
    KOVMMediaCombinedTileList combined;
    for (int vp = 0; vp < 2; ++vp) {
        auto** list = static_cast<KOVPixelImage**>(std::calloc(6, sizeof(KOVPixelImage*)));
        combined.TakeOver(vp, {500 * vp, 0, 500, 800}, list, 2, 3, vp * 278.f, 0.f);
    }
    KOVPixelImage** grid = combined.Assemble(1000, 800, _failures);
    ASSERT_EQ(combined.Columns(), 4);
    EXPECT_EQ(Numbers(grid, 12), std::vector<int>(12, 0));
    std::free(grid);
    std::vector<int> numbers;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c) {
            const std::string path =
                dir.file("image_0_" + std::to_string(c) + "_" + std::to_string(r) + ".bmp");
            KOVRef<KOVPixelImage> tile(KOVPixelImage::CreateFromFile(KOVString(path.c_str()), 1, 0));
            numbers.push_back(tile ? tile->GetWidth() : 0);
        }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 11, 12, 3, 4, 13, 14, 5, 6, 15, 16}));
    struct stat info {};
    EXPECT_NE(::stat(dir.file("image_1_1_1.bmp").c_str(), &info), 0);
}

// Viewpoint 0 on the right: the left viewpoint's tile goes to image_0_1_1, the name of one of
// viewpoint 0's own tiles that a later cell still has to read.
TEST_F(CombinedTileList, RenamedFileNeverReplacesATileStillToBeRead) {
    TempDir dir;
    ScopedEnv tileDir("TILING_TEMP_DIRECTORY", dir.prefix().c_str());
    ScopedEnv files("CAPTURE_VIEWER_WITH_FILES", "1");
    const int numbers[2][2] = {{1, 2}, {21, 0}}; // viewpoint, column: tile number
    const int columns[2] = {2, 1};
    for (int vp = 0; vp < 2; ++vp)
        for (int c = 1; c <= columns[vp]; ++c) {
            KOVRef<KOVPixelImage> tile(new KOVPixelImage(numbers[vp][c - 1], 1, KOVPixelFormatRGB));
            KOVMMediaTileFiles::Write(tile.get(), vp, c, 1);
        }
    KOVMMediaCombinedTileList combined;
    const KOVMMediaCombinedTileList::GLViewport viewports[2] = {{500, 0, 500, 800}, {0, 0, 500, 800}};
    const float origins[2] = {278.f, 0.f};
    for (int vp = 0; vp < 2; ++vp) {
        auto** list = static_cast<KOVPixelImage**>(std::calloc(size_t(columns[vp]), sizeof(KOVPixelImage*)));
        combined.TakeOver(vp, viewports[vp], list, columns[vp], 1, origins[vp], 0.f);
    }
    std::free(combined.Assemble(1000, 800, _failures));
    ASSERT_EQ(combined.Columns(), 3);
    std::vector<int> found;
    for (int c = 1; c <= 3; ++c) {
        const std::string path = dir.file("image_0_" + std::to_string(c) + "_1.bmp");
        KOVRef<KOVPixelImage> tile(KOVPixelImage::CreateFromFile(KOVString(path.c_str()), 1, 0));
        found.push_back(tile ? tile->GetWidth() : 0);
    }
    EXPECT_EQ(found, (std::vector<int>{21, 1, 2}));
}

// Tiles that could not be written, or moved to their cell, are named by the cell's file, and a
// file left under a failed tile's name by an earlier grab never stands in for it.
TEST_F(CombinedTileList, FailedTileFilesAreNamedByTheirCellAndNoOlderFileStandsIn) {
    TempDir dir;
    ScopedEnv tileDir("TILING_TEMP_DIRECTORY", dir.prefix().c_str());
    ScopedEnv files("CAPTURE_VIEWER_WITH_FILES", "1");
    // Viewpoint 1's tile 2 failed; an older image_1_2_1.bmp is there. A folder squats on the
    // cell name of viewpoint 1's tile 1.
    for (int vp = 0; vp < 2; ++vp)
        for (int c = 1; c <= 2; ++c) {
            KOVRef<KOVPixelImage> tile(new KOVPixelImage(10 * vp + c, 1, KOVPixelFormatRGB));
            ASSERT_EQ(KOVMMediaTileFiles::Write(tile.get(), vp, c, 1), 0);
        }
    _failures.push_back({dir.file("image_1_2_1.bmp"), ENOSPC});
    ASSERT_EQ(::mkdir(dir.file("image_0_3_1.bmp").c_str(), 0700), 0);
    KOVMMediaCombinedTileList combined;
    for (int vp = 0; vp < 2; ++vp) {
        auto** list = static_cast<KOVPixelImage**>(std::calloc(2, sizeof(KOVPixelImage*)));
        combined.TakeOver(vp, {500 * vp, 0, 500, 800}, list, 2, 1, vp * 278.f, 0.f);
    }
    std::free(combined.Assemble(1000, 800, _failures));
    ASSERT_EQ(_failures.size(), 2u);
    EXPECT_EQ(_failures[0].path, dir.file("image_0_4_1.bmp"));
    EXPECT_EQ(_failures[0].error, ENOSPC);
    EXPECT_EQ(_failures[1].path, dir.file("image_0_3_1.bmp"));
    EXPECT_EQ(_failures[1].error, EISDIR);
    struct stat info {};
    EXPECT_NE(::stat(dir.file("image_0_4_1.bmp").c_str(), &info), 0) << "an older tile stood in";
    for (int c = 1; c <= 2; ++c) {
        const std::string path = dir.file("image_0_" + std::to_string(c) + "_1.bmp");
        KOVRef<KOVPixelImage> tile(KOVPixelImage::CreateFromFile(KOVString(path.c_str()), 1, 0));
        ASSERT_TRUE(tile) << path;
        EXPECT_EQ(tile->GetWidth(), c);
    }
    _failures.clear();
}

} // namespace
