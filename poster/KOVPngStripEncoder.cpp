#include "KOVPngStripEncoder.h"

#include "KOVDeflateJoin.h"
#include "KOVVectorClones.h"

#include <zlib.h>
#ifdef KOV_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr size_t kWindowBytes = 32768; // deflate's window: the most a dictionary can give

// The filter costs and filtered lines are plain loops over whole lines; GCC's -O2 cost model
// leaves them scalar because their length is not a multiple of the vector width.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("tree-vectorize", "vect-cost-model=dynamic")
#endif

// Without branches, so that the loops over a line below run on vectors.
inline int Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int bc = pb <= pc ? b : c;
    return pa <= pb && pa <= pc ? a : bc;
}

// The first pixel of a line has no left neighbour (0); the rest run without a branch.
KOV_VECTOR_CLONES void Filter(int type, const unsigned char* x, const unsigned char* up, size_t n, size_t bpp,
                              unsigned char* out) {
    const size_t first = std::min(bpp, n);
    auto write = [&](auto predict) {
        for (size_t i = 0; i < first; ++i)
            out[i] = static_cast<unsigned char>(x[i] - predict(0, up[i], 0));
        for (size_t i = first; i < n; ++i)
            out[i] = static_cast<unsigned char>(x[i] - predict(x[i - bpp], up[i], up[i - bpp]));
    };
    switch (type) {
    case 0:
        std::memcpy(out, x, n);
        break;
    case 1:
        write([](int a, int, int) { return a; });
        break;
    case 2:
        write([](int, int b, int) { return b; });
        break;
    case 3:
        write([](int a, int b, int) { return (a + b) / 2; });
        break;
    default:
        write([](int a, int b, int c) { return Paeth(a, b, c); });
        break;
    }
}

// zlib's stream state, ended on every way out.
class Deflater {
public:
    Deflater(int level, bool filtered) {
        _ok = deflateInit2(&_stream, level, Z_DEFLATED, -15, 8, filtered ? Z_FILTERED : Z_DEFAULT_STRATEGY) ==
              Z_OK;
    }
    ~Deflater() {
        if (_ok)
            deflateEnd(&_stream);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    bool Prime(const unsigned char* data, size_t n) {
        return _ok && deflateSetDictionary(&_stream, data, static_cast<uInt>(n)) == Z_OK;
    }

    // Compresses `data` into `out`, ending with `flush`: Z_FINISH ends the stream, Z_SYNC_FLUSH
    // completes the output on a byte boundary and keeps the stream open.
    bool Deflate(const unsigned char* data, size_t n, int flush, std::vector<unsigned char>& out) {
        if (!_ok)
            return false;
        _stream.next_in = const_cast<Bytef*>(data);
        _stream.avail_in = static_cast<uInt>(n);
        for (;;) {
            if (out.size() - _used < 65536)
                out.resize(std::max<size_t>(out.size() * 2, _used + 262144));
            _stream.next_out = out.data() + _used;
            _stream.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - _used, 1u << 30));
            const int result = deflate(&_stream, flush);
            _used = static_cast<size_t>(_stream.next_out - out.data());
            if (result == Z_STREAM_ERROR)
                return false;
            if (flush == Z_FINISH ? result == Z_STREAM_END : _stream.avail_in == 0 && _stream.avail_out != 0)
                return true;
        }
    }
    size_t Used() const { return _used; }

private:
    z_stream _stream{};
    bool _ok = false;
    size_t _used = 0;
};

// The filter heuristic's cost of one filtered byte: its value as a signed byte, made positive.
inline uint32_t Magnitude(int difference) {
    return static_cast<uint32_t>(std::abs(static_cast<int>(static_cast<signed char>(difference))));
}

