// kovcapture: builds a viewer on a model and captures its picture at any size through the
// tiling library, or, with --reference, renders the same view directly for comparison.
#include "KOVCadModel.h"
#include "KOVCaptureArgs.h"
#include "KOVCaptureBatch.h"
#include "KOVCaptureExit.h"
#include "KOVCaptureInterrupt.h"
#include "KOVCaptureJob.h"
#include "KOVCaptureOptions.h"
#include "KOVCaptureOutput.h"
#include "KOVCapturePicture.h"
#include "KOVGrabbedPicture.h"
#include "KOVMemoryLimit.h"
#include "KOVOutputFormat.h"
#include "KOVProgressBar.h"
#include "KOVSceneViewer.h"
#include "KOVVisTilingVersion.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

int ListParts(const KOVMeshedModel& model, const KOVCaptureOptions& options) {
    const auto* cad = dynamic_cast<const KOVCadModel*>(&model);
    if (!cad)
        return KOVCaptureFail(kKOVCaptureBadArguments,
                              "--list-parts: '" + options.model + "' is not a STEP or IGES file");
    std::fputs(cad->TreeText().c_str(), stdout);
    return kKOVCaptureWritten;
}

// What is refused before anything is read or drawn, rather than after a grab of minutes: exit 0
// when the picture may be made, else the code, with the reason said and in `error`.
int CheckBeforeReading(const KOVCaptureOptions& options, int& maxPixel, std::string& error) {
    if (!KOVReadMaxPixel(options, maxPixel, error))
        return KOVCaptureFail(kKOVCaptureBadArguments, error);
    if (!options.output.empty() && !KOVCheckOutputFits(options.output, options.width, options.height,
                                                       KOVFormatCodeOf(options.imageFormat), error))
        return KOVCaptureFail(kKOVCaptureBadArguments, error);
    if (!options.output.empty() && !KOVCheckOutputWritable(options.output, error))
        return KOVCaptureFail(kKOVCaptureNoImage, error);
    return kKOVCaptureWritten;
}

// Reads the options' model into the scene, the "reading" phase of `progress`, which a signal
// stops; exit 0, else the code with the reason said. What a partial read left out is said too.
int ReadScene(const KOVCaptureOptions& options, KOVSceneViewer& scene, KOVProgressBar& progress,
              const KOVCaptureInterrupt& interrupt) {
    progress.StopWhen([&interrupt] { return interrupt.Signal() != 0; });
    std::string error;
    const bool loaded = scene.Load(options, error, &progress);
    if (!scene.Note().empty())
        KOVCaptureNote(progress, scene.Note());
    if (!loaded) {
        progress.Interrupt();
        return KOVCaptureFail(kKOVCaptureBadInput, error);
    }
    return kKOVCaptureWritten;
}

// Checks the options, reads the model, captures the picture and reports it.
int Run(const KOVCaptureOptions& options, KOVSceneViewer& scene, KOVCaptureInterrupt& interrupt) {
    int maxPixel = 0;
    std::string error;
    if (const int refused = CheckBeforeReading(options, maxPixel, error))
        return refused;
    KOVProgressBar progress(stderr);
    if (const int failed = ReadScene(options, scene, progress, interrupt))
        return failed;
    if (interrupt.Signal())
        return KOVCaptureStopped(progress, interrupt);
    if (options.listParts)
        return ListParts(*scene.Source(), options);
    KOVCaptureReport report;
    report.readSeconds = scene.ReadSeconds();
    const int code = KOVCaptureOnePicture(options, maxPixel, scene, progress, interrupt, report, error);
    if (code == kKOVCaptureWritten && options.json)
        std::printf("%s\n", KOVFormatReport(report).c_str());
    return code;
}

