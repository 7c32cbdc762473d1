/*
 * Writes an 8-bit TIFF strip by strip into a replacing file: the callers' threads compress in
 * parallel and only the file writes are serialised. Open fixes the strip layout, chooses classic
 * or BigTIFF and sets the tags. WriteStrip may then run on several threads in any order, and
 * Finish, called once those calls have returned, checks the strip count, writes the directory and
 * commits the file. Strips go to libtiff as raw bytes, so the predictor and the compressed streams
 * are made here. A failure sets a shared flag that turns later strips away and keeps Finish from
 * committing.
 */
#include "KOVTiffWriter.h"

#include "KOVIccProfile.h"
#include "KOVPixelImage.h"
#include "KOVReplacingFile.h"
#include "KOVStripPool.h"
#include "KOVTaskPool.h"
#include "KOVVisTilingVersion.h"

#include <tiffio.h>
#include <zlib.h>
#ifdef KOV_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif
#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unistd.h>
#include <vector>

namespace {

// Uncompressed size aimed at for a strip when the options give no row count.
constexpr size_t kStripBytes = 1u << 20;

// The tags that say what the file is: its colour space as an ICC profile, the software (the
// library's version when the description names none), what it shows and when it was made.
bool Describe(TIFF* t, int channels, const KOVFileDescription& description) {
    const std::vector<unsigned char> profile = KOVSrgbIccProfile(channels);
    const std::string software = description.software.empty()
                                     ? std::string("KOVVisTiling ") + KOVVisTilingVersion()
                                     : description.software;
    // libtiff copies the strings and the profile, so the locals may go out of scope before the
    // directory is written.
    bool ok = TIFFSetField(t, TIFFTAG_SOFTWARE, software.c_str()) &&
              TIFFSetField(t, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(profile.size()), profile.data());
    const std::string summary = description.Summary();
    if (ok && !summary.empty())
        ok = TIFFSetField(t, TIFFTAG_IMAGEDESCRIPTION, summary.c_str());
    // A creation time of 0 stands for unknown and leaves the date tag out.
    if (ok && description.creationTime != 0)
        ok = TIFFSetField(t, TIFFTAG_DATETIME, KOVTiffTime(description.creationTime).c_str());
    return ok;
}
// Classic TIFF addresses 4 GiB; the margin covers the directory, the strip tables and data
// that compression made larger than it was.
constexpr uint64_t kClassicLimit = (uint64_t(1) << 32) - (uint64_t(64) << 20);

// libtiff's file procedures on the replacing file's descriptor; closing is the owner's.
tmsize_t ReadProc(thandle_t handle, void* data, tmsize_t size) {
    return ::read(static_cast<int>(reinterpret_cast<intptr_t>(handle)), data, static_cast<size_t>(size));
}
// Why the last write of this thread failed (0: none did). libtiff reports a failed write as
// "Write error at scanline N" and formats it after errno may have changed: the reason is kept
// here for the message.
thread_local int t_writeError = 0;

tmsize_t WriteProc(thandle_t handle, void* data, tmsize_t size) {
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(handle));
    const auto* bytes = static_cast<const unsigned char*>(data);
    tmsize_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, static_cast<size_t>(size - done));
        // A signal that came before any byte moved is no failure: the same remainder is tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            t_writeError = n < 0 ? errno : ENOSPC; // a regular file takes nothing only when full
            // libtiff compares the count with the size it asked for, so a short count is reported
            // as a failed write too.
            return done > 0 ? done : -1;
        }
        done += n;
    }
    return done;
}
toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    const off_t at =
        ::lseek(static_cast<int>(reinterpret_cast<intptr_t>(handle)), static_cast<off_t>(offset), whence);
    return at < 0 ? static_cast<toff_t>(-1) : static_cast<toff_t>(at);
}
int CloseProc(thandle_t) {
    return 0;
}
toff_t SizeProc(thandle_t handle) {
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(handle));
    // Seeking to the end moves the descriptor's only position, so the current one is noted first
    // and put back.
    const off_t here = ::lseek(fd, 0, SEEK_CUR);
    const off_t end = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, here, SEEK_SET);
    return end < 0 ? 0 : static_cast<toff_t>(end);
}
int MapProc(thandle_t, void**, toff_t*) {
    // 0 tells libtiff that the file cannot be mapped, so it keeps to the read and seek procedures.
    return 0;
}
void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff reports through global handlers; the message of the failing call is what the
// user needs, so the last one is kept per thread.
thread_local std::string t_tiffMessage;

