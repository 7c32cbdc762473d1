// Drawing cost of the GL platform: one window frame of a demo-like part, and a capture 12
// times the window's size, tile by tile, whose mesh work (triangles sent to GL) should stay
// near one frame's because every tile draws only the mesh chunks its frustum meets.
#include "KOV3DViewpoint.h"
#include "KOVGLStatistics.h"
#include "KOVMMediaCaptureViewer.h"
#include "KOVPixelImage.h"
#include "KOVRef.h"
#include "KOVScene.h"
#include "KOVSupport.h"
#include "KOVViewer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr int WindowW = 1000, WindowH = 800;
constexpr float Pi = 3.14159265f;

// A surface of revolution of a profile (radius, height) pairs, `segments` around: the body
// of a turned part.
void AddRevolution(KOVScene& scene, const std::vector<std::pair<float, float>>& profile, int segments,
                   const KOVColor& color) {
    KOVSceneMesh mesh;
    mesh.color = color;
    const size_t rows = profile.size();
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.f * Pi * static_cast<float>(s) / static_cast<float>(segments);
        for (size_t k = 0; k < rows; ++k) {
            const auto [r, z] = profile[k];
            const auto [r0, z0] = profile[k ? k - 1 : k];
            const auto [r1, z1] = profile[k + 1 < rows ? k + 1 : k];
            // Normal of the profile's tangent (dr, dz) turned outwards.
            float nr = z1 - z0, nz = -(r1 - r0);
            const float n = std::sqrt(nr * nr + nz * nz);
            nr = n > 0.f ? nr / n : 1.f;
            nz = n > 0.f ? nz / n : 0.f;
            mesh.positions.insert(mesh.positions.end(), {r * std::cos(a), r * std::sin(a), z});
            mesh.normals.insert(mesh.normals.end(), {nr * std::cos(a), nr * std::sin(a), nz});
        }
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
        for (uint32_t k = 0; k + 1 < rows; ++k) {
            const uint32_t a = s * static_cast<uint32_t>(rows) + k, b = a + static_cast<uint32_t>(rows);
            mesh.indices.insert(mesh.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    scene.meshes.push_back(std::move(mesh));
}

void AddCircle(KOVScene& scene, float radius, float z, float width) {
    KOVScenePolyline line;
    for (int s = 0; s < 256; ++s) {
        const float a = 2.f * Pi * static_cast<float>(s) / 256.f;
        line.points.push_back({radius * std::cos(a), radius * std::sin(a), z});
    }
    line.closed = true;
    line.widthPixels = width;
    scene.polylines.push_back(line);
}

// A flange-like part of about `triangles` triangles: hub, disc and rim with fine profiles,
// its edges as lines, and dimension labels.
KOVScene* MakePart(long triangles) {
    auto* scene = new KOVScene();
    std::vector<std::pair<float, float>> profile;
    const int rows = 200;
    for (int k = 0; k <= rows; ++k) {
        const float t = static_cast<float>(k) / rows;
        // Bore up the inside, over the hub, down to a wavy disc and out to the rim.
        const float r = 10.f + 40.f * t;
        const float z = t < 0.2f ? 30.f : t < 0.9f ? 8.f + 1.5f * std::sin(40.f * t) : 15.f;
        profile.emplace_back(r, z);
    }
    const int segments = static_cast<int>(std::max(16L, triangles / (2 * rows)));
    AddRevolution(*scene, profile, segments, {0.72f, 0.74f, 0.78f, 1.f});
    for (float r : {10.f, 18.f, 46.f, 50.f})
        AddCircle(*scene, r, r < 15.f ? 30.f : 8.f, 2.f);
    for (int i = 0; i < 6; ++i) {
        const float a = 2.f * Pi * static_cast<float>(i) / 6.f;
        KOVSceneLabel label;
        label.anchor = {34.f * std::cos(a), 34.f * std::sin(a), 12.f};
        label.text = "M8 x " + std::to_string(20 + i);
        label.pixelHeight = 14.f;
        scene->labels.push_back(label);
    }
    return scene;
}

struct Bench {
    KOVRef<KOVViewer> viewer;
    KOVRef<KOVScene> scene;
    KOVRef<KOV3DViewpoint> camera;

    explicit Bench(long triangles)
        : viewer(KOVViewer::Create(WindowW, WindowH)), scene(MakePart(triangles)),
          camera(new KOV3DViewpoint()) {
        if (!viewer)
            return;
        KOVMathPointf lo, hi;
        scene->GetBounds(lo, hi);
        camera->FrameBox(lo, hi, KOVMathDirectionf(-1.f, -1.f, -1.f), KOVMathDirectionf(0.f, 0.f, 1.f));
        camera->SetScene(scene.get());
        viewer->AddViewpoint(camera.get(), 0, 0, 0, 0);
        viewer->GetSupport()->Draw(); // uploads the scene once, as a host's first frame does
    }
};

void WindowFrame(benchmark::State& state) {
    Bench bench(state.range(0));
    if (!bench.viewer) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    const uint64_t before = KOVGLStatistics::GetDrawnTriangleCount();
    for (auto _ : state)
        bench.viewer->GetSupport()->Draw();
    state.counters["triangles_per_frame"] =
        static_cast<double>(KOVGLStatistics::GetDrawnTriangleCount() - before) /
        static_cast<double>(state.iterations());
}
BENCHMARK(WindowFrame)->Arg(300000)->Arg(2000000)->Unit(benchmark::kMillisecond);

int tilesHandedOut = 0;
void TakeTile(int, int, KOVPixelImage* tile, float, float) {
    ++tilesHandedOut;
    tile->Release();
}

// 12 times the window on each side, tiles handed to a callback (no composed picture).
void TiledCapture12x(benchmark::State& state) {
    Bench bench(state.range(0));
    if (!bench.viewer) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    const uint64_t frameBefore = KOVGLStatistics::GetDrawnTriangleCount();
    bench.viewer->GetSupport()->Draw();
    const double frame = static_cast<double>(KOVGLStatistics::GetDrawnTriangleCount() - frameBefore);
    double capture = 0., passes = 0.;
    tilesHandedOut = 0;
    for (auto _ : state) {
        KOVMMediaCaptureViewer capturer(bench.viewer.get());
        capturer.SetCallbackPixel(&TakeTile);
        const uint64_t before = KOVGLStatistics::GetDrawnTriangleCount();
        const uint64_t passesBefore = KOVGLStatistics::GetDrawCount();
        KOVPixelImage* image = capturer.GrabTiledViewer(12 * WindowW, 12 * WindowH);
        capture += static_cast<double>(KOVGLStatistics::GetDrawnTriangleCount() - before);
        passes += static_cast<double>(KOVGLStatistics::GetDrawCount() - passesBefore);
        if (image)
            image->Release();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["tiles"] = tilesHandedOut / iterations;
    // Every GL picture of the grab: the tiles, and the window-size picture an offscreen
    // capture starts from.
    state.counters["pictures"] = passes / iterations;
    state.counters["triangles_per_frame"] = frame;
    state.counters["triangles_per_capture"] = capture / iterations;
    state.counters["capture_vs_frame"] = frame > 0. ? capture / iterations / frame : 0.;
    // The tiles alone: the capture less its one window-size picture.
    state.counters["tiles_vs_frame"] = frame > 0. ? (capture / iterations - frame) / frame : 0.;
}
BENCHMARK(TiledCapture12x)->Arg(300000)->Arg(2000000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