// Filters one line after `prior` (null for the first line of a picture) into `out`
// (rowBytes + 1 bytes, the filter type first), choosing the filter as the header describes;
// with `priorUnknown` (a strip started apart from the lines above) only None and Sub.
KOV_VECTOR_CLONES void FilterLine(const unsigned char* line, const unsigned char* prior, size_t rowBytes,
                                  int bytesPerPixel, bool adaptive, unsigned char* out, bool priorUnknown) {
    if (!adaptive) {
        out[0] = 0;
        std::memcpy(out + 1, line, rowBytes);
        return;
    }
    // A line equal to the one above: Up makes it all zeros, which no filter beats; None ties
    // only on a line of zeros, and wins the tie, as the full comparison below would have it.
    if (prior && !priorUnknown && std::memcmp(line, prior, rowBytes) == 0) {
        const bool zeros = line[0] == 0 && (rowBytes < 2 || std::memcmp(line, line + 1, rowBytes - 1) == 0);
        out[0] = zeros ? 0 : 2;
        std::memset(out + 1, 0, rowBytes);
        return;
    }
    std::vector<unsigned char> zeros;
    if (!prior) {
        zeros.assign(rowBytes, 0);
        prior = zeros.data();
    }
    const auto bpp = static_cast<size_t>(std::min<size_t>(static_cast<size_t>(bytesPerPixel), rowBytes));
    // The five filters' costs, then only the winner written. The first pixel has no left
    // neighbour (a = c = 0); the rest of the line runs without a branch.
    uint64_t cost[5] = {0, 0, 0, 0, 0};
    auto add = [&cost](int x, int a, int b, int c) {
        cost[0] += Magnitude(x);
        cost[1] += Magnitude(x - a);
        cost[2] += Magnitude(x - b);
        cost[3] += Magnitude(x - (a + b) / 2);
        cost[4] += Magnitude(x - Paeth(a, b, c));
    };
    for (size_t i = 0; i < bpp; ++i)
        add(line[i], 0, prior[i], 0);
    // Sums of at most 2^23 bytes of at most 128 each fit 32 bits: long lines go in slices.
    constexpr size_t kSlice = size_t{1} << 23;
    for (size_t from = bpp; from < rowBytes; from += kSlice) {
        const size_t to = std::min(rowBytes, from + kSlice);
        uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0;
        for (size_t i = from; i < to; ++i) {
            const int x = line[i], a = line[i - bpp], b = prior[i], c = prior[i - bpp];
            s0 += Magnitude(x);
            s1 += Magnitude(x - a);
            s2 += Magnitude(x - b);
            s3 += Magnitude(x - (a + b) / 2);
            s4 += Magnitude(x - Paeth(a, b, c));
        }
        cost[0] += s0;
        cost[1] += s1;
        cost[2] += s2;
        cost[3] += s3;
        cost[4] += s4;
    }
    int best = 0;
    for (int type = 1; type < (priorUnknown ? 2 : 5); ++type)
        if (cost[type] < cost[best])
            best = type;
    out[0] = static_cast<unsigned char>(best);
    Filter(best, line, prior, rowBytes, bpp, out + 1);
}

// Lines [begin, end) of the picture as they stand in the file, each after its filter byte.
void FilterLines(const KOVPngStripInput& in, size_t begin, size_t end, bool adaptive,
                 std::vector<unsigned char>& raw) {
    const size_t filteredBytes = in.rowBytes + 1;
    raw.resize(filteredBytes * (end - begin));
    for (size_t k = begin; k < end; ++k)
        FilterLine(in.lines[k], k > 0 ? in.lines[k - 1] : nullptr, in.rowBytes, in.bytesPerPixel, adaptive,
                   raw.data() + (k - begin) * filteredBytes, in.standalone && k == begin);
}

uint32_t Adler32(const std::vector<unsigned char>& bytes) {
#ifdef KOV_HAVE_LIBDEFLATE
    return libdeflate_adler32(1, bytes.data(), bytes.size());
#else
    return static_cast<uint32_t>(adler32_z(adler32(0, nullptr, 0), bytes.data(), bytes.size()));
#endif
}

} // namespace

struct KOVPngStripScratch {
    std::vector<unsigned char> filtered; // the strip's lines as the file holds them
    // Room for their deflated bytes, never cleared: only the pages written take memory.
    std::unique_ptr<unsigned char[]> room;
    size_t roomBytes = 0;
#ifdef KOV_HAVE_LIBDEFLATE
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor{
        nullptr, &libdeflate_free_compressor};
    int level = -1; // the compressor's
#endif
};

