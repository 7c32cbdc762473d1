// Resampling a capture-sized picture (12000 x 9000 RGB, 108 megapixels): halving it and
// growing it 1.5 times, on one core and on all of them, against ImageMagick's convert doing
// the same resize of the same picture (a box filter down, a triangle filter up: the same
// filters). convert's time includes reading the picture, so its read alone is timed too.
#include "KOVPixelImage.h"
#include "KOVPixelResampler.h"
#include "KOVRef.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int sourceWidth = 12000;
constexpr int sourceHeight = 9000;

using ImageRef = KOVRef<KOVPixelImage>;

// A smooth picture with fine detail, so neither resampler meets flat runs.
ImageRef makeSource() {
    ImageRef image(new KOVPixelImage(sourceWidth, sourceHeight, KOVPixelFormatRGB));
    unsigned char* p = image->GetPixelsToModify();
    // Rows are written back to back, 36,000 bytes each, with p running on from one to the next.
    for (int y = 0; y < sourceHeight; ++y)
        for (int x = 0; x < sourceWidth; ++x, p += 3) {
            p[0] = static_cast<unsigned char>(x * 255 / sourceWidth);
            p[1] = static_cast<unsigned char>(y * 255 / sourceHeight);
            // The cast keeps the low byte, so the value wraps around and neighbouring pixels
            // differ, while the other two channels are slow ramps from 0 to 254.
            p[2] = static_cast<unsigned char>((x * 7 + y * 13) ^ (x >> 3));
        }
    return image;
}

const KOVPixelImage& source() {
    // Made once and held until exit, which keeps the returned reference valid. The benchmarks that
    // resample in this process call it before their loops, so filling 108 megapixels is not timed
    // there.
    static const ImageRef image = makeSource();
    return *image;
}

// One target size, shared by the library's runs and convert's so that both produce the same
// picture. magickFilter is read by the convert run only.
struct Zoom {
    const char* name;
    int width, height;
    const char* magickFilter;
};
const Zoom shrinkHalf{"shrink_half", sourceWidth / 2, sourceHeight / 2, "Box"};
const Zoom grow1_5{"grow_1.5x", sourceWidth * 3 / 2, sourceHeight * 3 / 2, "Triangle"};

// Counts the processors this process may run on, which can be fewer than the machine has, for
// example under taskset. The hardware count is only the fallback.
unsigned usableCores() {
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? unsigned(CPU_COUNT(&allowed))
                                                               : std::thread::hardware_concurrency();
}

void setCounters(benchmark::State& state, const Zoom& zoom, unsigned threads) {
    // A thread count of 0 stands for all cores and is reported as their actual number.
    state.counters["threads"] = threads ? threads : usableCores();
    // kIsRate divides by the total time, so the output of all iterations is summed: 27 megapixels
    // each for the halving, 243 for the growing.
    state.counters["output_Mpx/s"] = benchmark::Counter(
        double(zoom.width) * zoom.height * 1e-6 * state.iterations(), benchmark::Counter::kIsRate);
}

// The platform call as the capture makes it: all cores.
void BM_CreateZoomedImage(benchmark::State& state, const Zoom& zoom) {
    const KOVPixelImage& src = source();
    for (auto _ : state) {
        ImageRef zoomed(src.CreateZoomedImage(zoom.width, zoom.height, 1));
        if (!zoomed)
            state.SkipWithError("CreateZoomedImage gave null");
        benchmark::DoNotOptimize(zoomed->GetPixelsToRead());
    }
    setCounters(state, zoom, 0);
}

// The filter alone into a ready buffer, on a given number of threads (1: one core).
void BM_ResampleThreads(benchmark::State& state, const Zoom& zoom) {
    const KOVPixelImage& src = source();
    const auto threads = static_cast<unsigned>(state.range(0));
    // Allocated and zero-filled before the loop, 729,000,000 bytes for the larger target, so the
    // timed part reuses memory that has already been touched.
    std::vector<unsigned char> out(size_t(zoom.width) * zoom.height * 3);
    for (auto _ : state) {
        if (!KOVResamplePixels({src.GetPixelsToRead(), sourceWidth, sourceHeight}, 3, out.data(), zoom.width,
                               zoom.height, threads))
            state.SkipWithError("KOVResamplePixels failed");
        benchmark::ClobberMemory();
    }
    setCounters(state, zoom, threads);
}