// The report of a batch line on its own line of stdout: the --json report with the line's
// number first, or the line's number and why it was refused.
void PrintBatchLine(int number, int code, const KOVCaptureReport& report, const std::string& error) {
    nlohmann::ordered_json line;
    line["line"] = number;
    if (code == kKOVCaptureWritten) {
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
int RunBatch(const KOVCaptureOptions& base, int argc, char** argv, KOVSceneViewer& scene,
             KOVCaptureInterrupt& interrupt) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<KOVBatchLine> lines;
    std::string error;
    if (!KOVReadBatchFile(base.batch, lines, error))
        return KOVCaptureFail(kKOVCaptureBadArguments, error);
    KOVProgressBar progress(stderr);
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
        int code = kKOVCaptureBadArguments;
        int maxPixel = 0;
        error = line.error;
        if (error.empty() && !KOVParseBatchLineOptions(argc, argv, line.words, options, error) &&
            error.empty())
            error = "refused";
        if (!error.empty())
            KOVCaptureFail(kKOVCaptureBadArguments,
                           "--batch line " + std::to_string(line.number) + ": " + error);
        else if ((code = CheckBeforeReading(options, maxPixel, error)) == kKOVCaptureWritten)
            code = KOVCaptureOnePicture(options, maxPixel, scene, progress, interrupt, report, error);
        progress.EndPhase();
        if (code == kKOVCaptureWritten)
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
        return KOVCaptureStopped(progress, interrupt);
    return failed.empty() ? kKOVCaptureWritten : kKOVCaptureNoImage;
}

int Command(int argc, char** argv, KOVSceneViewer& scene, KOVCaptureInterrupt& interrupt) {
    KOVCaptureOptions options;
    std::string error;
    if (!KOVParseCaptureOptions(argc, argv, options, error))
        return KOVCaptureFail(kKOVCaptureBadArguments, error);
    if (options.help) {
        std::fputs(KOVCaptureUsage().c_str(), stdout);
        return kKOVCaptureWritten;
    }
    if (options.version) {
        std::printf("kovcapture %s (library %s)\n", KOV_VISTILING_VERSION, KOVVisTilingVersion());
        return kKOVCaptureWritten;
    }
    if (options.manual) {
        std::fputs(KOVCaptureManPage(KOV_VISTILING_VERSION).c_str(), stdout);
        return kKOVCaptureWritten;
    }
    if (!options.completion.empty()) {
        std::fputs(KOVCaptureCompletion(options.completion).c_str(), stdout);
        return kKOVCaptureWritten;
    }
    if (!options.batch.empty())
        return RunBatch(options, argc, argv, scene, interrupt);
    return Run(options, scene, interrupt);
}

// A report that did not reach standard output (a full disk, a closed pipe) is a failure: the
// caller would read a missing or cut line as the whole answer.
int CheckStandardOutput(int code) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return code;
    const int failure = KOVCaptureFail(kKOVCaptureNoImage, std::string("cannot write the standard output: ") +
                                                               std::strerror(errno));
    return code == kKOVCaptureWritten ? failure : code;
}

} // namespace

int main(int argc, char** argv) {
    // First, before any thread starts: every later thread inherits the blocked signals.
    KOVCaptureInterrupt interrupt;
    // Outlives the job, which need not tear it down (KOVCaptureEndsWithoutTeardown).
    std::optional<KOVSceneViewer> scene(std::in_place);
    int code = kKOVCaptureNoImage;
    try {
        code = Command(argc, argv, *scene, interrupt);
    } catch (const std::bad_alloc&) {
        // Its memory first: the message needs a little.
        scene.reset();
        // What the library and the platform do not catch themselves, kovcapture's own buffers.
        const std::string limit = KOVAddressSpaceLimitText();
        code = KOVCaptureFail(kKOVCaptureNoImage, "memory ran short" +
                                                      (limit.empty() ? std::string() : " within " + limit) +
                                                      "; ask for a smaller --size, or use --tiles files");
    }
    interrupt.DieOfTheSignal();
    code = CheckStandardOutput(code);
    if (KOVCaptureEndsWithoutTeardown())
        std::_Exit(code);
    return code;
}