struct KOVPngScratchShelf::Uniform {
    std::vector<unsigned char> line; // the one line of the strip
    size_t lines = 0;
    int bytesPerPixel = 0;
    int level = 0;
    bool last = false;
    bool ready = false; // `strip` encoded: until then the strip is being encoded by its claimer
    KOVPngStrip strip;

    explicit Uniform(const KOVPngStripInput& in)
        : line(in.lines[in.begin], in.lines[in.begin] + in.rowBytes), lines(in.end - in.begin),
          bytesPerPixel(in.bytesPerPixel), level(in.level), last(in.last) {}

    bool Matches(const KOVPngStripInput& in) const {
        return in.end - in.begin == lines && in.rowBytes == line.size() &&
               in.bytesPerPixel == bytesPerPixel && in.level == level && in.last == last &&
               std::memcmp(in.lines[in.begin], line.data(), line.size()) == 0;
    }
};

KOVPngScratchShelf::KOVPngScratchShelf() = default;
KOVPngScratchShelf::~KOVPngScratchShelf() = default;

bool KOVPngScratchShelf::FindUniform(const KOVPngStripInput& input, KOVPngStrip& strip, bool& claimed) {
    claimed = false;
    std::unique_lock<std::mutex> lock(_mutex);
    if (!_uniform) {
        _uniform = std::make_unique<Uniform>(input);
        claimed = true;
        return false;
    }
    // The strips of a tile row come to the threads at once: those like the one being encoded
    // wait for its bytes rather than encode them too.
    _uniformReady.wait(lock, [&] { return !_uniform || _uniform->ready || !_uniform->Matches(input); });
    if (!_uniform || !_uniform->ready || !_uniform->Matches(input))
        return false;
    strip = _uniform->strip;
    return true;
}

void KOVPngScratchShelf::KeepUniform(const KOVPngStrip* strip) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (strip) {
            _uniform->strip = *strip;
            _uniform->ready = true;
        } else {
            _uniform.reset(); // the next such strip claims it anew
        }
    }
    _uniformReady.notify_all();
}

std::unique_ptr<KOVPngStripScratch> KOVPngScratchShelf::Take() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_kept.empty()) {
            std::unique_ptr<KOVPngStripScratch> scratch = std::move(_kept.back());
            _kept.pop_back();
            return scratch;
        }
    }
    return std::make_unique<KOVPngStripScratch>();
}

void KOVPngScratchShelf::Return(std::unique_ptr<KOVPngStripScratch> scratch) {
    std::lock_guard<std::mutex> lock(_mutex);
    _kept.push_back(std::move(scratch));
}