// The reason of the failing call: the system's when a write failed, else libtiff's message.
std::string FailureReason() {
    if (t_writeError != 0)
        return std::strerror(t_writeError);
    return t_tiffMessage.empty() ? std::string(std::strerror(errno)) : t_tiffMessage;
}
void OnTiffError(const char* module, const char* format, va_list args) {
    // Longer messages are cut to 511 characters and still end with a terminator.
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    t_tiffMessage = std::string(module ? module : "libtiff") + ": " + text;
}
// Warnings are dropped, so they cannot replace the error message kept for the user.
void OnTiffWarning(const char*, const char*, va_list) {}

// The predictor's differences of one line: each sample less the same sample one pixel left.
void Differences(const unsigned char* line, size_t rowBytes, int channels, unsigned char* out) {
    const auto c = static_cast<size_t>(channels);
    // The first pixel has no left neighbour and is stored as it is.
    std::memcpy(out, line, std::min(rowBytes, c));
    // Differences wrap modulo 256, and the reader's addition wraps back. RGB pixels 10 20 30 and
    // 12 19 30 become 10 20 30 and 2 255 0.
    for (size_t i = c; i < rowBytes; ++i)
        out[i] = static_cast<unsigned char>(line[i] - line[i - c]);
}

// A zlib stream of `raw`, each strip one of its own. libdeflate, when the build has it,
// compresses a whole buffer about twice as fast as zlib at the same level and size.
bool Deflate(const std::vector<unsigned char>& raw, int level, std::vector<unsigned char>& out) {
#ifdef KOV_HAVE_LIBDEFLATE
    // Made anew for each call, so worker threads share no compressor; if it cannot be allocated,
    // the zlib path below does the work.
    const std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
        libdeflate_alloc_compressor(level), &libdeflate_free_compressor);
    if (compressor) {
        out.resize(libdeflate_zlib_compress_bound(compressor.get(), raw.size()));
        const size_t size =
            libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(), out.data(), out.size());
        out.resize(size);
        // libdeflate returns 0 when the output does not fit, and no zlib stream is empty.
        return size != 0;
    }
#endif
    // `size` goes in as the room available and comes back as the length of the stream.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    out.resize(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level) != Z_OK)
        return false;
    out.resize(size);
    return true;
}

bool Zstd(const std::vector<unsigned char>& raw, int level, std::vector<unsigned char>& out) {
    // Room for the worst case up front, cut to the real frame size once the compressor has
    // returned it.
    out.resize(ZSTD_compressBound(raw.size()));
    const size_t size = ZSTD_compress(out.data(), out.size(), raw.data(), raw.size(), level);
    if (ZSTD_isError(size))
        return false;
    out.resize(size);
    return true;
}

} // namespace

struct KOVTiffWriter::State {
    // The destructor's body runs before the members are destroyed, so libtiff can still use this
    // file's descriptor while it cleans up.
    std::unique_ptr<KOVReplacingFile> file;
    TIFF* tiff = nullptr;
    std::string path;
    uint32_t width = 0, height = 0, rowsPerStrip = 0, strips = 0;
    int channels = 0;
    KOVTiffOptions options;
    bool big = false;
    std::mutex writing;
    // Atomic, so that a strip can be turned away before any compression without taking `writing`.
    std::atomic<bool> failed{false};
    // Set before `failed`. Strip writers hold `writing` for it, and Finish reads it after they are
    // done.
    std::string failure;
    uint32_t written = 0; // strips in the file, under `writing`

    ~State() {
        if (tiff)
            TIFFCleanup(tiff);
    }
};

KOVTiffWriter::KOVTiffWriter() = default;
// Defined here because destroying the state needs the complete State type.
KOVTiffWriter::~KOVTiffWriter() = default;

uint32_t KOVTiffWriter::RowsPerStrip() const {
    return _state ? _state->rowsPerStrip : 0;
}
uint32_t KOVTiffWriter::StripCount() const {
    // 0 until an Open has succeeded, so a loop over the strips does nothing on a writer that is
    // not open.
    return _state ? _state->strips : 0;
}
int KOVTiffWriter::Channels() const {
    return _state ? _state->channels : 0;
}
bool KOVTiffWriter::IsBigTiff() const {
    return _state && _state->big;
}

