#include "KOVCaptureJob.h"

#include "KOV3DViewpoint.h"
#include "KOVCaptureExit.h"
#include "KOVCaptureGrab.h"
#include "KOVCaptureInterrupt.h"
#include "KOVCaptureLayout.h"
#include "KOVCapturePicture.h"
#include "KOVDrawingWarning.h"
#include "KOVGrabbedPicture.h"
#include "KOVMemoryLimit.h"
#include "KOVPathNames.h"
#include "KOVPosterCapture.h"
#include "KOVPosterJob.h"
#include "KOVProgressBar.h"
#include "KOVRef.h"
#include "KOVReferenceRender.h"
#include "KOVSceneViewer.h"
#include "KOVSystem.h"
#include "KOVTileCount.h"
#include "KOVTileDirectory.h"
#include "KOVViewCamera.h"
#include "KOVViewer.h"
#include "KOVVisTilingVersion.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

std::string SizeText(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// Said once, before anything is drawn, when the picture will come out stretched without the
// user having asked for it.
void NoteStretch(const KOVCaptureOptions& options) {
    if (!options.stretchNote)
        return;
    const std::string shown = options.hasViewport
                                  ? "the " +
                                        SizeText(options.viewport[2] - options.viewport[0],
                                                 options.viewport[3] - options.viewport[1]) +
                                        " area of interest"
                                  : "the " + SizeText(options.windowWidth, options.windowHeight) + " window";
    const std::string remedy = options.hasViewport
                                   ? "a --viewport in the proportions of --size keeps them"
                                   : "--fit frame gives the window the proportions of --size instead";
    std::fprintf(stderr,
                 "kovcapture: the picture is stretched: %s is drawn into %s, in other proportions (%s)\n",
                 shown.c_str(), SizeText(options.width, options.height).c_str(), remedy.c_str());
}

// The capture of one picture on a scene read, from its view to its file. Each step goes on or
// ends the job (refused, stopped, or with its answer in hand), and the job says once how it
// ended: a failure on a line of its own after the bar of its phase, a stop by a signal.
class CaptureJob {
public:
    CaptureJob(const KOVCaptureOptions& options, int maxPixel, KOVSceneViewer& scene,
               KOVProgressBar& progress, KOVCaptureInterrupt& interrupt, KOVCaptureReport& report)
        : _options(options), _maxPixel(maxPixel), _scene(scene), _progress(progress), _interrupt(interrupt),
          _report(report) {}

    // The exit code; a failure is said on stderr and kept in `failure`.
    int Run(std::string& failure) {
        NoteStretch(_options);
        if (!BuildView())
            return End(failure);
        // What the backend could not draw is said after how the job ended.
        const KOVDrawingWarning drawingWarning("kovcapture");
        if (PrepareTiles()) {
            DescribePicture();
            KOVRef<KOVPixelImage> picture;
            if (KOVIsPosterCapture(_options))
                StreamPoster();
            else if (_options.reference ? RenderReference(picture) : Grab(picture))
                WritePicture(*picture);
        }
        return End(failure);
    }

private:
    // The scene's viewer for the options, the frame of the picture in it, and the model meshed
    // for that picture.
    bool BuildView() {
        if (!_scene.Build(_options, _error))
            return Refuse(kKOVCaptureNoImage);
        _scene.Viewer()->GetGraphicSize(&_graphicWidth, &_graphicHeight);
        _frame = KOVMakePictureFrame(static_cast<int>(_graphicWidth), static_cast<int>(_graphicHeight),
                                     _options.hasViewport, _options.viewport, _options.width, _options.height,
                                     _maxPixel);
        std::string meshNote;
        _scene.MeshFor(KOVMagnificationOf(_frame), meshNote, &_progress);
        if (!meshNote.empty())
            KOVCaptureNote(_progress, meshNote);
        return true;
    }

    // The tile count bounded, and the tile directory the grab may write into, said as left
    // behind should the process be killed.
    bool PrepareTiles() {
        // A tile shows at most the captured area at its own size: a tiny window means many tiles.
        const KOVTileArea area =
            KOVTileAreaOf(_options, _graphicWidth, _graphicHeight, "--window", "--viewport area");
        if (KOVDrawsTiles(_options) && !KOVCheckTileCount(_options.width, _options.height, area, _error))
            return Refuse(kKOVCaptureBadArguments);
        if (!_tileDirectory.Prepare(_options, _error))
            return Refuse(kKOVCaptureNoImage);
        _interrupt.SetLeftovers(
            (_tileDirectory.IsOwn() ? "the tile directory " + _tileDirectory.Path() + " and "
                                    : std::string()) +
            (_options.output.empty() ? std::string()
                                     : "a hidden '." + KOVBaseNameOf(_options.output) + ".*.tmp' beside " +
                                           _options.output + " (the next capture to it removes it)"));
        return true;
    }

    // What the report and the file say of the picture before it is made.
    void DescribePicture() {
        const std::vector<KOVRef<KOVViewpoint>>& viewpoints = _scene.Viewpoints();
        _report.viewpoints = static_cast<int>(viewpoints.size());
        if (const KOV3DViewpoint* asked = KOVAskedViewpoint(viewpoints))
            _report.camera = KOVFormatViewCamera(KOVViewCameraOf(*asked));
        _report.width = _options.width;
        _report.height = _options.height;
        _settings = KOVOutputSettingsOf(_options);
        _settings.description = KOVDescribeCapture(std::string("kovcapture ") + KOV_VISTILING_VERSION +
                                                       " (KOVVisTiling " + KOVVisTilingVersion() + ")",
                                                   _options, _report.camera);
    }

    // The poster written strip by strip as the tiles come.
    bool StreamPoster() {
        bool stopped = false;
        if (!KOVCapturePoster(*_scene.Viewer(), _options, _settings, _progress, _report, _error, &stopped))
            return stopped ? Stop() : Refuse(kKOVCaptureNoImage);
        _report.output = _options.output;
        return true;
    }

    bool RenderReference(KOVRef<KOVPixelImage>& picture) {
        _progress.BeginPhase("rendering");
        const auto start = std::chrono::steady_clock::now();
        picture.Reset(KOVRenderReference(*_scene.Viewer(), _options, _frame, _error));
        _report.grabSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        _report.columns = _report.rows = 1;
        return picture ? true : Refuse(kKOVCaptureNoImage);
    }

    // The tiled grab and its picture; tile files without -o are the answer themselves.
    bool Grab(KOVRef<KOVPixelImage>& picture) {
        if (!KOVCheckRoomForTiles(_options, _frame, _error))
            return Refuse(kKOVCaptureNoImage);
        _progress.BeginPhase("capturing", _report.viewpoints);
        KOVGrabOutcome outcome = KOVRunGrab(*_scene.Viewer(), _options, &_progress);
        if (outcome.stopped)
            return Stop();
        _report.grabSeconds = outcome.seconds;
        _report.columns = outcome.columns;
        _report.rows = outcome.rows;
        if (_options.tiles == KOVCaptureOptions::Tiles::Files && !ListTileFiles(outcome))
            return false;
        picture = KOVPictureOfGrab(_options, _frame, outcome, _tileDirectory, _error);
        return picture ? true : Refuse(kKOVCaptureNoImage);
    }

    // The tile files the grab wrote, in the report; false when the job ends with them.
    bool ListTileFiles(const KOVGrabOutcome& outcome) {
        _report.listTiles = true;
        _report.tileDirectory = _tileDirectory.Path();
        _report.tileFiles = _tileDirectory.ListCombined(outcome.columns, outcome.rows);
        _report.otherTileFiles = _tileDirectory.ListUntaken(_report.tileFiles);
        if (!outcome.tileFileFailures.empty()) {
            _error = KOVTileFailuresText(outcome.tileFileFailures);
            return Refuse(kKOVCaptureNoImage);
        }
        if (_report.tileFiles.empty() && _report.otherTileFiles.empty()) {
            _error = "the capture wrote no tile files into " + _tileDirectory.Path();
            return Refuse(kKOVCaptureNoImage);
        }
        if (!_options.output.empty())
            return true;
        _progress.EndPhase();
        if (!_options.json)
            std::fprintf(stderr, "kovcapture: %zu tile files in %s\n", _report.tileFiles.size(),
                         _tileDirectory.Path().c_str());
        _tileDirectory.Keep();
        return false;
    }

    bool WritePicture(KOVPixelImage& picture) {
        // A grab may return another format than asked (a single pass without tiling gives RGB):
        // the file holds the one asked for.
        if (!picture.ChangeFormat(KOVFormatCodeOf(_options.imageFormat))) {
            _error =
                KOVMemoryShortText("convert the picture to the --format asked for", picture.GetByteCount());
            return Refuse(kKOVCaptureNoImage);
        }
        _progress.EndPhase();
        if (_interrupt.Signal())
            return Stop();
        if (!KOVWriteGrabbedPicture(picture, _options, _settings, _progress, _report, _error))
            return Refuse(kKOVCaptureNoImage);
        _tileDirectory.Keep(); // tile files read back stay beside the picture
        return true;
    }

    // Ends the job with `code` and the reason in _error.
    bool Refuse(int code) {
        _code = code;
        return false;
    }
    bool Stop() {
        _stopped = true;
        return false;
    }

    int End(std::string& failure) {
        if (_stopped) {
            failure = "stopped by a signal";
            return KOVCaptureStopped(_progress, _interrupt);
        }
        if (_code == kKOVCaptureWritten)
            return kKOVCaptureWritten;
        _progress.Interrupt();
        failure = _error;
        return KOVCaptureFail(_code, _error);
    }

    const KOVCaptureOptions& _options;
    const int _maxPixel;
    KOVSceneViewer& _scene;
    KOVProgressBar& _progress;
    KOVCaptureInterrupt& _interrupt;
    KOVCaptureReport& _report;
    float _graphicWidth = 0.f;
    float _graphicHeight = 0.f;
    KOVPictureFrame _frame;
    KOVTileDirectory _tileDirectory;
    KOVOutputSettings _settings;
    int _code = kKOVCaptureWritten;
    bool _stopped = false;
    std::string _error;
};

} // namespace

int KOVCaptureOnePicture(const KOVCaptureOptions& options, int maxPixel, KOVSceneViewer& scene,
                         KOVProgressBar& progress, KOVCaptureInterrupt& interrupt, KOVCaptureReport& report,
                         std::string& failure) {
    const int code = CaptureJob(options, maxPixel, scene, progress, interrupt, report).Run(failure);
    report.peakRssMib = KOVPeakResidentMib();
    return code;
}