namespace {

#ifdef KOV_HAVE_LIBDEFLATE
// The filtered lines as one complete deflate stream, opened at its end unless it ends the
// picture. False when libdeflate cannot do it: zlib then does.
bool DeflateWhole(const KOVPngStripInput& in, KOVPngStripScratch& scratch, KOVPngStrip& strip) {
    if (!scratch.compressor || scratch.level != in.level) {
        scratch.compressor.reset(libdeflate_alloc_compressor(in.level));
        scratch.level = in.level;
        if (!scratch.compressor)
            return false;
    }
    const std::vector<unsigned char>& raw = scratch.filtered;
    const size_t bound = libdeflate_deflate_compress_bound(scratch.compressor.get(), raw.size());
    if (scratch.roomBytes < bound) {
        scratch.room.reset(new unsigned char[bound]);
        scratch.roomBytes = bound;
    }
    const size_t size = libdeflate_deflate_compress(scratch.compressor.get(), raw.data(), raw.size(),
                                                    scratch.room.get(), scratch.roomBytes);
    if (size == 0)
        return false;
    strip.deflated.reserve(size + 5); // the opened end's few bytes
    strip.deflated.assign(scratch.room.get(), scratch.room.get() + size);
    return in.last || KOVOpenDeflateEnd(strip.deflated);
}
#endif

// The filtered lines through zlib, primed with the window above when the strip has one.
bool DeflateWithZlib(const KOVPngStripInput& in, KOVPngStripScratch& scratch, bool adaptive,
                     KOVPngStrip& strip) {
    Deflater deflater(in.level, adaptive);
    if (in.begin > 0 && in.level > 0 && !in.standalone) {
        const size_t filteredBytes = in.rowBytes + 1;
        const size_t linesAbove = std::min(in.begin, (kWindowBytes + filteredBytes - 1) / filteredBytes);
        std::vector<unsigned char> above;
        FilterLines(in, in.begin - linesAbove, in.begin, adaptive, above);
        const size_t n = std::min(kWindowBytes, above.size());
        if (!deflater.Prime(above.data() + above.size() - n, n))
            return false;
    }
    const std::vector<unsigned char>& raw = scratch.filtered;
    std::vector<unsigned char> out(raw.size() / 4 + 1024);
    if (!deflater.Deflate(raw.data(), raw.size(), in.last ? Z_FINISH : Z_SYNC_FLUSH, out))
        return false;
    // Strips of a streamed picture are kept until the end: hold their bytes, not the room
    // the compressor was given.
    strip.deflated.assign(out.data(), out.data() + deflater.Used());
    return true;
}

bool IsOneLineRepeated(const KOVPngStripInput& in) {
    for (size_t k = in.begin + 1; k < in.end; ++k)
        if (std::memcmp(in.lines[k], in.lines[in.begin], in.rowBytes) != 0)
            return false;
    return in.end > in.begin;
}

KOVPngStrip EncodeStrip(const KOVPngStripInput& in, KOVPngStripScratch& scratch) {
    KOVPngStrip strip;
    // Stored output gains nothing from filters: level 0 writes the lines as they are.
    const bool adaptive = in.level > 0;
    FilterLines(in, in.begin, in.end, adaptive, scratch.filtered);
    strip.rawBytes = scratch.filtered.size();
    strip.adler = Adler32(scratch.filtered);
#ifdef KOV_HAVE_LIBDEFLATE
    if (in.level > 0 && (in.begin == 0 || in.standalone) && DeflateWhole(in, scratch, strip)) {
        strip.ok = true;
        return strip;
    }
#endif
    strip.ok = DeflateWithZlib(in, scratch, adaptive, strip);
    if (!strip.ok)
        strip.deflated.clear();
    return strip;
}

} // namespace

KOVPngStrip KOVEncodePngStrip(const KOVPngStripInput& in, KOVPngScratchShelf* shelf) {
    // Strips are encoded on worker threads: memory that runs short there is a strip that
    // failed, reported to the writer, never an exception that ends the process.
    try {
        // Only a strip standing alone is all its own lines: another's first line is filtered
        // against the line above it.
        KOVPngStrip strip;
        bool claimed = false;
        if (shelf && in.standalone && IsOneLineRepeated(in) && shelf->FindUniform(in, strip, claimed))
            return strip;
        // A claimed strip that fails, or throws, is given up: the strips waiting for it are
        // encoded by their own threads.
        const auto keep = [shelf, claimed](const KOVPngStrip* done) {
            if (claimed)
                shelf->KeepUniform(done);
        };
        try {
            std::unique_ptr<KOVPngStripScratch> scratch =
                shelf ? shelf->Take() : std::make_unique<KOVPngStripScratch>();
            strip = EncodeStrip(in, *scratch);
            if (shelf)
                shelf->Return(std::move(scratch));
        } catch (...) {
            keep(nullptr);
            throw;
        }
        keep(strip.ok ? &strip : nullptr);
        return strip;
    } catch (const std::bad_alloc&) {
        return KOVPngStrip();
    }
}

uint32_t KOVCombineAdler(uint32_t first, uint32_t second, uint64_t secondBytes) {
    return static_cast<uint32_t>(adler32_combine64(first, second, static_cast<z_off64_t>(secondBytes)));
}
