// A tile drawn with the camera moved onto it must be the matching crop of one large picture:
// this is what lets a tiled capture equal a direct render.
#include "KOVGLDevice.h"
#include "KOVGLTestPictures.h"
#include "KOVGLTestScene.h"
#include "KOVGLTileMoves.h"
#include "KOVImageCompare.h"
#include "KOVVisInfiniteEnvPrintOverload.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

enum class Camera { Perspective, Parallel, Drawing };

struct TileCase {
    const char* name;
    Camera camera;
    int tiles;                // tiles per side
    float scale;              // tile width / window width
    int samples = 1;          // multisamples of every target
    bool transparent = false; // uniform background of alpha 0
    float scaleY = 0;         // tile height / window height; 0: as the width
    float ScaleY() const { return scaleY > 0.f ? scaleY : scale; }
    // Tiles, and the large picture, in other proportions than the window show it stretched.
    float PixelScale() const { return scale / ScaleY(); }
    bool screenSizes = false; // labels, lines and points scaled by the picture's magnification
};

// A window of 160 x 120; tiles of the window's shape, or stretched.
constexpr int WindowW = 160, WindowH = 120;
// Rasterisation of the moved frusta may round a few edge pixels the other way; nothing else
// may differ. Channel values may differ by rounding of the gradient and shading.
constexpr double MaxDifferingFraction = 0.0001;
constexpr int ChannelTolerance = 2;

class TileExactness : public ::testing::TestWithParam<TileCase> {};

KOVViewpoint* MakeViewpoint(const TileCase& c, KOVScene& scene) {
    KOVViewpoint* camera = nullptr;
    if (c.camera == Camera::Drawing)
        camera = KOVGLTestScene::MakeDrawingCamera(scene);
    else
        camera = KOVGLTestScene::MakeCamera(scene, c.camera == Camera::Perspective ? 1 : 0);
    // The line, point and label sit on the corner of the first tile: they cross both borders.
    const float cornerX = static_cast<float>(WindowW) / static_cast<float>(c.tiles);
    const float cornerY =
        static_cast<float>(WindowH) - static_cast<float>(WindowH) / static_cast<float>(c.tiles);
    KOVGLTestScene::AddFeaturesAt(scene, *camera, cornerX, cornerY, WindowW, WindowH,
                                  static_cast<float>(c.tiles) * c.scale);
    return camera;
}

void MoveOntoTile(KOVViewpoint& camera, const TileCase& c, int column, int row) {
    if (auto* camera3D = dynamic_cast<KOV3DViewpoint*>(&camera))
        KOVGLTileMoves::MoveOntoTile(*camera3D, WindowW, WindowH, c.tiles, c.tiles, column, row);
    else
        KOVGLTileMoves::MoveOntoTile(static_cast<KOV2DViewpoint&>(camera), WindowW, WindowH, c.tiles, c.tiles,
                                     column, row);
}

