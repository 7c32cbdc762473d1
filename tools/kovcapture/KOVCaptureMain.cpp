// kovcapture: builds a viewer on a model and captures its picture at any size through the
// tiling library, or, with --reference, renders the same view directly for comparison.
#include "KOV3DViewpoint.h"
#include "KOVCadModel.h"
#include "KOVCaptureArgs.h"
#include "KOVCaptureBatch.h"
#include "KOVCaptureGrab.h"
#include "KOVCaptureInterrupt.h"
#include "KOVCaptureLayout.h"
#include "KOVCaptureOptions.h"
#include "KOVCaptureOutput.h"
#include "KOVCapturePicture.h"
#include "KOVCaptureScene.h"
#include "KOVDrawingWarning.h"
#include "KOVGrabbedPicture.h"
#include "KOVMemoryLimit.h"
#include "KOVOutputFormat.h"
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

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

enum ExitCode { kWritten = 0, kNoImage = 1, kBadArguments = 2, kBadInput = 3 };

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "kovcapture: %s\n", message.c_str());
    return code;
}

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

// A line of its own on stderr while the bar of a phase may be showing.
void Note(KOVProgressBar& progress, const std::string& message) {
    progress.Interrupt();
    std::fprintf(stderr, "kovcapture: %s\n", message.c_str());
}

int ListParts(const KOVMeshedModel& model, const KOVCaptureOptions& options) {
    const auto* cad = dynamic_cast<const KOVCadModel*>(&model);
    if (!cad)
        return Fail(kBadArguments, "--list-parts: '" + options.model + "' is not a STEP or IGES file");
    std::fputs(cad->TreeText().c_str(), stdout);
    return kWritten;
}

// A job stopped by a signal says so; its files and temporaries go as it unwinds.
int Stopped(KOVProgressBar& progress, const KOVCaptureInterrupt& interrupt) {
    progress.Interrupt();
    return Fail(kNoImage, std::string("stopped by the signal '") + strsignal(interrupt.Signal()) +
                              "'; nothing was written");
}

// What is refused before anything is read or drawn, rather than after a grab of minutes: exit 0
// when the picture may be made, else the code, with the reason said and in `error`.
int CheckBeforeReading(const KOVCaptureOptions& options, int& maxPixel, std::string& error) {
    if (!KOVReadMaxPixel(options, maxPixel, error))
        return Fail(kBadArguments, error);
    if (!options.output.empty() && !KOVCheckOutputFits(options.output, options.width, options.height,
                                                       KOVFormatCodeOf(options.imageFormat), error))
        return Fail(kBadArguments, error);
    if (!options.output.empty() && !KOVCheckOutputWritable(options.output, error))
        return Fail(kNoImage, error);
    return kWritten;
}

