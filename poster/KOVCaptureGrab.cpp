#include "KOVCaptureGrab.h"

#include "KOVCapturePicture.h"
#include "KOVMMediaCaptureViewer.h"
#include "KOVProgressBar.h"

#include <chrono>
#include <cstdlib>

namespace {

// The pixel callback takes no user data, so the tiles of the running grab are collected
// through this pointer, set only while GrabTiledViewer runs.
std::vector<KOVDeliveredTile>* s_deliveredTiles = nullptr;
const KOVTileSink* s_tileSink = nullptr; // or handed on as they come

// The callback owns one reference to each tile it receives.
void CollectTile(int /*columns*/, int /*rows*/, KOVPixelImage* tile, float x, float y) {
    if (!tile)
        return;
    if (s_tileSink) {
        (*s_tileSink)(*tile, x, y);
        tile->Release();
        return;
    }
    if (!s_deliveredTiles) {
        tile->Release();
        return;
    }
    KOVDeliveredTile delivered;
    delivered.tile.Reset(tile);
    delivered.x = x;
    delivered.y = y;
    s_deliveredTiles->push_back(std::move(delivered));
}

class ScopedHooks {
public:
    ScopedHooks(std::vector<KOVDeliveredTile>* tiles, const KOVTileSink* sink, KOVProgressBar* bar) {
        s_deliveredTiles = tiles;
        s_tileSink = sink;
        KOVProgressBar::SetCurrent(bar);
    }
    ~ScopedHooks() {
        s_deliveredTiles = nullptr;
        s_tileSink = nullptr;
        KOVProgressBar::SetCurrent(nullptr);
    }
    ScopedHooks(const ScopedHooks&) = delete;
    ScopedHooks& operator=(const ScopedHooks&) = delete;
};

void Configure(KOVMMediaCaptureViewer& capture, const KOVCaptureOptions& o, bool progress, bool sink) {
    using T = KOVCaptureOptions::Tiles;
    KOVApplyPictureOptions(capture, o);
    capture.SetProgessIndicator(progress ? 1 : 0);
    capture.SetImageList(o.tiles == T::Memory || o.tiles == T::Files ? 1 : 0);
    capture.SetCallbackPixel(o.tiles == T::Callback || sink ? &CollectTile : nullptr);
    // Tiles going straight into a file need no picture of them in memory, nor an RGB copy of
    // each: the strips take the colours of the RGBA tiles as they copy them.
    capture.SetTileDeliveryOnly(sink ? 1 : 0);
    constexpr int fourBytes = 1; // the capture's image format option that keeps RGBA
    if (sink && KOVFormatCodeOf(o.imageFormat) == KOVPixelFormatRGB)
        capture.SetImageFormat(fourBytes);
}

// Takes the tile array over from the library: its references move into `outcome.list` and the
// array, made with the C allocator, is freed.
void TakeImageList(KOVMMediaCaptureViewer& capture, KOVGrabOutcome& outcome) {
    KOVPixelImage** list =
        capture.GetImageList(&outcome.columns, &outcome.rows, &outcome.listWidth, &outcome.listHeight);
    if (!list)
        return;
    const size_t count = outcome.columns > 0 && outcome.rows > 0
                             ? static_cast<size_t>(outcome.columns) * static_cast<size_t>(outcome.rows)
                             : 0;
    outcome.list.reserve(count);
    for (size_t i = 0; i < count; ++i)
        outcome.list.emplace_back(list[i]);
    std::free(list);
}

} // namespace

void KOVApplyPictureOptions(KOVMMediaCaptureViewer& capture, const KOVCaptureOptions& o) {
    if (o.hasViewport)
        capture.SetCaptureViewerViewport(o.viewport[0], o.viewport[1], o.viewport[2], o.viewport[3]);
    capture.SetImageFormat(o.imageFormat);
    capture.SetMultiThreadMode(o.multithread ? 1 : 0);
    capture.SetTextBlankingMode(o.textBlanking);
    capture.SetUniformBackgroundMode(o.uniformBackground ? 1 : 0, o.background[0], o.background[1],
                                     o.background[2]);
    capture.SetUniformBackgroundAlpha(o.transparentBackground ? 0.f : 1.f);
    capture.SetScreenSizeScaleMode(o.scaleScreenSizes ? 1 : 0);
    // The tools' tile callbacks and progress bars never look at the cameras: the device can
    // draw the next tile while the last one is copied.
    capture.SetDrawAheadMode(1);
}

KOVGrabOutcome KOVRunGrab(KOVViewer& viewer, const KOVCaptureOptions& options, KOVProgressBar* progress,
                          const KOVTileSink* sink) {
    const bool showProgress = progress && progress->IsActive();
    KOVMMediaCaptureViewer capture(&viewer, static_cast<KOVMMediaCaptureMode>(options.captureMode),
                                   showProgress ? &KOVProgressBar::Callback : nullptr);
    Configure(capture, options, showProgress, sink != nullptr);

    KOVGrabOutcome outcome;
    {
        ScopedHooks hooks(&outcome.delivered, sink, showProgress ? progress : nullptr);
        const auto start = std::chrono::steady_clock::now();
        outcome.image.Reset(capture.GrabTiledViewer(options.width, options.height));
        outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    outcome.tileFileFailures = capture.GetTileFileFailures();
    if (options.tiles == KOVCaptureOptions::Tiles::Memory || options.tiles == KOVCaptureOptions::Tiles::Files)
        TakeImageList(capture, outcome);
    else
        capture.GetImageList(&outcome.columns, &outcome.rows, nullptr, nullptr);
    return outcome;
}
