#include "KOVCaptureGrab.h"

#include "KOVCapturePicture.h"
#include "KOVJobProgress.h"
#include "KOVMMediaCaptureViewer.h"
#include "KOVViewer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace {

// What the grab's handlers reach through their context: where the tiles go and who follows
// the progress. Each viewpoint is grabbed on its own and reports 0 to 100; a value below the
// last one starts the next viewpoint.
struct GrabContext {
    std::vector<KOVDeliveredTile>* delivered = nullptr;
    const KOVTileSink* sink = nullptr; // or handed on as they come
    KOVJobProgress* progress = nullptr;
    int viewpointCount = 1;
    int viewpoint = 1;
    int last = 0;
    int tilesViewpoint = 1;  // the viewpoint whose tiles are counted
    int64_t tilesHanded = 0; // of that viewpoint
};

int Decision(const GrabContext& context) {
    return context.progress && context.progress->StopRequested() ? KOVMMediaGrabStop : KOVMMediaGrabContinue;
}

int OnProgress(int value, void* data) {
    auto& context = *static_cast<GrabContext*>(data);
    if (!context.progress)
        return KOVMMediaGrabContinue;
    if (value < context.last && context.viewpoint < context.viewpointCount)
        ++context.viewpoint;
    context.last = value;
    const double share = std::clamp(value, 0, 100) / 100.0;
    context.progress->Advance((context.viewpoint - 1 + share) / context.viewpointCount, context.viewpoint);
    return Decision(context);
}

// The handler owns one reference to each tile it receives.
int OnTile(int columns, int rows, KOVPixelImage* tile, float x, float y, void* data) {
    auto& context = *static_cast<GrabContext*>(data);
    if (!tile)
        return Decision(context);
    if (context.tilesViewpoint != context.viewpoint) {
        context.tilesViewpoint = context.viewpoint;
        context.tilesHanded = 0;
    }
    if (context.progress)
        context.progress->TileHandedOut(++context.tilesHanded, static_cast<int64_t>(columns) * rows);
    if (context.sink) {
        (*context.sink)(*tile, x, y);
        tile->Release();
    } else if (context.delivered) {
        KOVDeliveredTile delivered;
        delivered.tile.Reset(tile);
        delivered.x = x;
        delivered.y = y;
        context.delivered->push_back(std::move(delivered));
    } else {
        tile->Release();
    }
    return Decision(context);
}

void Configure(KOVMMediaCaptureViewer& capture, const KOVCaptureOptions& o, GrabContext& context) {
    using T = KOVCaptureOptions::Tiles;
    const bool sink = context.sink != nullptr;
    KOVApplyPictureOptions(capture, o);
    capture.SetProgressHandler(&OnProgress, &context);
    capture.SetImageList(o.tiles == T::Memory || o.tiles == T::Files ? 1 : 0);
    capture.SetPixelHandler(o.tiles == T::Callback || sink ? &OnTile : nullptr, &context);
    // Tiles going straight into a file need no picture of them in memory, nor an RGB copy of
    // each: the strips take the colours of the RGBA tiles as they copy them.
    capture.SetTileDeliveryOnly(sink ? 1 : 0);
    if (sink && KOVFormatCodeOf(o.imageFormat) == KOVPixelFormatRGB)
        capture.SetImageFormat(KOVMMediaImageFormatOption(KOVMMediaImageFormat::RGBA));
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
    // Nothing here reads the offscreen drawing support's own picture, and a part of the window
    // costs what its own pixels cost.
    capture.SetDrawingSupportFirstDrawMode(0);
    capture.SetPictureSizedTilesMode(1);
}

KOVGrabOutcome KOVRunGrab(KOVViewer& viewer, const KOVCaptureOptions& options, KOVJobProgress* progress,
                          const KOVTileSink* sink) {
    KOVGrabOutcome outcome;
    GrabContext context;
    context.delivered = &outcome.delivered;
    context.sink = sink;
    context.progress = progress;
    context.viewpointCount = std::max(1, viewer.GetViewpointCount());
    KOVMMediaCaptureViewer capture(&viewer, static_cast<KOVMMediaCaptureMode>(options.captureMode));
    Configure(capture, options, context);

    const auto start = std::chrono::steady_clock::now();
    outcome.image.Reset(capture.GrabTiledViewer(options.width, options.height));
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.stopped = capture.WasStopped();
    outcome.tileFileFailures = capture.GetTileFileFailures();
    if (options.tiles == KOVCaptureOptions::Tiles::Memory || options.tiles == KOVCaptureOptions::Tiles::Files)
        TakeImageList(capture, outcome);
    else
        capture.GetImageList(&outcome.columns, &outcome.rows, nullptr, nullptr);
    if (outcome.stopped)
        outcome.delivered.clear(); // a stopped grab gives nothing
    return outcome;
}
