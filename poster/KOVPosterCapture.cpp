/*
 * Draws a capture and feeds its tiles to a TIFF or PNG writer as the grab delivers them, without
 * composing a picture first. The predicate picks the jobs that suit this. The capture opens the
 * writer before anything is drawn, lets an assembler receive the tiles during the grab, and then
 * decides from what the grab returned whether the file can be completed. A path that returns
 * before the writer's Finish leaves the file unfinished, so nothing counts as written until Finish
 * succeeds.
 */
#include "KOVPosterCapture.h"

#include "KOVCapturePicture.h"
#include "KOVJobProgress.h"
#include "KOVMMediaEnvironment.h"
#include "KOVMemoryLimit.h"
#include "KOVOutputFormat.h"
#include "KOVPngStreamWriter.h"
#include "KOVStripAssembler.h"
#include "KOVStripPool.h"
#include "KOVSystem.h"
#include "KOVTiffWriter.h"

#include <chrono>

bool KOVIsPosterCapture(const KOVCaptureOptions& options) {
    const KOVOutputKind kind = KOVOutputKindOf(options.output);
    // Handed-out tiles go to tile files instead when the library is told so: compose then.
    if (KOVMMediaEnvironment::TileFilesEnabled())
        return false;
    return (kind == KOVOutputKind::Tiff || kind == KOVOutputKind::Png) &&
           options.tiles == KOVCaptureOptions::Tiles::Compose && !options.reference && !options.hasViewport &&
           options.ViewpointCount() == 1;
}

bool KOVCapturePoster(KOVViewer& viewer, const KOVCaptureOptions& options, const KOVOutputSettings& settings,
                      KOVJobProgress& progress, KOVCaptureReport& report, std::string& error, bool* stopped) {
    if (!KOVPrepareOutputPath(options.output, error))
        return false;
    const int code = KOVFormatCodeOf(options.imageFormat);
    const auto width = static_cast<uint32_t>(options.width), height = static_cast<uint32_t>(options.height);
    KOVTiffWriter tiff;
    KOVPngStreamWriter png;
    const bool isTiff = KOVOutputKindOf(options.output) == KOVOutputKind::Tiff;
    // The rest of the function sees only the common sink. Any output that is not TIFF is opened as
    // PNG, so the caller has to have asked KOVIsPosterCapture first.
    KOVStripSink& writer = isTiff ? static_cast<KOVStripSink&>(tiff) : png;
    const KOVFileDescription description =
        KOVDescribePicture(settings.description, options.width, options.height, settings.xDpi, settings.yDpi);
    KOVTiffOptions tiffOptions = KOVTiffOptionsOf(settings);
    tiffOptions.description = description;
    png.SetDescription(description);
    const bool opened = isTiff ? tiff.Open(options.output, width, height, code + 1, tiffOptions, error)
                               : png.Open(options.output, width, height, code + 1, settings.xDpi,
                                          settings.yDpi, settings.compression, error);
    if (!opened)
        return false;
    const int threads = KOVAllowedCores();
    // Declared after both writers, so it is destroyed before the writer it was given.
    KOVStripAssembler assembler(writer, options.width, options.height, code, threads);
    size_t tiles = 0;
    // The count is kept beside the assembler because it later proves completeness: a grid of 4
    // columns and 3 rows is whole only at 12 tiles.
    const KOVTileSink tileSink = [&](const KOVPixelImage& tile, float x, float y) {
        assembler.AddDeliveredTile(tile, x, y);
        ++tiles;
    };
    progress.BeginPhase("capturing", 1);
    KOVGrabOutcome outcome = KOVRunGrab(viewer, options, &progress, &tileSink);
    report.grabSeconds = outcome.seconds;
    report.columns = outcome.columns;
    report.rows = outcome.rows;
    // Both signs of a stop are tested, so a request that the grab itself did not report still ends
    // the job before the writing phase. This is the only failure that sets the caller's flag.
    if (outcome.stopped || progress.StopRequested()) {
        // The writer removes its unfinished file as it goes.
        if (stopped)
            *stopped = true;
        error = "the capture was stopped; nothing was written";
        return false;
    }
    progress.EndPhase();

    progress.BeginPhase("writing");
    const auto start = std::chrono::steady_clock::now();
    // A grab may hand back one finished image instead of tiles. It is used only at exactly the
    // requested size; otherwise the tile count decides.
    if (outcome.image && outcome.image->GetWidth() == options.width &&
        outcome.image->GetHeight() == options.height) {
        KOVWriteImageStrips(*outcome.image, writer, threads);
    } else if (tiles > 0 &&
               tiles == static_cast<size_t>(outcome.columns) * static_cast<size_t>(outcome.rows)) {
        assembler.Finish();
    } else if (tiles > 0) {
        // A tile that could not be drawn ends the grab: a file with a hole is no answer.
        error = "the capture stopped after " + std::to_string(tiles) + " of its " +
                std::to_string(outcome.columns * outcome.rows) +
                " tiles (OpenGL could not draw one, or memory ran short); nothing was written";
        return false;
    } else {
        error = KOVNoImageText();
        return false;
    }
    // Neither writing branch above looks at a result, so a failed write shows itself here.
    if (!writer.Finish(error))
        return false;
    progress.EndPhase();
    report.writeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return true;
}
