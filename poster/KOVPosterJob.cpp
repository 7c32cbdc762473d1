/*
 * Runs a capture job from request to file, tile directory or picture, and returns a result holding
 * the report, the error text and the stopped and written flags. The outer entry points load a
 * model, build its viewer and mesh it, then hand over to the one that works on a ready viewer.
 * That one settles the size, checks the limits and takes one of three routes: tile files, a
 * composed picture, or tiles streamed to the writer. The picture entry shares the preparation and
 * the grab but returns the image. The written flag is set last on each route, so a failed or
 * stopped job leaves it false.
 */
#include "KOVPosterJob.h"

#include "KOV3DViewpoint.h"
#include "KOVCaptureGrab.h"
#include "KOVCaptureLayout.h"
#include "KOVCapturePicture.h"
#include "KOVJobProgress.h"
#include "KOVMMediaEnvironment.h"
#include "KOVMMediaFullPicture.h"
#include "KOVMemoryLimit.h"
#include "KOVOutputFormat.h"
#include "KOVPixelImage.h"
#include "KOVPosterCapture.h"
#include "KOVRef.h"
#include "KOVSceneViewer.h"
#include "KOVScopedSamples.h"
#include "KOVSupport.h"
#include "KOVTileCount.h"
#include "KOVTileDirectory.h"
#include "KOVViewCamera.h"
#include "KOVViewer.h"
#include "KOVVisTilingVersion.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const kStoppedText = "the capture was stopped; nothing was written";

// The camera of the viewpoint --view, --camera and --orbit speak of, in --camera's words, as
// kovcapture reports it and its files say it: empty when the viewer has no 3D viewpoint.
std::string AskedCameraWords(KOVViewer& viewer) {
    std::vector<KOVRef<KOVViewpoint>> viewpoints;
    if (KOVSupport* support = viewer.GetSupport())
        for (int i = 0; i < support->GetViewpointCount(); ++i) {
            KOVViewpoint* viewpoint = support->GetViewpoint(i);
            // KOVRef takes over a reference rather than adding one. Without this call the vector
            // would release a reference that belongs to the support.
            viewpoint->AddRef();
            viewpoints.emplace_back(viewpoint);
        }
    const KOV3DViewpoint* asked = KOVAskedViewpoint(viewpoints);
    return asked ? KOVFormatViewCamera(KOVViewCameraOf(*asked)) : std::string();
}

KOVOutputSettings OutputSettingsOf(const KOVCaptureOptions& options, const std::string& cameraWords) {
    KOVOutputSettings settings;
    settings.xDpi = options.xDpi;
    settings.yDpi = options.yDpi;
    settings.compression = options.compression;
    settings.zstd = options.zstd;
    settings.quality = options.quality;
    settings.description =
        KOVDescribeCapture(std::string("KOVVisTiling ") + KOVVisTilingVersion(), options, cameraWords);
    return settings;
}

// The library's variables a tile directory sets, put back as the host had them when the job
// ends: a later job of the same process streams its file again.
class ScopedTileVariables {
public:
    // The values are copied into strings because the pointer from getenv may not survive a later
    // setenv of the same variable. A variable that was not set stays an empty optional, which
    // differs from one set to an empty text: the destructor removes the first and restores the
    // second.
    ScopedTileVariables() {
        for (Saved& saved : _saved)
            if (const char* value = std::getenv(saved.name))
                saved.value = value;
    }
    ~ScopedTileVariables() {
        for (const Saved& saved : _saved) {
            if (saved.value)
                ::setenv(saved.name, saved.value->c_str(), 1);
            else
                ::unsetenv(saved.name);
        }
    }
    // A copy would put the variables back a second time, at the end of its own life.
    ScopedTileVariables(const ScopedTileVariables&) = delete;
    ScopedTileVariables& operator=(const ScopedTileVariables&) = delete;

private:
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    // Only the variables listed here are restored, so another one set for a tile directory needs
    // its own entry and a larger array.
    Saved _saved[3] = {
        {"CAPTURE_VIEWER_WITH_FILES", {}}, {"TILING_TEMP_DIRECTORY", {}}, {"PRINT_TILING_DEBUG", {}}};
};

