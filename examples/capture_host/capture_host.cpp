// A host that embeds KOVVisTiling: it builds a viewer on its own scene, grabs the picture at four
// times the window's size and writes it as a BMP file.
//   capture_host [OUT.bmp]
#include <KOVVisTiling/KOV3DViewpoint.h>
#include <KOVVisTiling/KOVMMediaCaptureSizeDialog.h>
#include <KOVVisTiling/KOVMMediaCaptureViewer.h>
#include <KOVVisTiling/KOVPixelImage.h>
#include <KOVVisTiling/KOVRef.h>
#include <KOVVisTiling/KOVScene.h>
#include <KOVVisTiling/KOVViewer.h>
#include <KOVVisTiling/KOVVisBackend.h>
#include <KOVVisTiling/KOVVisTilingVersion.h>

#include <cstdio>
#include <cstdlib>

namespace {
// A pyramid on a square base, with a label at its top.
KOVScene* MakePyramid() {
    auto* scene = new KOVScene();
    KOVSceneMesh mesh;
    mesh.positions = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0, 0, 0, 1.5f};
    mesh.normals = {-1, -1, 0.3f, 1, -1, 0.3f, 1, 1, 0.3f, -1, 1, 0.3f, 0, 0, 1};
    mesh.indices = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4, 0, 2, 1, 0, 3, 2};
    mesh.color = {0.2f, 0.5f, 0.8f, 1.f};
    scene->meshes.push_back(mesh);
    KOVSceneLabel label;
    label.anchor = {0.f, 0.f, 1.6f};
    label.text = "apex";
    scene->labels.push_back(label);
    return scene;
}

// The capture size a user would pick, asked of the capture size dialog. Headless here: the box
// is built and answered at once with OK; a host with windows shows it and waits. The box
// belongs to its parent once made and deletes itself after the answer; the variables it writes
// must outlive it. Its texts come from the installed resource files: no title, no install.
bool AskCaptureSize(int windowW, int windowH, int& width, int& height) {
    KOVDialog mainWindow(nullptr, "host", 0);
    float dpi = 0.f;
    int percent = 400;
    auto* box = new KOVMMediaCaptureSizeDialog(&mainWindow, windowW * 4, windowH * 4, 96.f, &width, &height,
                                               &dpi, 8192, &percent);
    const bool titled = !box->GetTitle().str().empty();
    std::printf("dialog '%s' ", box->GetTitle().str().c_str());
    box->UserPressOK();
    return titled;
}

// Pixels that differ from the top-left corner's: something was drawn.
long DrawnPixels(const KOVPixelImage& image) {
    const unsigned char* pixels = image.GetPixelsToRead();
    const int channels = image.GetBytesPerPixel();
    long drawn = 0;
    for (long i = 0; i < static_cast<long>(image.GetWidth()) * image.GetHeight(); ++i)
        for (int c = 0; c < channels && c < 3; ++c)
            if (pixels[i * channels + c] != pixels[c]) {
                ++drawn;
                break;
            }
    return drawn;
}
// Each tile a pixel callback gets is its own to release.
int g_tilesSeen = 0;
void CountTile(int /*columns*/, int /*rows*/, KOVPixelImage* tile, float /*x*/, float /*y*/) {
    ++g_tilesSeen;
    tile->Release();
}

// The tiles of a grab, kept as the embedding guide says: in image-list mode the host takes the
// array through GetImageList, releases every image in it and frees the array with free(), the
// C allocator's, which made it. Returns the number of tiles listed, or -1.
int GrabTileList(KOVViewer* viewer, int width, int height) {
    KOVMMediaCaptureViewer capture(viewer);
    capture.SetImageList(1);
    capture.SetCallbackPixel(CountTile);
    KOVRef<KOVPixelImage> picture(capture.GrabTiledViewer(width, height)); // blank: tiles went out
    int columns = 0, rows = 0;
    KOVPixelImage** tiles = capture.GetImageList(&columns, &rows, nullptr, nullptr);
    if (!tiles)
        return -1;
    int listed = 0;
    for (int i = 0; i < columns * rows; ++i)
        if (tiles[i]) {
            ++listed;
            tiles[i]->Release();
        }
    std::free(tiles);
    return listed == g_tilesSeen ? listed : -1;
}
} // namespace

int main(int argc, char** argv) {
    const int windowW = 400, windowH = 300;
    int captureW = 0, captureH = 0;
    if (!AskCaptureSize(windowW, windowH, captureW, captureH) || captureW != 1600 || captureH != 1200) {
        std::fprintf(stderr, "capture_host: the capture size dialog gave %d x %d, or has no texts\n",
                     captureW, captureH);
        return 1;
    }

    // The viewer holds its own references on what is added to it; the host releases its own.
    KOVRef<KOVViewer> viewer(KOVViewer::Create(windowW, windowH));
    if (!viewer) {
        std::fprintf(stderr, "capture_host: no viewer: %s\n", KOVGetVisBackendFailure());
        return 1;
    }
    KOVRef<KOVScene> scene(MakePyramid());
    KOVRef<KOV3DViewpoint> camera(new KOV3DViewpoint());
    camera->SetScene(scene.get());
    KOVMathPointf lo, hi;
    scene->GetBounds(lo, hi);
    camera->FrameBox(lo, hi, KOVMathDirectionf(-0.5f, 0.7f, -0.6f), KOVMathDirectionf(0.f, 0.f, 1.f));
    viewer->AddViewpoint(camera.get(), 0, 0, 0, 0);

    KOVMMediaCaptureViewer capture(viewer.get());
    KOVRef<KOVPixelImage> picture(capture.GrabTiledViewer(captureW, captureH));
    if (!picture) {
        std::fprintf(stderr, "capture_host: the grab gave no picture\n");
        return 1;
    }
    int columns = 0, rows = 0;
    capture.GetImageList(&columns, &rows, nullptr, nullptr);
    std::printf("KOVVisTiling %s (built against %s): ", KOVVisTilingVersion(), KOV_VISTILING_VERSION);
    std::printf("captured %d x %d from a %d x %d viewer in %d x %d tiles, %ld pixels drawn\n",
                picture->GetWidth(), picture->GetHeight(), windowW, windowH, columns, rows,
                DrawnPixels(*picture));
    if (picture->GetWidth() != captureW || picture->GetHeight() != captureH || DrawnPixels(*picture) == 0)
        return 1;
    const int listed = GrabTileList(viewer.get(), captureW, captureH);
    std::printf("and again as %d tiles, each handed out and listed\n", listed);
    if (listed < 1)
        return 1;
    if (argc > 1 && !WriteBMPPixelImage(picture.get(), KOVString(argv[1]), 0)) {
        std::fprintf(stderr, "capture_host: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
