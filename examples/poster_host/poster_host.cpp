// A host that embeds the poster layer: it shows the demo part in its own viewer, streams a
// poster of it to a TIFF file without ever holding the picture, then starts another and
// cancels it at a tenth, and checks that the cancelled one left nothing behind: no picture, no
// file, no temporary, and its viewer exactly as before.
//   poster_host [DIRECTORY]      (default: a new directory under /tmp, removed at the end)
#include <KOVVisTiling/KOV3DViewpoint.h>
#include <KOVVisTiling/KOVJobProgress.h>
#include <KOVVisTiling/KOVMMediaCaptureViewer.h>
#include <KOVVisTiling/KOVPixelImage.h>
#include <KOVVisTiling/KOVPosterJob.h>
#include <KOVVisTiling/KOVRef.h>
#include <KOVVisTiling/KOVSceneViewer.h>
#include <KOVVisTiling/KOVSupport.h>
#include <KOVVisTiling/KOVViewer.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Tall, so that the picture (300 MiB) dwarfs the strips of a row of tiles that a stream holds.
constexpr int kPosterW = 4000, kPosterH = 25600; // 4 x 32 tiles of the 1000 x 800 window

// The host's progress display: one line per phase on stderr, and a Cancel that the host
// presses once the grab is `cancelAt` done.
class HostProgress : public KOVJobProgress {
public:
    explicit HostProgress(double cancelAt = 2.0) : _cancelAt(cancelAt) {}
    void BeginPhase(const std::string& name, int /*viewpointCount*/) override { _phase = name; }
    void Advance(double fraction, int /*viewpoint*/) override {
        if (_phase == "capturing")
            _grabbed = fraction;
    }
    void TileHandedOut(int64_t done, int64_t count) override {
        _tiles = done;
        _tileCount = count;
    }
    void EndPhase() override { std::fprintf(stderr, "poster_host: %s done\n", _phase.c_str()); }
    bool StopRequested() override { return _phase == "capturing" && _grabbed >= _cancelAt; }

    int64_t Tiles() const { return _tiles; }
    int64_t TileCount() const { return _tileCount; }

private:
    double _cancelAt;
    std::string _phase;
    double _grabbed = 0.0;
    int64_t _tiles = 0, _tileCount = 0;
};

// What a cancelled capture must leave as it found: every camera and viewport, the window's
// viewpoints, mirroring, background and multisampling, and the picture the window draws.
struct ViewerState {
    std::vector<float> cameras;
    std::vector<int> viewports;
    int viewpoints = 0;
    int mirroring = 0;
    bool backgroundOverload = false;
    int samples = 0;
    std::vector<unsigned char> window;

    bool operator==(const ViewerState& other) const {
        return cameras == other.cameras && viewports == other.viewports && viewpoints == other.viewpoints &&
               mirroring == other.mirroring && backgroundOverload == other.backgroundOverload &&
               samples == other.samples && window == other.window;
    }
};

ViewerState StateOf(KOVViewer& viewer, const std::vector<KOVRef<KOVViewpoint>>& viewpoints) {
    ViewerState state;
    for (const KOVRef<KOVViewpoint>& viewpoint : viewpoints) {
        state.cameras.push_back(viewpoint->GetZoom());
        if (auto* camera = dynamic_cast<KOV3DViewpoint*>(viewpoint.get())) {
            const KOVMathPointf o = camera->GetOrigin();
            const KOVMathDirectionf s = camera->GetSightDirection(), u = camera->GetUpDirection();
            state.cameras.insert(state.cameras.end(), {o.x, o.y, o.z, s.x, s.y, s.z, u.x, u.y, u.z});
        }
        int x = 0, y = 0, w = 0, h = 0;
        viewpoint->GetGLViewport(x, y, w, h);
        state.viewports.insert(state.viewports.end(), {x, y, w, h});
    }
    KOVSupport* window = viewer.GetSupport();
    state.viewpoints = window->GetViewpointCount();
    state.mirroring = window->IsMirroringActive();
    state.backgroundOverload = window->GetBackgroundOverload() != nullptr;
    state.samples = window->GetNbMultisamples();
    viewer.MakeCurrent();
    window->Draw();
    const KOVPixelImage* picture = window->GetTarget();
    const unsigned char* pixels = picture->GetPixelsToRead();
    state.window.assign(pixels, pixels + picture->GetByteCount());
    return state;
}

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* entry = ::readdir(d))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        ::closedir(d);
    }
    return names;
}

// The process's peak resident size in MiB (VmHWM).
double PeakResidentMib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0.0;
}

int Check(bool ok, const char* what, int& failures) {
    std::fprintf(stderr, "poster_host: %s %s\n", ok ? "ok:" : "FAIL:", what);
    failures += ok ? 0 : 1;
    return failures;
}