bool KOVTiffWriter::Open(const std::string& path, uint32_t width, uint32_t height, int channels,
                         const KOVTiffOptions& options, std::string& error) {
    // The handlers are global to the process, while the text they keep is per thread: a message
    // stays with the thread whose call failed.
    TIFFSetErrorHandler(OnTiffError);
    TIFFSetWarningHandler(OnTiffWarning);
    if (width < 1 || height < 1 || (channels != 1 && channels != 3 && channels != 4)) {
        error = "a " + std::to_string(width) + "x" + std::to_string(height) + " picture of " +
                std::to_string(channels) + " channels cannot be written as TIFF";
        return false;
    }
    // Asked before the file is created, since a libtiff built without the codec could not take the
    // compression tag.
    if (options.compression == KOVTiffOptions::Compression::Zstd &&
        !TIFFIsCODECConfigured(COMPRESSION_ZSTD)) {
        error = "this libtiff has no zstd compression";
        return false;
    }
    // Built in a local and moved into `_state` only at the end, so each early return releases the
    // half-open file and leaves the writer as it was.
    auto state = std::make_unique<State>();
    state->path = path;
    state->width = width;
    state->height = height;
    state->channels = channels;
    state->options = options;
    const uint64_t rowBytes = uint64_t(width) * uint64_t(channels);
    // Aims at 1 MiB a strip: 1000 RGB pixels make rows of 3000 bytes, so 1048576 / 3000 gives 349
    // rows. A row longer than 1 MiB divides to 0 and is raised to one row, and a low picture
    // becomes a single strip.
    state->rowsPerStrip =
        options.rowsPerStrip > 0
            ? std::min(options.rowsPerStrip, height)
            : static_cast<uint32_t>(std::clamp<uint64_t>(kStripBytes / rowBytes, 1, height));
    // Rounded up, so the last strip may be shorter: 1000 rows at 349 a strip make 3 strips, the
    // last of 302 rows.
    state->strips = (height + state->rowsPerStrip - 1) / state->rowsPerStrip;
    // Incompressible pictures may grow a little in deflate or zstd: count the worst case.
    const uint64_t worst = rowBytes * height + rowBytes * height / 100 + uint64_t(state->strips) * 64;
    // The format must be settled before any strip is compressed. 40000x35000 RGB is 4.2 billion
    // bytes, under the limit of 4227858432, but the one per cent allowance lifts it to about 4.242
    // billion and so to BigTIFF.
    state->big = options.bigTiff || worst > kClassicLimit;

    state->file = std::make_unique<KOVReplacingFile>(path);
    if (!state->file->IsOpen()) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    // Cleared so that a message left by an earlier file on this thread is not reported for this
    // one.
    t_tiffMessage.clear();
    const auto handle = reinterpret_cast<thandle_t>(static_cast<intptr_t>(state->file->Descriptor()));
    // The mode "w8" asks libtiff for BigTIFF, plain "w" for the classic layout.
    state->tiff = TIFFClientOpen(path.c_str(), state->big ? "w8" : "w", handle, ReadProc, WriteProc, SeekProc,
                                 CloseProc, SizeProc, MapProc, UnmapProc);
    if (!state->tiff) {
        error =
            "cannot write " + path + ": " + (t_tiffMessage.empty() ? "libtiff refused it" : t_tiffMessage);
        return false;
    }
    TIFF* t = state->tiff;
    uint16_t compression = COMPRESSION_NONE;
    if (options.compression == KOVTiffOptions::Compression::Deflate)
        compression = COMPRESSION_ADOBE_DEFLATE;
    else if (options.compression == KOVTiffOptions::Compression::Zstd)
        compression = COMPRESSION_ZSTD;
    // Stops at the first tag libtiff refuses, so the kept message is about that tag.
    bool ok =
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width) && TIFFSetField(t, TIFFTAG_IMAGELENGTH, height) &&
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, channels) &&
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, channels == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB) &&
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
        TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, state->rowsPerStrip) &&
        TIFFSetField(t, TIFFTAG_COMPRESSION, compression) &&
        TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(options.xDotsPerInch)) &&
        TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(options.yDotsPerInch)) &&
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    ok = ok && Describe(t, channels, options.description);
    // Must follow the compression tag: libtiff knows the predictor tag only once a codec that
    // supports it is chosen.
    if (ok && compression != COMPRESSION_NONE)
        ok = TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (ok && channels == 4) {
        // Declares the fourth sample as alpha that the colours are not multiplied by.
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        ok = TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (!ok) {
        error = "cannot write " + path + ": " + t_tiffMessage;
        return false;
    }
    _state = std::move(state);
    return true;
}

bool KOVTiffWriter::WriteStrip(uint32_t index, const unsigned char* const* lines, uint32_t lineCount) {
    // Called on worker threads: memory that runs short fails the file, never the process.
    try {
        return WriteStripOrThrow(index, lines, lineCount);
    } catch (const std::bad_alloc&) {
        // The exception has already released any lock taken in WriteStripOrThrow, so taking it
        // again here cannot deadlock.
        std::lock_guard<std::mutex> lock(_state->writing);
        _state->failure = "out of memory while compressing";
        _state->failed = true;
        return false;
    }
}

