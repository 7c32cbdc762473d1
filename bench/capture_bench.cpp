// A large tiled capture through the library: 8000 x 6400 pixels (about 64 tiles) of a 1000 x 800
// window showing a 200,000-triangle terrain with lines and labels, tiles copied on the calling
// thread or on copy threads. Reports the grab's time, the megapixels per second and the peak
// resident memory of the grab itself (the kernel's high-water mark is reset before each one).
#include "KOV3DViewpoint.h"
#include "KOVMMediaCaptureViewer.h"
#include "KOVPixelImage.h"
#include "KOVScene.h"
#include "KOVSupport.h"
#include "KOVSystem.h"
#include "KOVViewer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace {

constexpr int kWindowWidth = 1000;
constexpr int kWindowHeight = 800;
constexpr int kGrid = 316; // 2 x 316 x 316: about 200,000 triangles

float Height(float x, float y) {
    return 6.f * std::sin(0.11f * x) * std::cos(0.07f * y) + 2.f * std::sin(0.5f * x + 0.3f * y);
}

KOVScene* MakeTerrain() {
    auto* scene = new KOVScene();
    KOVSceneMesh mesh;
    mesh.color = {0.45f, 0.6f, 0.4f, 1.f};
    const float size = 100.f, step = size / kGrid;
    // The loops run to kGrid inclusive because 316 cells need 317 points a side, 317 x 317 =
    // 100,489 vertices. With rows outermost, point (i, j) is vertex j * 317 + i, the numbering the
    // index loop below depends on.
    for (int j = 0; j <= kGrid; ++j)
        for (int i = 0; i <= kGrid; ++i) {
            // The terrain is centred on the origin, x and y going from -50 to 50. e is the
            // half-width of the central differences that give the slopes dx and dy.
            const float x = i * step - 0.5f * size, y = j * step - 0.5f * size, e = 0.01f;
            const float dx = (Height(x + e, y) - Height(x - e, y)) / (2 * e);
            const float dy = (Height(x, y + e) - Height(x, y - e)) / (2 * e);
            const float n = std::sqrt(dx * dx + dy * dy + 1.f);
            mesh.positions.insert(mesh.positions.end(), {x, y, Height(x, y)});
            // The normal of a surface z = h(x, y) is (-dh/dx, -dh/dy, 1) scaled to length one. n
            // is at least 1, so the divisions need no zero check.
            mesh.normals.insert(mesh.normals.end(), {-dx / n, -dy / n, 1.f / n});
        }
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i) {
            // v is the cell's corner with the lowest x and y, and adding up moves one row further
            // in y: cell (0, 1) starts at vertex 317. Both triangles share the diagonal v to v + 1
            // + up and run counter-clockwise seen from +z, matching the upward normals.
            const auto v = static_cast<uint32_t>(j * (kGrid + 1) + i), up = static_cast<uint32_t>(kGrid + 1);
            mesh.indices.insert(mesh.indices.end(), {v, v + 1, v + 1 + up, v, v + 1 + up, v + up});
        }
    scene->meshes.push_back(std::move(mesh));
    // Contour-like lines and labels: the primitives that must cross tile borders whole.
    for (int k = -4; k <= 4; ++k) {
        KOVScenePolyline line;
        for (int i = 0; i <= 100; ++i) {
            const float x = i - 50.f, y = 10.f * k;
            // The line follows the terrain 0.2 above it, so that it does not coincide with the
            // surface.
            line.points.push_back({x, y, Height(x, y) + 0.2f});
        }
        line.widthPixels = 2.f;
        scene->polylines.push_back(line);
        KOVSceneLabel label;
        label.anchor = {-50.f, 10.f * k, Height(-50.f, 10.f * k) + 1.f};
        label.text = "y = " + std::to_string(10 * k);
        scene->labels.push_back(label);
    }
    return scene;
}