// Reads the options' model into the scene, the "reading" phase of `progress`, which a signal
// stops; exit 0, else the code with the reason said. What a partial read left out is said too.
int ReadScene(const KOVCaptureOptions& options, KOVSceneViewer& scene, KOVProgressBar& progress,
              const KOVCaptureInterrupt& interrupt) {
    progress.StopWhen([&interrupt] { return interrupt.Signal() != 0; });
    std::string error;
    const bool loaded = scene.Load(options, error, &progress);
    if (!scene.Note().empty())
        Note(progress, scene.Note());
    if (!loaded) {
        progress.Interrupt();
        return Fail(kBadInput, error);
    }
    return kWritten;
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
            return Refuse(kNoImage);
        _scene.Viewer()->GetGraphicSize(&_graphicWidth, &_graphicHeight);
        _frame = KOVMakePictureFrame(static_cast<int>(_graphicWidth), static_cast<int>(_graphicHeight),
                                     _options.hasViewport, _options.viewport, _options.width, _options.height,
                                     _maxPixel);
        std::string meshNote;
        _scene.MeshFor(KOVMagnificationOf(_frame), meshNote, &_progress);
        if (!meshNote.empty())
            Note(_progress, meshNote);
        return true;
    }

    // The tile count bounded, and the tile directory the grab may write into, said as left
    // behind should the process be killed.
    bool PrepareTiles() {
        // A tile shows at most the captured area at its own size: a tiny window means many tiles.
        const KOVTileArea area =
            KOVTileAreaOf(_options, _graphicWidth, _graphicHeight, "--window", "--viewport area");
        if (KOVDrawsTiles(_options) && !KOVCheckTileCount(_options.width, _options.height, area, _error))
            return Refuse(kBadArguments);
        if (!_tileDirectory.Prepare(_options, _error))
            return Refuse(kNoImage);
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
            return stopped ? Stop() : Refuse(kNoImage);
        _report.output = _options.output;
        return true;
    }

    bool RenderReference(KOVRef<KOVPixelImage>& picture) {
        _progress.BeginPhase("rendering");
        const auto start = std::chrono::steady_clock::now();
        picture.Reset(KOVRenderReference(*_scene.Viewer(), _options, _frame, _error));
        _report.grabSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        _report.columns = _report.rows = 1;
        return picture ? true : Refuse(kNoImage);
    }

    // The tiled grab and its picture; tile files without -o are the answer themselves.
    bool Grab(KOVRef<KOVPixelImage>& picture) {
        if (!KOVCheckRoomForTiles(_options, _frame, _error))
            return Refuse(kNoImage);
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
        return picture ? true : Refuse(kNoImage);
    }

    // The tile files the grab wrote, in the report; false when the job ends with them.
    bool ListTileFiles(const KOVGrabOutcome& outcome) {
        _report.listTiles = true;
        _report.tileDirectory = _tileDirectory.Path();
        _report.tileFiles = _tileDirectory.ListCombined(outcome.columns, outcome.rows);
        _report.otherTileFiles = _tileDirectory.ListUntaken(_report.tileFiles);
        if (!outcome.tileFileFailures.empty()) {
            _error = KOVTileFailuresText(outcome.tileFileFailures);
            return Refuse(kNoImage);
        }
        if (_report.tileFiles.empty() && _report.otherTileFiles.empty()) {
            _error = "the capture wrote no tile files into " + _tileDirectory.Path();
            return Refuse(kNoImage);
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
            return Refuse(kNoImage);
        }
        _progress.EndPhase();
        if (_interrupt.Signal())
            return Stop();
        if (!KOVWriteGrabbedPicture(picture, _options, _settings, _progress, _report, _error))
            return Refuse(kNoImage);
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
            return Stopped(_progress, _interrupt);
        }
        if (_code == kWritten)
            return kWritten;
        _progress.Interrupt();
        failure = _error;
        return Fail(_code, _error);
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
    int _code = kWritten;
    bool _stopped = false;
    std::string _error;
};

// One picture of the scene read, its report finished with the process's peak memory.
int CapturePicture(const KOVCaptureOptions& options, int maxPixel, KOVSceneViewer& scene,
                   KOVProgressBar& progress, KOVCaptureInterrupt& interrupt, KOVCaptureReport& report,
                   std::string& failure) {
    const int code = CaptureJob(options, maxPixel, scene, progress, interrupt, report).Run(failure);
    report.peakRssMib = KOVPeakResidentMib();
    return code;
}

// Checks the options, reads the model, captures the picture and reports it.
int Run(const KOVCaptureOptions& options, KOVCaptureInterrupt& interrupt) {
    int maxPixel = 0;
    std::string error;
    if (const int refused = CheckBeforeReading(options, maxPixel, error))
        return refused;
    KOVProgressBar progress(stderr);
    KOVSceneViewer scene;
    if (const int failed = ReadScene(options, scene, progress, interrupt))
        return failed;
    if (interrupt.Signal())
        return Stopped(progress, interrupt);
    if (options.listParts)
        return ListParts(*scene.Source(), options);
    KOVCaptureReport report;
    report.readSeconds = scene.ReadSeconds();
    const int code = CapturePicture(options, maxPixel, scene, progress, interrupt, report, error);
    if (code == kWritten && options.json)
        std::printf("%s\n", KOVFormatReport(report).c_str());
    return code;
}