// The result comes in by value and goes out again, so whatever the report already holds, such as
// grab time and grid size, reaches the caller with the error.
KOVPosterResult Failed(KOVPosterResult result, const std::string& error) {
    result.error = error;
    return result;
}

// The request's size resolved: 0 is the viewer's drawing area.
void ResolveSize(KOVViewer& viewer, KOVCaptureOptions& options) {
    float gw = 0.f, gh = 0.f;
    viewer.GetGraphicSize(&gw, &gh);
    // One missing dimension replaces both: 4000 by 0 on a drawing area of 1280 by 720 becomes 1280
    // by 720. Fractions of the area are dropped.
    if (options.width < 1 || options.height < 1) {
        options.width = static_cast<int>(gw);
        options.height = static_cast<int>(gh);
    }
}

bool CheckTileCount(KOVViewer& viewer, const KOVCaptureOptions& options, std::string& error) {
    float gw = 0.f, gh = 0.f;
    viewer.GetGraphicSize(&gw, &gh);
    // Works on the size in the options as it stands, so ResolveSize has to run first.
    return KOVCheckTileCount(options.width, options.height,
                             KOVTileAreaOf(options, gw, gh, "window", "area of interest"), error);
}

// The request with its size resolved and checked against the output and the tile count.
bool Resolve(KOVViewer& viewer, KOVCaptureOptions& options, std::string& error) {
    ResolveSize(viewer, options);
    // Tile files are the answer only when no output is named. With an output named, the same
    // request is checked here, and later carried out, as a single file.
    const bool files = options.tiles == KOVCaptureOptions::Tiles::Files && options.output.empty();
    if (!files && options.output.empty()) {
        error = "no output file named";
        return false;
    }
    // Asked before any drawing, so a size the output cannot hold costs no grab.
    if (!files && !KOVCheckOutputFits(options.output, options.width, options.height,
                                      KOVFormatCodeOf(options.imageFormat), error))
        return false;
    return CheckTileCount(viewer, options, error);
}

KOVPosterResult WriteTileFiles(KOVViewer& viewer, const KOVCaptureOptions& options, KOVJobProgress& progress,
                               KOVPosterResult result) {
    // Constructed before the directory, so it saves the host's values before Prepare runs and
    // restores them after the directory is destroyed.
    const ScopedTileVariables variables;
    KOVTileDirectory directory;
    std::string error;
    if (!directory.Prepare(options, error))
        return Failed(std::move(result), error);
    progress.BeginPhase("capturing", result.report.viewpoints);
    const KOVGrabOutcome outcome = KOVRunGrab(viewer, options, &progress);
    result.report.grabSeconds = outcome.seconds;
    result.report.columns = outcome.columns;
    result.report.rows = outcome.rows;
    if (outcome.stopped) {
        result.stopped = true;
        return Failed(std::move(result), kStoppedText);
    }
    result.report.listTiles = true;
    result.report.tileDirectory = directory.Path();
    // The order matters: the second list is worked out from the first, which must be filled by
    // then.
    result.report.tileFiles = directory.ListCombined(outcome.columns, outcome.rows);
    result.report.otherTileFiles = directory.ListUntaken(result.report.tileFiles);
    // Tested after the lists are filled, so a result that fails here still tells which tile files
    // exist.
    if (!outcome.tileFileFailures.empty())
        return Failed(std::move(result), std::to_string(outcome.tileFileFailures.size()) +
                                             " tile files could not be written, the first " +
                                             outcome.tileFileFailures.front().path);
    if (result.report.tileFiles.empty() && result.report.otherTileFiles.empty())
        return Failed(std::move(result), "the capture wrote no tile files into " + directory.Path());
    progress.EndPhase();
    // Reached only when no tile file failed and at least one was found; the earlier returns leave
    // without this call.
    directory.Keep(); // the tile files are the answer
    result.written = true;
    return result;
}