bool KOVTiffWriter::WriteStripOrThrow(uint32_t index, const unsigned char* const* lines, uint32_t lineCount) {
    State& s = *_state;
    if (s.failed || index >= s.strips)
        return false;
    const size_t rowBytes = size_t(s.width) * size_t(s.channels);
    // Sized by the lines passed in, since the last strip may hold fewer than the others.
    std::vector<unsigned char> raw(rowBytes * lineCount);
    const bool predicted = s.options.compression != KOVTiffOptions::Compression::None;
    for (uint32_t k = 0; k < lineCount; ++k) {
        // Must agree with the predictor tag Open sets for compressed files: readers undo the
        // differences whenever that tag is there.
        if (predicted)
            Differences(lines[k], rowBytes, s.channels, raw.data() + k * rowBytes);
        else
            std::memcpy(raw.data() + k * rowBytes, lines[k], rowBytes);
    }
    std::vector<unsigned char> packed;
    bool ok = true;
    switch (s.options.compression) {
    case KOVTiffOptions::Compression::None:
        packed = std::move(raw);
        break;
    case KOVTiffOptions::Compression::Deflate:
        ok = Deflate(raw, std::clamp(s.options.level, 1, 9), packed);
        break;
    case KOVTiffOptions::Compression::Zstd:
        ok = Zstd(raw, std::clamp(s.options.level, 1, 19), packed);
        break;
    }
    // Frees the uncompressed copy before waiting for the lock, so queued threads hold only their
    // packed strips. Assigning an empty vector gives the memory back, which clear() would not.
    raw = std::vector<unsigned char>();
    std::lock_guard<std::mutex> lock(s.writing);
    // Asked again, since another strip may have failed while this one was being compressed.
    if (s.failed)
        return false;
    // Both belong to this thread and may be left over from an earlier call, which FailureReason
    // would then report.
    t_tiffMessage.clear();
    t_writeError = 0;
    // A raw write skips libtiff's own codec and predictor. The TIFF handle is not made for
    // concurrent use, hence the lock.
    if (ok)
        ok = TIFFWriteRawStrip(s.tiff, index, packed.data(), static_cast<tmsize_t>(packed.size())) ==
             static_cast<tmsize_t>(packed.size());
    if (!ok) {
        s.failure = FailureReason();
        s.failed = true;
    } else {
        // Counts successful writes, not distinct indices, so each strip must be passed once.
        ++s.written;
    }
    return ok;
}

bool KOVTiffWriter::Finish(std::string& error) {
    if (!_state) {
        error = "no TIFF file is open";
        return false;
    }
    State& s = *_state;
    // Read without the lock, so every WriteStrip must have returned. Strips that were never passed
    // in show up only here.
    if (!s.failed && s.written != s.strips) {
        s.failure = std::to_string(s.strips - s.written) + " of its strips never came";
        s.failed = true;
    }
    t_tiffMessage.clear();
    t_writeError = 0;
    const bool written = !s.failed && TIFFWriteDirectory(s.tiff);
    // Taken before the cleanup, which may write again and change the message or errno.
    const std::string reason = s.failed ? s.failure : written ? std::string() : FailureReason();
    TIFFCleanup(s.tiff);
    // Keeps the state's destructor from cleaning up the same handle twice.
    s.tiff = nullptr;
    if (!written) {
        error = "cannot write " + s.path + ": " + reason;
        return false;
    }
    // Reached only with every strip and the directory written; the failures above return without
    // committing.
    if (!s.file->Commit()) {
        error = "cannot write " + s.path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Opens the file with the image's own channel count, so its strips need no format conversion on
// the way.
bool KOVWriteTiffFile(const KOVPixelImage& image, const std::string& path, const KOVTiffOptions& options,
                      int threads, std::string& error) {
    int width = 0, height = 0;
    image.GetSize(width, height);
    if (width < 1 || height < 1 || !image.GetPixelsToRead()) {
        error = "the image has no pixels to write (format code " + std::to_string(image.GetFormat()) + ")";
        return false;
    }
    KOVTiffWriter writer;
    if (!writer.Open(path, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                     image.GetBytesPerPixel(), options, error))
        return false;
    // Returns nothing: its pool waits for all strips on destruction, and whatever went wrong with
    // them comes out of Finish.
    KOVWriteImageStrips(image, writer, threads);
    return writer.Finish(error);
}