// The grab itself, stopped at a tenth by the capture library's own progress handler.
struct TenthStop {
    int calls = 0;
};
int StopAtATenth(int value, void* context) {
    ++static_cast<TenthStop*>(context)->calls;
    return value >= 10 ? KOVMMediaGrabStop : KOVMMediaGrabContinue;
}

} // namespace

int main(int argc, char** argv) {
    std::string dir;
    bool ownDir = argc < 2;
    if (ownDir) {
        char pattern[] = "/tmp/poster_host.XXXXXX";
        if (!::mkdtemp(pattern))
            return 1;
        dir = pattern;
    } else {
        dir = argv[1];
    }

    KOVCaptureOptions options; // the demo part in a 1000 x 800 window, seen from the iso view
    options.imageFormat = KOVMMediaImageFormatOption(KOVMMediaImageFormat::RGB);
    KOVSceneViewer scene;
    std::string error;
    if (!scene.Load(options, error) || !scene.Build(options, error)) {
        std::fprintf(stderr, "poster_host: %s\n", error.c_str());
        return 1;
    }
    KOVViewer& viewer = *scene.Viewer();
    viewer.GetSupport()->ActivateMirroring(1); // the host's own settings, which a capture keeps
    const ViewerState before = StateOf(viewer, scene.Viewpoints());
    int failures = 0;

    // 1. A poster streamed to a TIFF. The platform is told that less memory is free than the
    // picture takes, so nothing can hold it whole: the library composes nothing, the writer
    // takes each tile as it comes.
    const uint64_t pictureBytes = 3ull * kPosterW * kPosterH;
    ::setenv("KOV_FREE_MEMORY_BYTES", std::to_string(pictureBytes / 4).c_str(), 1);
    options.width = kPosterW;
    options.height = kPosterH;
    options.output = dir + "/poster.tif";
    const double peakBefore = PeakResidentMib();
    HostProgress progress;
    const KOVPosterResult poster = KOVWritePoster(viewer, options, progress);
    const double peakGrowth = PeakResidentMib() - peakBefore;
    std::fprintf(stderr, "poster_host: %d x %d poster in %d x %d tiles, %.1f s grab, %.1f s writing%s%s\n",
                 poster.report.width, poster.report.height, poster.report.columns, poster.report.rows,
                 poster.report.grabSeconds, poster.report.writeSeconds, poster.error.empty() ? "" : ": ",
                 poster.error.c_str());
    Check(poster.written, "the poster is written", failures);
    Check(progress.TileCount() > 1 && progress.Tiles() == progress.TileCount(),
          "every tile was streamed into the file as it came", failures);
    std::fprintf(stderr, "poster_host: peak resident size grew by %.0f MiB for a %.0f MiB picture\n",
                 peakGrowth, static_cast<double>(pictureBytes) / (1024.0 * 1024.0));
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizers keep freed blocks a while; without them the growth is the strips' alone.
    Check(peakGrowth < 0.5 * static_cast<double>(pictureBytes) / (1024.0 * 1024.0),
          "the picture was never held whole", failures);
#endif
    ::unsetenv("KOV_FREE_MEMORY_BYTES");
    Check(StateOf(viewer, scene.Viewpoints()) == before, "the viewer is as before the poster", failures);

    // 2. Another, cancelled at a tenth: no picture, no file, no temporary, the viewer as it was.
    options.output = dir + "/cancelled.tif";
    HostProgress cancelling(0.1);
    const KOVPosterResult cancelled = KOVWritePoster(viewer, options, cancelling);
    Check(!cancelled.written && cancelled.stopped, "the cancelled poster says it was stopped", failures);
    Check(FilesIn(dir) == std::vector<std::string>{"poster.tif"}, "no file and no temporary of it are left",
          failures);
    Check(StateOf(viewer, scene.Viewpoints()) == before, "the viewer is as before the cancelled poster",
          failures);

    // 3. The grab alone, stopped at a tenth by the capture library's handler: null.
    KOVMMediaCaptureViewer capture(&viewer);
    TenthStop stop;
    capture.SetProgressHandler(StopAtATenth, &stop);
    KOVPixelImage* grabbed = capture.GrabTiledViewer(kPosterW, kPosterH);
    Check(grabbed == nullptr && capture.WasStopped() && stop.calls > 1, "the stopped grab gives null",
          failures);
    if (grabbed)
        grabbed->Release();
    Check(StateOf(viewer, scene.Viewpoints()) == before, "the viewer is as before the stopped grab",
          failures);

    if (ownDir) {
        for (const std::string& name : FilesIn(dir))
            std::remove((dir + "/" + name).c_str());
        ::rmdir(dir.c_str());
    }
    std::printf("poster_host: %s\n", failures ? "FAILED" : "all checks passed");
    return failures ? 1 : 0;
}