TEST_P(TileExactness, EveryTileEqualsItsCropOfTheLargePicture) {
    const TileCase& c = GetParam();
    KOVRef<KOVViewer> viewer(KOVViewer::Create(WindowW, WindowH));
    if (!viewer)
        KOV_NO_GL_DEVICE("");
    KOVRef<KOVScene> scene(c.camera == Camera::Drawing ? KOVGLTestScene::MakeDrawing()
                                                       : KOVGLTestScene::MakeModel());
    KOVRef<KOVViewpoint> camera(MakeViewpoint(c, *scene));
    viewer->AddViewpoint(camera.get(), 0, 0, 0, 0);
    viewer->GetSupport()->SetBlankingPolygonMode(1);
    viewer->GetSupport()->SetNbMultisamples(c.samples);
    if (c.screenSizes) // the large picture and its tiles alike, by the vertical magnification
        viewer->GetSupport()->SetScreenSizeScale(static_cast<float>(c.tiles) * c.ScaleY());
    if (c.transparent) {
        KOVRef<KOVVisInfiniteEnvPrintOverload> clear(KOVVisInfiniteEnvPrintOverload::Create());
        clear->SetUniformBackgroundMode(255, 255, 255, 0);
        viewer->GetSupport()->SetBackgroundOverload(clear.get());
    }
    viewer->GetSupport()->SetSecondProjectionParameter(c.PixelScale());

    const int tileW = static_cast<int>(std::lround(WindowW * c.scale));
    const int tileH = static_cast<int>(std::lround(WindowH * c.ScaleY()));
    KOVRef<KOVPixelImage> large = KOVGLDrawPicture(*viewer->GetSupport(), tileW * c.tiles, tileH * c.tiles);
    ASSERT_TRUE(large);
    camera->SetGLViewport(0, 0, 0, 0);

    KOVRef<KOVViewpoint> saved(camera->FullClone());
    int64_t differing = 0;
    for (int row = 0; row < c.tiles; ++row) {
        for (int column = 0; column < c.tiles; ++column) {
            MoveOntoTile(*camera, c, column, row);
            KOVRef<KOVPixelImage> tile = KOVGLDrawPicture(*viewer->GetSupport(), tileW, tileH);
            ASSERT_TRUE(tile);
            KOVRef<KOVPixelImage> crop(
                large->CreateSubImage(column * tileW, row * tileH, (column + 1) * tileW, (row + 1) * tileH));
            ASSERT_TRUE(crop);
            const std::string name =
                std::string("tile-") + c.name + "-" + std::to_string(column) + "-" + std::to_string(row);
            if (c.samples == 1) {
                EXPECT_TRUE(KOVImagesMatch(*tile, *crop, MaxDifferingFraction, ChannelTolerance, name));
            } else {
                // A sample lying exactly on an edge is decided by rounding, which a moved frustum
                // may do the other way; with several samples a pixel such ties are that much more
                // frequent (each worth a fraction of a pixel), so the budget is the whole
                // picture's, as a capture's is, and every tile must be free of seams.
                EXPECT_TRUE(KOVImageHasNoSeamAgainst(*tile, *crop, ChannelTolerance, name));
                differing += KOVCompareImages(*tile, *crop, ChannelTolerance).differingPixels;
            }
            *camera = *saved;
        }
    }
    const double total = static_cast<double>(tileW) * tileH * c.tiles * c.tiles;
    EXPECT_LE(static_cast<double>(differing), MaxDifferingFraction * total)
        << differing << " of " << total << " pixels differ";
}

const TileCase Cases[] = {
    {"perspective_2", Camera::Perspective, 2, 1.f},
    {"perspective_3", Camera::Perspective, 3, 1.f},
    {"perspective_4_large", Camera::Perspective, 4, 1.5f},
    {"parallel_2", Camera::Parallel, 2, 1.f},
    {"parallel_3_large", Camera::Parallel, 3, 1.5f},
    {"drawing_2", Camera::Drawing, 2, 1.f},
    {"drawing_3_large", Camera::Drawing, 3, 1.5f},
    // Each pixel keeps its own samples, so multisampled tiles are crops as well; a transparent
    // background's premultiplied edges resolve alike.
    {"perspective_3_samples4", Camera::Perspective, 3, 1.f, 4},
    {"parallel_2_large_samples8", Camera::Parallel, 2, 1.5f, 8},
    {"drawing_3_samples4", Camera::Drawing, 3, 1.f, 4},
    {"perspective_2_transparent_samples4", Camera::Perspective, 2, 1.f, 4, true},
    {"drawing_2_transparent", Camera::Drawing, 2, 1.f, 1, true},
    // 16:9 and portrait tiles of the 4:3 window: the line, point and label stay whole and in
    // their shapes across the stretched tiles' borders.
    {"perspective_3_wide", Camera::Perspective, 3, 1.5f, 1, false, 1.125f},
    {"parallel_2_tall", Camera::Parallel, 2, 0.75f, 1, false, 1.4f},
    {"drawing_3_wide", Camera::Drawing, 3, 1.5f, 1, false, 1.125f},
    // The label, line and point on the first tile's corner at three times their size.
    {"perspective_3_sizes", Camera::Perspective, 3, 1.f, 1, false, 0.f, true},
    {"parallel_2_large_sizes_samples4", Camera::Parallel, 2, 1.5f, 4, false, 0.f, true},
    {"drawing_3_sizes", Camera::Drawing, 3, 1.f, 1, false, 0.f, true},
    {"perspective_3_wide_sizes", Camera::Perspective, 3, 1.5f, 1, false, 1.125f, true},
};

INSTANTIATE_TEST_SUITE_P(Cameras, TileExactness, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TileCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
