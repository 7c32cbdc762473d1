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
#include "KOVMMediaEnvironment.h"
#include "KOVMMediaFullPicture.h"
#include "KOVMMediaMemory.h"
#include "KOVMemoryLimit.h"
#include "KOVOutputFormat.h"
#include "KOVPathNames.h"
#include "KOVPosterCapture.h"
#include "KOVPosterJob.h"
#include "KOVProgressBar.h"
#include "KOVRef.h"
#include "KOVReferenceRender.h"
#include "KOVScene.h"
#include "KOVSceneViewer.h"
#include "KOVSupport.h"
#include "KOVSystem.h"
#include "KOVTileCount.h"
#include "KOVTileDirectory.h"
#include "KOVViewCamera.h"
#include "KOVViewer.h"
#include "KOVVisTilingVersion.h"

#include <nlohmann/json.hpp>

#include <algorithm>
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

constexpr int kDefaultMaxPixel = 30000;

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "kovcapture: %s\n", message.c_str());
    return code;
}

std::string Mib(uint64_t bytes) {
    if (bytes < 1024 * 1024)
        return std::to_string(bytes) + " bytes";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

std::string SizeText(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// The bound the library puts on the full picture when an area of interest is set. A value the
// library would turn into no picture at all is refused here, naming it.
bool ReadMaxPixel(const KOVCaptureOptions& options, int& maxPixel, std::string& error) {
    maxPixel = kDefaultMaxPixel;
    const char* text = KOVMMediaEnvironment::MaxPixelText();
    if (!text)
        return true;
    maxPixel = KOVMMediaFullPicture::MaxPixel(text);
    if (options.hasViewport && maxPixel < 1) {
        error =
            std::string("CAPTURE_MAX_PIXEL='") + text +
            "' is not a whole number of pixels from 1 to 2147483647, so a capture with --viewport would give "
            "no image";
        return false;
    }
    return true;
}

struct Picture {
    KOVRef<KOVPixelImage> image;
    int code = 0; // exit code when there is no image
    std::string reason;
};

// "2 of 12 tile files could not be written: tiles/image_0_1_2.bmp (No space left on device), ...",
// a few named, the rest counted.
std::string TileFailuresText(const std::vector<KOVMMediaTileFileFailure>& failures) {
    constexpr size_t kNamed = 4;
    std::string text = std::to_string(failures.size()) + " tile file" + (failures.size() > 1 ? "s" : "") +
                       " could not be written, so the tile grid is not whole: ";
    for (size_t i = 0; i < failures.size() && i < kNamed; ++i)
        text += (i ? ", " : "") + failures[i].path + " (" + std::strerror(failures[i].error) + ")";
    if (failures.size() > kNamed)
        text += " and " + std::to_string(failures.size() - kNamed) + " more";
    return text;
}

std::string MemoryShortReason(const std::string& what, uint64_t needed,
                              const std::string& remedy = "ask for a smaller --size, or use --tiles files") {
    const std::string limit = KOVAddressSpaceLimitText();
    return "not enough free memory to " + what + ": it needs more than " + Mib(needed) + " free, " +
           Mib(KOVAvailableMemory()) + " are available" + (limit.empty() ? "" : " within " + limit) + "; " +
           remedy;
}

// The full picture of a frame in the user's terms. With an area of interest the library draws
// the whole window at the scale that makes the area --size, and cuts the area out: a small
// area makes a picture far larger than anything the user gave.
std::string FullPictureText(const KOVPictureFrame& frame) {
    std::string full = "the " + SizeText(frame.fullWidth, frame.fullHeight) + " picture";
    if (!frame.hasArea)
        return full;
    return full + " of the whole " + SizeText(frame.graphicWidth, frame.graphicHeight) +
           " window that --size " + SizeText(frame.width, frame.height) + " of the " +
           SizeText(frame.area[2] - frame.area[0], frame.area[3] - frame.area[1]) +
           " --viewport area takes (the area is cut out of it)";
}

// What makes the full picture smaller, or needs no picture in memory.
std::string FullPictureRemedy(const KOVCaptureOptions& options, const KOVPictureFrame& frame) {
    if (frame.hasArea)
        return "give a larger --viewport area or a smaller --size";
    if (options.tiles == KOVCaptureOptions::Tiles::Files)
        return "ask for a smaller --size, or leave out -o to keep the tile files alone";
    return "ask for a smaller --size, or use --tiles files";
}

// Why a composed grab gave no image.
std::string NoImageReason(const KOVCaptureOptions& options, const KOVPictureFrame& frame) {
    // The library holds the picture in a buffer and in the result, and each viewpoint's tiles
    // in a four-byte composition, checking free memory before each.
    const int code = KOVFormatCodeOf(options.imageFormat);
    const uint64_t perBuffer = std::max(KOVPictureBytes(frame.fullWidth, frame.fullHeight, code),
                                        KOVPictureBytes(frame.fullWidth, frame.fullHeight, 3));
    if (!KOVMMediaMemoryHolds(perBuffer))
        return MemoryShortReason("compose " + FullPictureText(frame), perBuffer,
                                 FullPictureRemedy(options, frame));
    return KOVNoImageText();
}

// Tiles handed out to be put together (--tiles memory, callback) hold the whole picture before
// it is made: without the room for it the capture is refused before it draws, rather than run
// into the shortfall in the middle of a draw, where the GL driver may not fail gracefully.
bool CheckRoomForTilesInMemory(const KOVCaptureOptions& options, const KOVPictureFrame& frame,
                               std::string& error) {
    using T = KOVCaptureOptions::Tiles;
    if (options.tiles != T::Memory && options.tiles != T::Callback)
        return true;
    const uint64_t needed =
        KOVPictureBytes(frame.fullWidth, frame.fullHeight, KOVFormatCodeOf(options.imageFormat));
    if (KOVMMediaMemoryHolds(needed))
        return true;
    error = MemoryShortReason("hold the tiles of " + FullPictureText(frame), needed,
                              FullPictureRemedy(options, frame));
    return false;
}

// Puts tiles together into the requested picture, cut and resampled as a composed grab.
Picture AssembleTiles(const KOVCaptureOptions& options, KOVPictureFrame frame, const KOVGrabOutcome& outcome,
                      const std::vector<KOVRef<KOVPixelImage>>* list) {
    Picture picture;
    if (list && outcome.listWidth > 0 && outcome.listHeight > 0) {
        frame.fullWidth = outcome.listWidth;
        frame.fullHeight = outcome.listHeight;
    }
    const int code = KOVFormatCodeOf(options.imageFormat);
    const uint64_t needed = KOVPictureBytes(frame.fullWidth, frame.fullHeight, code);
    if (!KOVMMediaMemoryHolds(needed)) {
        picture.code = kNoImage;
        picture.reason = MemoryShortReason("assemble " + FullPictureText(frame) + " from its tiles", needed,
                                           FullPictureRemedy(options, frame));
        return picture;
    }
    std::string error;
    picture.image.Reset(
        list ? KOVAssembleTileList(*list, outcome.columns, outcome.rows, frame.fullWidth, frame.fullHeight,
                                   code, error)
             : KOVAssembleDeliveredTiles(outcome.delivered, frame.fullWidth, frame.fullHeight, code, error));
    if (!picture.image) {
        picture.code = kNoImage;
        picture.reason = error;
        // The combined grid has cells of one size: viewpoints of unequal widths or heights
        // leave tiles it never takes. Positions handed to the callback have no such limit.
        if (list && options.ViewpointCount() > 1)
            picture.reason += "; the combined tile grid cannot hold viewpoints of unequal sizes, "
                              "--tiles callback can";
        return picture;
    }
    KOVCutAndResample(picture.image, frame);
    return picture;
}

// The combined grid read back from this capture's tile files; cells without one stay null.
std::vector<KOVRef<KOVPixelImage>> ReadTileFiles(const KOVTileDirectory& directory, int columns, int rows) {
    const std::vector<std::string> made = directory.ListCombined(columns, rows);
    std::vector<KOVRef<KOVPixelImage>> list;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) {
            const std::string path = directory.CombinedTile(c, r);
            const bool ours = std::find(made.begin(), made.end(), path) != made.end();
            list.emplace_back(ours ? KOVPixelImage::CreateFromFile(KOVString(path), 1, 0) : nullptr);
        }
    return list;
}

// The picture of a grab as -o gets it: the composed image, or the tiles put together.
Picture PictureOfGrab(const KOVCaptureOptions& options, const KOVPictureFrame& frame, KOVGrabOutcome& outcome,
                      const KOVTileDirectory& tileDirectory) {
    using T = KOVCaptureOptions::Tiles;
    Picture picture;
    switch (options.tiles) {
    case T::Memory:
        if (!outcome.list.empty())
            return AssembleTiles(options, frame, outcome, &outcome.list);
        break;
    case T::Callback:
        if (!outcome.delivered.empty())
            return AssembleTiles(options, frame, outcome, nullptr);
        break; // a single pass hands out no tile: its image is the picture
    case T::Files: {
        const std::vector<KOVRef<KOVPixelImage>> list =
            ReadTileFiles(tileDirectory, outcome.columns, outcome.rows);
        return AssembleTiles(options, frame, outcome, &list);
    }
    case T::Compose:
        break;
    }
    if (outcome.image) {
        picture.image = std::move(outcome.image);
        return picture;
    }
    picture.code = kNoImage;
    picture.reason = NoImageReason(options, frame);
    return picture;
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
    if (!ReadMaxPixel(options, maxPixel, error))
        return Fail(kBadArguments, error);
    if (!options.output.empty() && !KOVCheckOutputFits(options.output, options.width, options.height,
                                                       KOVFormatCodeOf(options.imageFormat), error))
        return Fail(kBadArguments, error);
    if (!options.output.empty() && !KOVCheckOutputWritable(options.output, error))
        return Fail(kNoImage, error);
    return kWritten;
}

// Captures and writes the picture of the options on the scene read, filling the report; the
// exit code, a failure said on stderr and kept in `failure`.
int CapturePicture(const KOVCaptureOptions& options, int maxPixel, KOVSceneViewer& scene,
                   KOVProgressBar& progress, KOVCaptureInterrupt& interrupt, KOVCaptureReport& report,
                   std::string& failure) {
    NoteStretch(options);
    // A failure's message starts on a line of its own, after the bar of its phase.
    auto fail = [&progress, &failure](int code, const std::string& message) {
        progress.Interrupt();
        failure = message;
        return Fail(code, message);
    };
    auto stopped = [&] {
        failure = "stopped by a signal";
        return Stopped(progress, interrupt);
    };
    std::string error;
    if (!scene.Build(options, error))
        return fail(kNoImage, error);
    const KOVDrawingWarning drawingWarning("kovcapture");
    KOVViewer* viewer = scene.Viewer();
    const std::vector<KOVRef<KOVViewpoint>>& viewpoints = scene.Viewpoints();

    float gw = 0.f, gh = 0.f;
    viewer->GetGraphicSize(&gw, &gh);
    const KOVPictureFrame frame =
        KOVMakePictureFrame(static_cast<int>(gw), static_cast<int>(gh), options.hasViewport, options.viewport,
                            options.width, options.height, maxPixel);
    std::string meshNote;
    scene.MeshFor(KOVMagnificationOf(frame), meshNote, &progress);
    if (!meshNote.empty())
        Note(progress, meshNote);
    // A tile shows at most the captured area at its own size: a tiny window means many tiles.
    const KOVTileArea area = KOVTileAreaOf(options, gw, gh, "--window", "--viewport area");
    const bool tiled = !options.reference && !KOVMMediaEnvironment::IsSet("CAPTURE_WITHOUT_TILING");
    if (tiled && !KOVCheckTileCount(options.width, options.height, area, error))
        return fail(kBadArguments, error);
    KOVTileDirectory tileDirectory;
    if (!tileDirectory.Prepare(options, error))
        return fail(kNoImage, error);
    interrupt.SetLeftovers(
        (tileDirectory.IsOwn() ? "the tile directory " + tileDirectory.Path() + " and " : std::string()) +
        (options.output.empty() ? std::string()
                                : "a hidden '." + KOVBaseNameOf(options.output) + ".*.tmp' beside " +
                                      options.output + " (the next capture to it removes it)"));

    report.viewpoints = static_cast<int>(viewpoints.size());
    if (const KOV3DViewpoint* asked = KOVAskedViewpoint(viewpoints))
        report.camera = KOVFormatViewCamera(KOVViewCameraOf(*asked));
    report.width = options.width;
    report.height = options.height;
    KOVOutputSettings settings = KOVOutputSettingsOf(options);
    settings.description = KOVDescribeCapture(std::string("kovcapture ") + KOV_VISTILING_VERSION +
                                                  " (KOVVisTiling " + KOVVisTilingVersion() + ")",
                                              options, report.camera);
    Picture picture;
    if (KOVIsPosterCapture(options)) {
        bool wasStopped = false;
        if (!KOVCapturePoster(*viewer, options, settings, progress, report, error, &wasStopped))
            return wasStopped ? stopped() : fail(kNoImage, error);
        report.output = options.output;
        return kWritten;
    }
    if (options.reference) {
        progress.BeginPhase("rendering");
        const auto start = std::chrono::steady_clock::now();
        picture.image.Reset(KOVRenderReference(*viewer, options, frame, error));
        report.grabSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        report.columns = report.rows = 1;
        if (!picture.image)
            return fail(kNoImage, error);
    } else {
        if (!CheckRoomForTilesInMemory(options, frame, error))
            return fail(kNoImage, error);
        progress.BeginPhase("capturing", report.viewpoints);
        KOVGrabOutcome outcome = KOVRunGrab(*viewer, options, &progress);
        if (outcome.stopped)
            return stopped();
        report.grabSeconds = outcome.seconds;
        report.columns = outcome.columns;
        report.rows = outcome.rows;
        if (options.tiles == KOVCaptureOptions::Tiles::Files) {
            report.listTiles = true;
            report.tileDirectory = tileDirectory.Path();
            report.tileFiles = tileDirectory.ListCombined(outcome.columns, outcome.rows);
            report.otherTileFiles = tileDirectory.ListUntaken(report.tileFiles);
            if (!outcome.tileFileFailures.empty())
                return fail(kNoImage, TileFailuresText(outcome.tileFileFailures));
            if (report.tileFiles.empty() && report.otherTileFiles.empty())
                return fail(kNoImage, "the capture wrote no tile files into " + tileDirectory.Path());
            if (options.output.empty()) {
                progress.EndPhase();
                if (!options.json)
                    std::fprintf(stderr, "kovcapture: %zu tile files in %s\n", report.tileFiles.size(),
                                 tileDirectory.Path().c_str());
                tileDirectory.Keep();
                return kWritten;
            }
        }
        picture = PictureOfGrab(options, frame, outcome, tileDirectory);
        if (!picture.image)
            return fail(picture.code, picture.reason);
    }

    // A grab may return another format than asked (a single pass without tiling gives RGB):
    // the file holds the one asked for.
    if (!picture.image->ChangeFormat(KOVFormatCodeOf(options.imageFormat)))
        return fail(kNoImage, MemoryShortReason("convert the picture to the --format asked for",
                                                picture.image->GetByteCount()));
    progress.EndPhase();
    if (interrupt.Signal())
        return stopped();
    if (!KOVWriteGrabbedPicture(*picture.image, options, settings, progress, report, error))
        return fail(kNoImage, error);
    tileDirectory.Keep(); // tile files read back stay beside the picture
    return kWritten;
}

int Run(const KOVCaptureOptions& options, KOVCaptureInterrupt& interrupt) {
    int maxPixel = kDefaultMaxPixel;
    std::string error;
    if (const int refused = CheckBeforeReading(options, maxPixel, error))
        return refused;
    KOVProgressBar progress(stderr);
    progress.StopWhen([&interrupt] { return interrupt.Signal() != 0; });
    KOVSceneViewer scene;
    const bool loaded = scene.Load(options, error, &progress);
    if (!scene.Note().empty())
        Note(progress, scene.Note());
    if (!loaded) {
        progress.Interrupt();
        return Fail(kBadInput, error);
    }
    if (interrupt.Signal())
        return Stopped(progress, interrupt);
    if (options.listParts)
        return ListParts(*scene.Source(), options);
    KOVCaptureReport report;
    report.readSeconds = scene.ReadSeconds();
    const int code = CapturePicture(options, maxPixel, scene, progress, interrupt, report, error);
    report.peakRssMib = KOVPeakResidentMib();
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
    progress.StopWhen([&interrupt] { return interrupt.Signal() != 0; });
    KOVSceneViewer scene;
    const bool loaded = scene.Load(base, error, &progress);
    if (!scene.Note().empty())
        Note(progress, scene.Note());
    if (!loaded) {
        progress.Interrupt();
        return Fail(kBadInput, error);
    }
    progress.EndPhase();
    std::vector<int> failed;
    int written = 0;
    for (const KOVBatchLine& line : lines) {
        if (interrupt.Signal())
            break;
        KOVCaptureOptions options;
        KOVCaptureReport report;
        int code = kBadArguments;
        int maxPixel = kDefaultMaxPixel;
        error = line.error;
        if (error.empty() && !KOVParseBatchLineOptions(argc, argv, line.words, options, error) &&
            error.empty())
            error = "refused";
        if (!error.empty())
            Fail(kBadArguments, "--batch line " + std::to_string(line.number) + ": " + error);
        else if ((code = CheckBeforeReading(options, maxPixel, error)) == kWritten)
            code = CapturePicture(options, maxPixel, scene, progress, interrupt, report, error);
        progress.EndPhase();
        report.peakRssMib = KOVPeakResidentMib();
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