// The grab of a composed picture, in the options' format; false with the result's error or stop.
bool GrabComposed(KOVViewer& viewer, const KOVCaptureOptions& options, KOVJobProgress& progress,
                  KOVPosterResult& result, KOVRef<KOVPixelImage>& picture) {
    progress.BeginPhase("capturing", result.report.viewpoints);
    KOVGrabOutcome outcome = KOVRunGrab(viewer, options, &progress);
    result.report.grabSeconds = outcome.seconds;
    result.report.columns = outcome.columns;
    result.report.rows = outcome.rows;
    // A stop asked for while the grab was finishing counts too, even if the grab returned an
    // image.
    if (outcome.stopped || progress.StopRequested()) {
        result.stopped = true;
        result.error = kStoppedText;
        return false;
    }
    if (!outcome.image) {
        result.error =
            "the capture gave no image (OpenGL could not draw it, or memory ran short while it ran)";
        return false;
    }
    // A grab may return another format than asked (a single pass without tiling gives RGB).
    if (!outcome.image->ChangeFormat(KOVFormatCodeOf(options.imageFormat))) {
        result.error = "not enough memory to convert the picture to the format asked for";
        return false;
    }
    progress.EndPhase();
    // Handed over as the last step, so after a failure the caller's reference is as it was before
    // the call.
    picture = std::move(outcome.image);
    return true;
}

KOVPosterResult WriteComposed(KOVViewer& viewer, const KOVCaptureOptions& options, KOVJobProgress& progress,
                              KOVPosterResult result) {
    KOVRef<KOVPixelImage> picture;
    // The grab has already put its error or stop into the result, so it is returned as it is.
    if (!GrabComposed(viewer, options, progress, result, picture))
        return result;
    std::string error;
    // The description is built from the camera words in the report, so the caller must have filled
    // them in before this.
    if (!KOVWriteGrabbedPicture(*picture, options, OutputSettingsOf(options, result.report.camera), progress,
                                result.report, error))
        return Failed(std::move(result), error);
    result.written = true;
    return result;
}

// The scene's viewer built for the options and the model meshed for their picture, once,
// before the grab draws its first tile; false with the result's error or stop.
bool ReadyScene(KOVSceneViewer& scene, const KOVCaptureOptions& options, KOVJobProgress& progress,
                KOVPosterResult& result) {
    // The viewer is used from the next step on, so the build has to succeed first.
    if (!scene.Build(options, result.error))
        return false;
    float gw = 0.f, gh = 0.f;
    scene.Viewer()->GetGraphicSize(&gw, &gh);
    const int w = static_cast<int>(gw), h = static_cast<int>(gh);
    // The request's size is still unresolved here, so a missing width or height is taken from the
    // drawing area. The frame serves only to find the magnification the mesh is made for.
    const KOVPictureFrame frame =
        KOVMakePictureFrame(w, h, options.hasViewport, options.viewport,
                            options.width > 0 ? options.width : w, options.height > 0 ? options.height : h,
                            KOVMMediaFullPicture::MaxPixel(KOVMMediaEnvironment::MaxPixelText()));
    std::string note;
    scene.MeshFor(KOVMagnificationOf(frame), note, &progress);
    // Meshing returns nothing that is looked at here, so a stop during it is noticed by asking the
    // progress.
    if (progress.StopRequested()) {
        result.stopped = true;
        result.error = kStoppedText;
        return false;
    }
    return true;
}

} // namespace

// For callers without a viewer at hand: the description is made with no camera words.
KOVOutputSettings KOVOutputSettingsOf(const KOVCaptureOptions& options) {
    return OutputSettingsOf(options, "");
}

bool KOVWriteGrabbedPicture(KOVPixelImage& picture, const KOVCaptureOptions& options,
                            const KOVOutputSettings& settings, KOVJobProgress& progress,
                            KOVCaptureReport& report, std::string& error) {
    progress.BeginPhase("writing");
    const auto start = std::chrono::steady_clock::now();
    // The writer's fraction done is passed straight on to the phase begun above.
    if (!KOVWriteImageFile(picture, options.output, settings, error, [&](double f) { progress.Advance(f); }))
        return false;
    progress.EndPhase();
    report.writeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The report is filled only after a successful write, with the size of the picture written
    // rather than the size requested.
    report.output = options.output;
    report.width = picture.GetWidth();
    report.height = picture.GetHeight();
    return true;
}

