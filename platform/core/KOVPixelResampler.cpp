#include "KOVPixelResampler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <sched.h>
#include <system_error>
#include <thread>
#include <vector>

// The inner loops are plain float loops over whole lines; GCC's -O2 cost model leaves them
// scalar because their length is not a multiple of the vector width. Ask for the dynamic model.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("tree-vectorize", "vect-cost-model=dynamic")
#endif

namespace {

// Taps of one axis: output index i reads `count[i]` source indices from `start[i]`, with the
// weights stored from `offset[i]`.
struct AxisFilter {
    bool identity = false;
    std::vector<int> start;
    std::vector<int> count;
    std::vector<size_t> offset;
    std::vector<float> weights;

    void add(int first, const std::vector<double>& taps) {
        double sum = 0.0;
        for (double w : taps)
            sum += w;
        start.push_back(first);
        count.push_back(static_cast<int>(taps.size()));
        offset.push_back(weights.size());
        // Normalised so a uniform line stays exactly uniform.
        for (double w : taps)
            weights.push_back(static_cast<float>(w / sum));
    }
};

// Output pixel i covers source interval [i*s, (i+1)*s), s = source / target > 1.
void buildAreaAverage(AxisFilter& filter, int source, int target) {
    const double scale = static_cast<double>(source) / target;
    std::vector<double> taps;
    for (int i = 0; i < target; ++i) {
        const double lo = i * scale;
        const double hi = std::min<double>((i + 1) * scale, source);
        const int first = static_cast<int>(std::floor(lo));
        const int last = std::min(source, static_cast<int>(std::ceil(hi))); // exclusive
        taps.clear();
        for (int j = first; j < last; ++j)
            taps.push_back(std::min<double>(hi, j + 1) - std::max<double>(lo, j));
        while (taps.size() > 1 && taps.back() <= 0.0)
            taps.pop_back();
        filter.add(first, taps);
    }
}

// Pixel centres aligned: output i samples source position (i + 0.5) * s - 0.5, clamped to
// the first and last source centre.
void buildBilinear(AxisFilter& filter, int source, int target) {
    const double scale = static_cast<double>(source) / target;
    for (int i = 0; i < target; ++i) {
        const double position = std::clamp((i + 0.5) * scale - 0.5, 0.0, static_cast<double>(source - 1));
        const int first = static_cast<int>(std::floor(position));
        const double fraction = position - first;
        if (first >= source - 1 || fraction <= 0.0)
            filter.add(first, {1.0});
        else
            filter.add(first, {1.0 - fraction, fraction});
    }
}

AxisFilter buildAxis(int source, int target) {
    AxisFilter filter;
    if (source == target) {
        filter.identity = true;
        return filter;
    }
    filter.start.reserve(target);
    filter.count.reserve(target);
    filter.offset.reserve(target);
    if (target < source)
        buildAreaAverage(filter, source, target);
    else
        buildBilinear(filter, source, target);
    return filter;
}

inline unsigned char toByte(float value) {
    return static_cast<unsigned char>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
}

// Weighted sum of source lines into `line` (floats, one per byte of a source line).
void blendLines(const KOVPixelPlane& source, size_t lineBytes, const AxisFilter& vertical, int y,
                float* __restrict line) {
    const int first = vertical.identity ? y : vertical.start[y];
    const int count = vertical.identity ? 1 : vertical.count[y];
    const float* weights = vertical.identity ? nullptr : &vertical.weights[vertical.offset[y]];
    for (int k = 0; k < count; ++k) {
        const unsigned char* __restrict row = source.pixels + static_cast<size_t>(first + k) * lineBytes;
        const float w = weights ? weights[k] : 1.0f;
        if (k == 0) {
            for (size_t i = 0; i < lineBytes; ++i)
                line[i] = w * row[i];
        } else {
            for (size_t i = 0; i < lineBytes; ++i)
                line[i] += w * row[i];
        }
    }
}

template <int C>
void filterLine(const float* __restrict line, const AxisFilter& horizontal, int width,
                unsigned char* __restrict out) {
    for (int x = 0; x < width; ++x) {
        const float* w = &horizontal.weights[horizontal.offset[x]];
        const float* in = line + static_cast<size_t>(horizontal.start[x]) * C;
        float sum[C] = {};
        for (int k = 0, n = horizontal.count[x]; k < n; ++k)
            for (int c = 0; c < C; ++c)
                sum[c] += w[k] * in[k * C + c];
        for (int c = 0; c < C; ++c)
            out[static_cast<size_t>(x) * C + c] = toByte(sum[c]);
    }
}

// A picture with alpha is filtered premultiplied: a transparent pixel has no colour to give
// its neighbours, so averaged straight it would darken (or tint) every edge of what is drawn.
// Each source pixel spreads into eight floats: its colour times its alpha, the alpha, and its
// straight colour, the last kept for output pixels that come out fully transparent.
constexpr int kPremultipliedFloats = 8;

bool HasTransparency(const KOVPixelPlane& source) {
    const size_t count = static_cast<size_t>(source.width) * source.height;
    for (size_t i = 0; i < count; ++i)
        if (source.pixels[i * 4 + 3] != 255)
            return true;
    return false;
}

void blendLinesPremultiplied(const KOVPixelPlane& source, const AxisFilter& vertical, int y,
                             float* __restrict line) {
    const int first = vertical.identity ? y : vertical.start[y];
    const int count = vertical.identity ? 1 : vertical.count[y];
    const float* weights = vertical.identity ? nullptr : &vertical.weights[vertical.offset[y]];
    const size_t width = static_cast<size_t>(source.width);
    std::fill(line, line + width * kPremultipliedFloats, 0.0f);
    for (int k = 0; k < count; ++k) {
        const unsigned char* __restrict row = source.pixels + static_cast<size_t>(first + k) * width * 4;
        const float w = weights ? weights[k] : 1.0f;
        for (size_t x = 0; x < width; ++x) {
            const unsigned char* in = row + x * 4;
            float* out = line + x * kPremultipliedFloats;
            const float alpha = in[3];
            for (int c = 0; c < 3; ++c) {
                out[c] += w * in[c] * alpha;
                out[4 + c] += w * in[c];
            }
            out[3] += w * alpha;
        }
    }
}

// Back to straight colour; an output pixel left with no alpha keeps the straight average.
inline void unpremultiply(const float* sum, unsigned char* out) {
    const float alpha = sum[3];
    for (int c = 0; c < 3; ++c)
        out[c] = toByte(alpha >= 0.5f ? sum[c] / alpha : sum[4 + c]);
    out[3] = toByte(alpha);
}

void filterLinePremultiplied(const float* __restrict line, const AxisFilter& horizontal, int width,
                             unsigned char* __restrict out) {
    for (int x = 0; x < width; ++x) {
        float sum[kPremultipliedFloats] = {};
        if (horizontal.identity) {
            std::copy_n(line + static_cast<size_t>(x) * kPremultipliedFloats, kPremultipliedFloats, sum);
        } else {
            const float* w = &horizontal.weights[horizontal.offset[x]];
            const float* in = line + static_cast<size_t>(horizontal.start[x]) * kPremultipliedFloats;
            for (int k = 0, n = horizontal.count[x]; k < n; ++k)
                for (int c = 0; c < kPremultipliedFloats; ++c)
                    sum[c] += w[k] * in[k * kPremultipliedFloats + c];
        }
        unpremultiply(sum, out + static_cast<size_t>(x) * 4);
    }
}

struct ResampleJob {
    const KOVPixelPlane& source;
    int channels;
    unsigned char* target;
    int targetWidth;
    int targetHeight;
    AxisFilter horizontal;
    AxisFilter vertical;
    bool premultiplied;
    std::atomic<int> nextBand{0};
    std::atomic<bool> failed{false};

