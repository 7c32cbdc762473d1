// Writing PNG files on every core: the picture is cut into strips of lines, each filtered and
// deflated on a worker (KOVPngStripEncoder), and the strips are written in order into IDAT
// chunks as they finish, behind one zlib header and before the combined checksum.
#include "KOVPngChunks.h"
#include "KOVPngFile.h"
#include "KOVPngStripEncoder.h"
#include "KOVStripPool.h"

#include "KOVPixelImage.h"
#include "KOVReplacingFile.h"

#include <zlib.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kStripBytes = 1u << 20; // raw bytes a strip aims at

// Encodes the lines strip by strip on the pool and writes them in order.
bool WriteImageData(KOVPng::ChunkWriter& chunks, const std::vector<const unsigned char*>& lines,
                    size_t rowBytes, int bytesPerPixel, const KOVPngWriteOptions& options,
                    std::string& failure) {
    const size_t linesPerStrip = options.stripLines > 0 ? static_cast<size_t>(options.stripLines)
                                                        : std::max<size_t>(1, kStripBytes / (rowBytes + 1));
    const size_t stripCount = (lines.size() + linesPerStrip - 1) / linesPerStrip;
    const int threads = options.threads > 0 ? options.threads : KOVAllowedCores();
    std::vector<KOVPngStrip> strips(stripCount);
    KOVPng::StripStream stream(chunks, options.level, stripCount);
    KOVPngScratchShelf shelf;
    auto encode = [&](size_t i) {
        KOVPngStripInput input;
        input.lines = lines.data();
        input.begin = i * linesPerStrip;
        input.end = std::min(lines.size(), input.begin + linesPerStrip);
        input.rowBytes = rowBytes;
        input.bytesPerPixel = bytesPerPixel;
        input.level = options.level;
        input.last = i + 1 == stripCount;
        // A strip that found no memory comes back failed (never as an exception, which would
        // end the process on a worker): the writer reports it.
        strips[i] = KOVEncodePngStrip(input, &shelf);
    };
    auto consume = [&](size_t i) {
        KOVPngStrip strip = std::move(strips[i]);
        if (!strip.ok) {
            failure = "out of memory while compressing";
            return false;
        }
        if (!stream.Put(i, strip)) {
            failure = std::strerror(errno);
            return false;
        }
        if (options.progress)
            options.progress(static_cast<double>(i + 1) / static_cast<double>(strips.size()));
        return true;
    };
    return KOVRunStripsInOrder(stripCount, threads, 4 * static_cast<size_t>(threads), encode, consume);
}

} // namespace

bool KOVWritePngFile(const KOVPixelImage& image, const std::string& path, double xDotsPerInch,
                     double yDotsPerInch, std::string& error, const KOVPngWriteOptions& options) {
    const int colourType = KOVPng::ColourType(image.GetFormat());
    int width = 0, height = 0;
    image.GetSize(width, height);
    if (colourType < 0 || width < 1 || height < 1 || !image.GetPixelsToRead()) {
        error = "the image has no pixels to write (format code " + std::to_string(image.GetFormat()) + ")";
        return false;
    }
    for (double dotsPerInch : {xDotsPerInch, yDotsPerInch})
        if (!(dotsPerInch > 0.0) || !std::isfinite(dotsPerInch)) {
            error = "resolution " + std::to_string(dotsPerInch) + " dpi is not positive";
            return false;
        }
    if (options.level < 0 || options.level > 9) {
        error = "compression level " + std::to_string(options.level) + " is not between 0 and 9";
        return false;
    }
    // PNG lines run top first; the image's bottom first.
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(image.GetBytesPerPixel());
    std::vector<const unsigned char*> lines(static_cast<size_t>(height));
    for (int k = 0; k < height; ++k)
        lines[static_cast<size_t>(k)] =
            image.GetPixelsToRead() + static_cast<size_t>(height - 1 - k) * rowBytes;

    KOVReplacingFile file(path);
    if (!file.IsOpen()) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    KOVPng::ChunkWriter chunks(file);
    std::string failure;
    bool ok = chunks.Begin(static_cast<uint32_t>(width), static_cast<uint32_t>(height), colourType,
                           xDotsPerInch, yDotsPerInch) &&
              chunks.Describe(options.description);
    if (!ok)
        failure = std::strerror(errno);
    ok = ok && WriteImageData(chunks, lines, rowBytes, image.GetBytesPerPixel(), options, failure);
    ok = ok && chunks.Chunk("IEND", nullptr, 0);
    if (ok && !file.Commit()) {
        failure = std::strerror(errno);
        ok = false;
    }
    if (!ok)
        error = "cannot write " + path + ": " + (failure.empty() ? std::strerror(errno) : failure);
    return ok;
}