// The report of a batch line on its own line of stdout: the --json report with the line's
// number first, or the line's number and why it was refused.
void PrintBatchLine(int number, int code, const KOVCaptureReport& report, const std::string& error) {
    nlohmann::ordered_json line;
    line["line"] = number;
    if (code == kWritten) {
        const nlohmann::ordered_json picture = nlohmann::ordered_json::parse(KOVFormatReport(report));
        for (const auto& [key, value] : picture.items())
            if (key != "read_seconds")
                line[key] = value;
    } else {
        line["exit_code"] = code;
        if (!error.empty())
            line["error"] = error;
    }
    std::printf("%s\n", line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
    std::fflush(stdout);
}

double Rounded(double value) {
    return std::round(value * 1000.) / 1000.;
}

// --batch: the model read once, then a picture for each line of the file, each line's options
// on top of the command line's. A failed line is said and the others go on; exit 1 at the end
// when any failed. A signal stops the batch after the summary of what was done.
int RunBatch(const KOVCaptureOptions& base, int argc, char** argv, KOVCaptureInterrupt& interrupt) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<KOVBatchLine> lines;
    std::string error;
    if (!KOVReadBatchFile(base.batch, lines, error))
        return Fail(kBadArguments, error);
    KOVProgressBar progress(stderr);
    KOVSceneViewer scene;
    if (const int failed = ReadScene(base, scene, progress, interrupt))
        return failed;
    progress.EndPhase();
    std::vector<int> failed;
    int written = 0;
    for (const KOVBatchLine& line : lines) {
        if (interrupt.Signal())
            break;
        KOVCaptureOptions options;
        KOVCaptureReport report;
        int code = kBadArguments;
        int maxPixel = 0;
        error = line.error;
        if (error.empty() && !KOVParseBatchLineOptions(argc, argv, line.words, options, error) &&
            error.empty())
            error = "refused";
        if (!error.empty())
            Fail(kBadArguments, "--batch line " + std::to_string(line.number) + ": " + error);
        else if ((code = CheckBeforeReading(options, maxPixel, error)) == kWritten)
            code = CapturePicture(options, maxPixel, scene, progress, interrupt, report, error);
        progress.EndPhase();
        if (code == kWritten)
            ++written;
        else
            failed.push_back(line.number);
        PrintBatchLine(line.number, code, report, error);
    }
    nlohmann::ordered_json summary;
    summary["batch"] = base.batch;
    summary["pictures"] = lines.size();
    summary["written"] = written;
    summary["failed"] = failed;
    summary["read_seconds"] = Rounded(scene.ReadSeconds());
    summary["seconds"] =
        Rounded(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    summary["peak_rss_mib"] = Rounded(KOVPeakResidentMib());
    std::printf("%s\n",
                summary.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
    if (interrupt.Signal())
        return Stopped(progress, interrupt);
    return failed.empty() ? kWritten : kNoImage;
}

int Command(int argc, char** argv, KOVCaptureInterrupt& interrupt) {
    KOVCaptureOptions options;
    std::string error;
    if (!KOVParseCaptureOptions(argc, argv, options, error))
        return Fail(kBadArguments, error);
    if (options.help) {
        std::fputs(KOVCaptureUsage().c_str(), stdout);
        return kWritten;
    }
    if (options.version) {
        std::printf("kovcapture %s (library %s)\n", KOV_VISTILING_VERSION, KOVVisTilingVersion());
        return kWritten;
    }
    if (options.manual) {
        std::fputs(KOVCaptureManPage(KOV_VISTILING_VERSION).c_str(), stdout);
        return kWritten;
    }
    if (!options.completion.empty()) {
        std::fputs(KOVCaptureCompletion(options.completion).c_str(), stdout);
        return kWritten;
    }
    if (!options.batch.empty())
        return RunBatch(options, argc, argv, interrupt);
    return Run(options, interrupt);
}

// A report that did not reach standard output (a full disk, a closed pipe) is a failure: the
// caller would read a missing or cut line as the whole answer.
int CheckStandardOutput(int code) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return code;
    const int failure =
        Fail(kNoImage, std::string("cannot write the standard output: ") + std::strerror(errno));
    return code == kWritten ? failure : code;
}

} // namespace

int main(int argc, char** argv) {
    // First, before any thread starts: every later thread inherits the blocked signals.
    KOVCaptureInterrupt interrupt;
    int code = kNoImage;
    try {
        code = Command(argc, argv, interrupt);
    } catch (const std::bad_alloc&) {
        // What the library and the platform do not catch themselves, kovcapture's own buffers.
        const std::string limit = KOVAddressSpaceLimitText();
        code = Fail(kNoImage, "memory ran short" + (limit.empty() ? std::string() : " within " + limit) +
                                  "; ask for a smaller --size, or use --tiles files");
    }
    interrupt.DieOfTheSignal();
    return CheckStandardOutput(code);
}