KOVPosterResult KOVWritePoster(KOVViewer& viewer, const KOVCaptureOptions& request,
                               KOVJobProgress& progress) {
    KOVPosterResult result;
    // A copy, because both the size and the tile mode are changed below while the caller's request
    // stays as it was.
    KOVCaptureOptions options = request;
    std::string error;
    if (!Resolve(viewer, options, error))
        return Failed(std::move(result), error);
    result.report.viewpoints = viewer.GetViewpointCount();
    result.report.camera = AskedCameraWords(viewer);
    result.report.width = options.width;
    result.report.height = options.height;
    viewer.MakeCurrent();
    // Made after the viewer is current and kept to the end of the function, so the sample setting
    // spans whichever route is taken.
    const KOVScopedSamples samples(viewer, options.samples);

    // Has to come before the tile mode is overwritten below, or this route would never be chosen.
    if (options.tiles == KOVCaptureOptions::Tiles::Files && options.output.empty())
        return WriteTileFiles(viewer, options, progress, std::move(result));
    // The writers are given the tiles as they come; a job that asks for them otherwise composes.
    options.tiles = KOVCaptureOptions::Tiles::Compose;
    // With the mode now fixed, the output kind, the reference and viewport options, the viewpoint
    // count and the tile file switch decide. A TIFF of two viewpoints, for example, is composed.
    if (!KOVIsPosterCapture(options))
        return WriteComposed(viewer, options, progress, std::move(result));
    bool stopped = false;
    if (!KOVCapturePoster(viewer, options, OutputSettingsOf(options, result.report.camera), progress,
                          result.report, error, &stopped)) {
        // The error text is set for a stop as well as for a failure; this flag tells them apart.
        result.stopped = stopped;
        return Failed(std::move(result), error);
    }
    result.report.output = options.output;
    result.written = true;
    return result;
}

KOVPosterResult KOVWriteScenePoster(KOVSceneViewer& scene, const KOVCaptureOptions& options,
                                    KOVJobProgress& progress) {
    KOVPosterResult result;
    if (!ReadyScene(scene, options, progress, result))
        return result;
    // This replaces the whole result, so the read time can be added only afterwards.
    result = KOVWritePoster(*scene.Viewer(), options, progress);
    result.report.readSeconds = scene.ReadSeconds();
    return result;
}

KOVPosterResult KOVGrabScenePicture(KOVSceneViewer& scene, const KOVCaptureOptions& request,
                                    KOVJobProgress& progress, KOVRef<KOVPixelImage>& picture) {
    KOVPosterResult result;
    // Emptied first, so every failing return below leaves the caller without a picture rather than
    // with an earlier one.
    picture.Reset(nullptr);
    if (!ReadyScene(scene, request, progress, result))
        return result;
    KOVViewer& viewer = *scene.Viewer();
    KOVCaptureOptions options = request;
    options.tiles = KOVCaptureOptions::Tiles::Compose;
    // The two steps are called directly because Resolve would refuse a request that names no
    // output, and none is needed here.
    ResolveSize(viewer, options);
    if (!CheckTileCount(viewer, options, result.error))
        return result;
    result.report.viewpoints = viewer.GetViewpointCount();
    result.report.readSeconds = scene.ReadSeconds();
    viewer.MakeCurrent();
    const KOVScopedSamples samples(viewer, options.samples);
    if (!GrabComposed(viewer, options, progress, result, picture))
        return result;
    result.report.width = picture->GetWidth();
    result.report.height = picture->GetHeight();
    // Here the flag means that the picture was handed over; no file is involved.
    result.written = true;
    return result;
}

KOVPosterResult KOVWriteModelPoster(const KOVCaptureOptions& options, KOVJobProgress& progress) {
    // The scene lives in this function, so its viewer outlasts the whole capture and goes when the
    // job returns.
    KOVSceneViewer scene;
    KOVPosterResult result;
    if (!scene.Load(options, result.error, &progress))
        return result;
    return KOVWriteScenePoster(scene, options, progress);
}