    static constexpr int bandLines = 8;

    size_t LineFloats() const {
        return static_cast<size_t>(source.width) * (premultiplied ? kPremultipliedFloats : channels);
    }

    void resampleLine(int y, float* line) const {
        const size_t sourceLineBytes = static_cast<size_t>(source.width) * channels;
        const size_t targetLineBytes = static_cast<size_t>(targetWidth) * channels;
        unsigned char* out = target + static_cast<size_t>(y) * targetLineBytes;
        if (horizontal.identity && vertical.identity) {
            std::memcpy(out, source.pixels + static_cast<size_t>(y) * sourceLineBytes, targetLineBytes);
            return;
        }
        if (premultiplied) {
            blendLinesPremultiplied(source, vertical, y, line);
            filterLinePremultiplied(line, horizontal, targetWidth, out);
            return;
        }
        blendLines(source, sourceLineBytes, vertical, y, line);
        if (horizontal.identity) {
            for (size_t i = 0; i < targetLineBytes; ++i)
                out[i] = toByte(line[i]);
            return;
        }
        switch (channels) {
        case 1:
            filterLine<1>(line, horizontal, targetWidth, out);
            break;
        case 2:
            filterLine<2>(line, horizontal, targetWidth, out);
            break;
        case 3:
            filterLine<3>(line, horizontal, targetWidth, out);
            break;
        default:
            filterLine<4>(line, horizontal, targetWidth, out);
            break;
        }
    }