// ImageMagick's convert, with its own policy raised so a picture of this size stays in memory.
class Magick {
public:
    // mkdtemp writes the final name into pattern, which is why it is a local array and not a
    // literal. If it fails, _dir stays empty: run() then returns false and the destructor removes
    // nothing.
    Magick() {
        char pattern[] = "/tmp/kov-resample-bench.XXXXXX";
        if (!mkdtemp(pattern))
            return;
        _dir = pattern;
        // The temporary stream closes at the end of the statement, so the policy is on disk before
        // convert is started.
        std::ofstream(_dir + "/policy.xml")
            << "<policymap>\n"
               "<policy domain=\"resource\" name=\"memory\" value=\"16GiB\"/>\n"
               "<policy domain=\"resource\" name=\"map\" value=\"16GiB\"/>\n"
               "<policy domain=\"resource\" name=\"area\" value=\"4GP\"/>\n"
               "<policy domain=\"resource\" name=\"width\" value=\"64KP\"/>\n"
               "<policy domain=\"resource\" name=\"height\" value=\"64KP\"/>\n"
               "<policy domain=\"resource\" name=\"disk\" value=\"16GiB\"/>\n"
               "</policymap>\n";
        writePPM(source(), _dir + "/source.ppm");
        // Without an executable at the fixed path, the bare name leaves the search to the shell's
        // PATH.
        _convert = access("/usr/bin/convert", X_OK) == 0 ? "/usr/bin/convert" : "convert";
    }
    ~Magick() {
        if (!_dir.empty())
            std::system(("rm -rf '" + _dir + "'").c_str());
    }
    bool run(const std::string& operations) const {
        // The variable is set for this one command and points convert at the policy.xml in _dir.
        // The null: output discards the result, so no encoding or writing is timed. Messages are
        // dropped too, leaving the exit status as the only sign of failure.
        const std::string command = "MAGICK_CONFIGURE_PATH='" + _dir + "' " + _convert + " '" + _dir +
                                    "/source.ppm' " + operations + " null: >/dev/null 2>&1";
        return !_dir.empty() && std::system(command.c_str()) == 0;
    }

private:
    static void writePPM(const KOVPixelImage& image, const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return;
        std::fprintf(f, "P6\n%d %d\n255\n", image.GetWidth(), image.GetHeight());
        const size_t line = size_t(image.GetWidth()) * 3;
        // The image keeps its bottom line first, so writing starts at row 8999 and ends at row 0.
        for (int y = image.GetHeight() - 1; y >= 0; --y) // PPM is top line first
            std::fwrite(image.GetPixelsToRead() + size_t(y) * line, 1, line, f);
        std::fclose(f);
    }

    std::string _dir;
    std::string _convert;
};

const Magick& magick() {
    static const Magick instance;
    return instance;
}

// With no operations convert just reads the source, which gives the share to subtract from the
// resize times.
void BM_MagickReadOnly(benchmark::State& state) {
    for (auto _ : state)
        if (!magick().run(""))
            state.SkipWithError("convert is missing or failed (imagemagick)");
}

void BM_MagickResize(benchmark::State& state, const Zoom& zoom) {
    // The closing "!" makes convert take the size exactly instead of fitting it to the aspect
    // ratio, as in "-filter Box -resize 6000x4500!".
    const std::string operations = std::string("-filter ") + zoom.magickFilter + " -resize " +
                                   std::to_string(zoom.width) + "x" + std::to_string(zoom.height) + "!";
    for (auto _ : state)
        if (!magick().run(operations))
            state.SkipWithError("convert is missing or failed (imagemagick)");
    setCounters(state, zoom, 0);
}

} // namespace

BENCHMARK_CAPTURE(BM_CreateZoomedImage, shrink_half, shrinkHalf)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_CreateZoomedImage, grow_1_5x, grow1_5)->Unit(benchmark::kMillisecond)->UseRealTime();
// Argument 1 runs on one core, 0 on all of them.
BENCHMARK_CAPTURE(BM_ResampleThreads, shrink_half, shrinkHalf)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ResampleThreads, grow_1_5x, grow1_5)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Wall-clock time is needed here, since the work happens in a child process whose CPU time the
// benchmark thread is not charged for.
BENCHMARK(BM_MagickReadOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_MagickResize, shrink_half, shrinkHalf)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_MagickResize, grow_1_5x, grow1_5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