// Lets the peak resident size count from here (Linux: "5" resets the high-water mark).
void ResetPeakResident() {
    // The temporary stream is flushed and closed at the end of this statement, so the reset has
    // been written before the grab starts.
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakResidentMib() {
    uint64_t total = 0, free = 0, swap = 0, available = 0, resident = 0, peak = 0;
    KOVSysGetMemoryInfo(&total, &free, &swap, &available, &resident, &peak);
    return static_cast<double>(peak) / (1024.0 * 1024.0);
}

// Owns one reference each to the viewer and the viewpoint. Both stay null when no viewer can be
// created, so users test viewer first.
struct Fixture {
    KOVViewer* viewer = nullptr;
    KOV3DViewpoint* viewpoint = nullptr;

    Fixture() {
        viewer = KOVViewer::Create(kWindowWidth, kWindowHeight);
        if (!viewer)
            return;
        KOVScene* scene = MakeTerrain();
        viewpoint = new KOV3DViewpoint();
        KOVMathPointf min, max;
        scene->GetBounds(min, max);
        viewpoint->FrameBox(min, max, KOVMathDirectionf(-1.f, 1.f, -1.f), KOVMathDirectionf(0.f, 0.f, 1.f));
        viewpoint->SetScene(scene);
        // Gives up the reference held since MakeTerrain; the scene is not used through this
        // pointer afterwards.
        scene->Release();
        viewpoint->SetGLViewport(0, 0, kWindowWidth, kWindowHeight);
        viewer->AddViewpoint(viewpoint, 0, 0, kWindowWidth, kWindowHeight);
    }
    ~Fixture() {
        if (viewpoint)
            viewpoint->Release();
        if (viewer)
            viewer->Release();
    }
};

Fixture& SharedFixture() {
    // Built on the first call and kept until the program exits, so all runs share one terrain and
    // one window. Settings changed on the viewer therefore carry over to later runs.
    static Fixture fixture;
    return fixture;
}

void BM_TiledCapture(benchmark::State& state) {
    Fixture& fixture = SharedFixture();
    if (!fixture.viewer) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    // Four fifths keeps the window's 1000 x 800 shape: 8000 gives 6400, 4000 gives 3200.
    const int width = static_cast<int>(state.range(0)), height = width * 4 / 5;
    double peak = 0.0;
    int columns = 0, rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The reset and the capture's setup happen while the clock is stopped; only
        // GrabTiledViewer is meant to be measured.
        ResetPeakResident();
        KOVMMediaCaptureViewer capture(fixture.viewer);
        capture.SetMultiThreadMode(static_cast<int>(state.range(1)));
        state.ResumeTiming();
        KOVPixelImage* image = capture.GrabTiledViewer(width, height);
        state.PauseTiming();
        if (!image) {
            state.SkipWithError("the capture gave no image");
            break;
        }
        capture.GetImageList(&columns, &rows, nullptr, nullptr);
        peak = std::max(peak, PeakResidentMib());
        image->Release();
        state.ResumeTiming();
    }
    const double pixels = static_cast<double>(width) * height;
    // This counter kind multiplies by the iteration count and divides by the time, so it takes the
    // pixels of one picture: 51.2 million for 8000 x 6400.
    state.counters["Mpix/s"] =
        benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_rss_MiB"] = peak;
    // Four bytes a pixel, a yardstick for peak_rss_MiB: 8000 x 6400 needs about 195 MiB.
    state.counters["picture_MiB"] = pixels * 4 / (1024.0 * 1024.0);
    state.counters["tiles"] = columns * rows;
}

BENCHMARK(BM_TiledCapture)
    ->ArgNames({"width", "multithread"})
    ->Args({8000, 0})
    ->Args({8000, 1})
    ->Args({4000, 0})
    ->Args({4000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// Anti-aliasing's price on a poster: 12000 x 9600 through multisampled tile targets against the
// same grab with one sample a pixel. The counter "vs_1_sample" is the time over the last
// one-sample run's (goal: at most 1.6).
void BM_MultisampledCapture(benchmark::State& state) {
    // Outlives the call so that the 4-sample run can divide by the 1-sample run registered before
    // it. If only the 4-sample run is selected, it stays 0 and the ratio is reported as 0.
    static double oneSampleSeconds = 0.;
    Fixture& fixture = SharedFixture();
    if (!fixture.viewer) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    const int samples = static_cast<int>(state.range(0));
    KOVSupport* window = fixture.viewer->GetSupport();
    window->SetNbMultisamples(samples);
    double seconds = 0.;
    for (auto _ : state) {
        KOVMMediaCaptureViewer capture(fixture.viewer);
        const auto start = std::chrono::steady_clock::now();
        KOVPixelImage* image = capture.GrabTiledViewer(12000, 9600);
        // Timed by hand, because the ratio is computed inside this function from its own seconds.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!image) {
            state.SkipWithError("the capture gave no image");
            break;
        }
        image->Release();
    }
    // The viewer is shared, so the window goes back to one sample for whatever runs next.
    window->SetNbMultisamples(1);
    seconds /= static_cast<double>(state.iterations());
    if (samples == 1)
        oneSampleSeconds = seconds;
    state.counters["vs_1_sample"] = oneSampleSeconds > 0. ? seconds / oneSampleSeconds : 0.;
}

BENCHMARK(BM_MultisampledCapture)
    ->ArgNames({"samples"})
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

} // namespace