    // Takes bands until none are left; any thread, the caller's included, may run it.
    void work() noexcept {
        try {
            std::vector<float> line(LineFloats());
            for (;;) {
                const int band = nextBand.fetch_add(1, std::memory_order_relaxed);
                const long first = static_cast<long>(band) * bandLines;
                if (first >= targetHeight || failed.load(std::memory_order_relaxed))
                    return;
                const int last = static_cast<int>(std::min<long>(first + bandLines, targetHeight));
                for (int y = static_cast<int>(first); y < last; ++y)
                    resampleLine(y, line.data());
            }
        } catch (const std::bad_alloc&) {
            failed.store(true);
        }
    }
};

// Cores this process may run on: a container or taskset may allow fewer than the machine has.
unsigned usableCores() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
    return std::max(1u, std::thread::hardware_concurrency());
}

unsigned workerCount(unsigned requested, int targetHeight, size_t workBytes) {
    // Below this much output the threads cost more than they save.
    constexpr size_t smallWork = 256 * 1024;
    if (workBytes < smallWork)
        return 1;
    unsigned count = requested ? requested : usableCores();
    const unsigned bands =
        static_cast<unsigned>((targetHeight + ResampleJob::bandLines - 1) / ResampleJob::bandLines);
    return std::min(count, std::max(1u, bands));
}

} // namespace

bool KOVResamplePixels(const KOVPixelPlane& source, int channels, unsigned char* target, int targetWidth,
                       int targetHeight, unsigned threads) {
    if (!source.pixels || !target || source.width < 1 || source.height < 1 || targetWidth < 1 ||
        targetHeight < 1 || channels < 1 || channels > 4)
        return false;
    try {
        ResampleJob job{source,
                        channels,
                        target,
                        targetWidth,
                        targetHeight,
                        buildAxis(source.width, targetWidth),
                        buildAxis(source.height, targetHeight),
                        channels == 4 && HasTransparency(source)};
        const size_t workBytes = static_cast<size_t>(targetWidth) * targetHeight * channels +
                                 static_cast<size_t>(source.width) * source.height * channels;
        const unsigned count = workerCount(threads, targetHeight, workBytes);
        std::vector<std::thread> pool;
        pool.reserve(count - 1);
        for (unsigned i = 1; i < count; ++i) {
            try {
                pool.emplace_back([&job] { job.work(); });
            } catch (const std::system_error&) {
                break; // fewer threads; the bands still all get done
            }
        }
        job.work();
        for (std::thread& t : pool)
            t.join();
        return !job.failed.load();
    } catch (const std::bad_alloc&) {
        return false;
    }
}
