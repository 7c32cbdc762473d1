/*
 * Writes a PNG file from strips of lines that worker threads may deliver in any order. Open writes
 * everything before the picture data and must return before the first WriteStrip; each strip is
 * compressed by its calling thread, then written under _mutex if its turn has come, or kept in
 * memory or in a spill file until it has. Finish belongs after the last WriteStrip has returned.
 * The first failure is kept in _failure, stops the strips that follow, and is reported by Finish.
 */
#include "KOVPngStreamWriter.h"

#include "KOVCapturePicture.h"
#include "KOVMemoryLimit.h"
#include "KOVPathNames.h"
#include "KOVPngChunks.h"
#include "KOVPngStripEncoder.h"
#include "KOVReplacingFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace {

constexpr uint64_t kStripBytes = 1u << 20;

// What early strips may take in memory: posters of a size memory holds easily are written as
// fast as before, larger ones (the file at --compression 0 is the picture's size) spill.
uint64_t DefaultHold() {
    uint64_t room = KOVAvailableMemory();
    // A limit of 0 is taken as no limit.
    if (const uint64_t limit = KOVAddressSpaceLimit())
        room = std::min(room, limit);
    // An eighth of the room, between 16 MiB and 1 GiB: 4 GiB of room lets early strips hold 512
    // MiB.
    return std::clamp<uint64_t>(room / 8, uint64_t(16) << 20, uint64_t(1) << 30);
}

} // namespace

// Strips before their turn beyond the memory bound: a file with no name in the output's
// directory (where the picture's bytes go anyway), gone with its descriptor whatever ends the
// process.
class KOVPngStreamWriter::SpillFile {
public:
    explicit SpillFile(const std::string& directory) {
        _fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        // Only the errors that mean unnamed files are not supported lead to the named file; after
        // another, such as a missing directory, the descriptor stays -1 and errno tells why.
        if (_fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
            return;
        // A file system without unnamed files: a name, removed at once.
        std::string name = directory + "/.kovcapture-spill-XXXXXX";
        // mkostemp writes the chosen name over the X's, so `name` is then the one to unlink.
        _fd = ::mkostemp(&name[0], O_CLOEXEC);
        if (_fd >= 0)
            ::unlink(name.c_str());
    }
    ~SpillFile() {
        if (_fd >= 0)
            ::close(_fd);
    }
    // A copy would close the same descriptor twice.
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    bool IsOpen() const { return _fd >= 0; }
    // Appends the bytes; their offset in `offset`.
    bool Append(const std::vector<unsigned char>& bytes, uint64_t& offset) {
        // The strip's start is noted before _end moves on with each partial write.
        offset = _end;
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n =
                ::pwrite(_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(_end));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A write of 0 bytes sets no errno, yet the caller builds its message from it.
                if (n == 0)
                    errno = ENOSPC;
                return false;
            }
            done += static_cast<size_t>(n);
            _end += static_cast<uint64_t>(n);
        }
        return true;
    }
    // The caller sizes `bytes` beforehand, as that size says how much to read. An early end of
    // file counts as an error.
    bool Read(uint64_t offset, std::vector<unsigned char>& bytes) const {
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n =
                ::pread(_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n == 0)
                    errno = EIO;
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    }

private:
    int _fd = -1;
    uint64_t _end = 0;
};

// A strip before its turn. Even when its bytes are spilled, its checksum and raw length stay in
// `strip`, as StripStream::Put needs them.
struct KOVPngStreamWriter::Waiting {
    KOVPngStrip strip; // its bytes empty when spilled
    bool spilled = false;
    uint64_t offset = 0; // in the spill file
    size_t spilledBytes = 0;
};

KOVPngStreamWriter::KOVPngStreamWriter() : _holdAtMost(DefaultHold()) {}
KOVPngStreamWriter::~KOVPngStreamWriter() = default;

// The description is written here, so it has to be set before this call. `rowsPerStrip` of 0 lets
// the writer choose the strip height.
bool KOVPngStreamWriter::Open(const std::string& path, uint32_t width, uint32_t height, int channels,
                              double xDotsPerInch, double yDotsPerInch, int level, std::string& error,
                              uint32_t rowsPerStrip) {
    if (width < 1 || height < 1 || (channels != 1 && channels != 3 && channels != 4) || level < 0 ||
        level > 9) {
        error = "a " + std::to_string(width) + "x" + std::to_string(height) + " picture of " +
                std::to_string(channels) + " channels at level " + std::to_string(level) +
                " cannot be written as PNG";
        return false;
    }
    _path = path;
    _width = width;
    _height = height;
    _channels = channels;
    _level = level;
    const uint64_t rowBytes = uint64_t(width) * uint64_t(channels);
    // Aims at 1 MiB of pixels a strip, at least one row. A 10000 pixel wide RGB row takes 30000
    // bytes, giving 34 rows; a height of 1000 then makes 30 strips, the last one shorter.
    _rowsPerStrip = rowsPerStrip > 0
                        ? std::min(rowsPerStrip, height)
                        : static_cast<uint32_t>(std::clamp<uint64_t>(kStripBytes / rowBytes, 1, height));
    _strips = (height + _rowsPerStrip - 1) / _rowsPerStrip;
    _file = std::make_unique<KOVReplacingFile>(path);
    _chunks = std::make_unique<KOVPng::ChunkWriter>(*_file);
    const int colourType = channels == 1 ? 0 : channels == 3 ? 2 : 6;
    if (!_file->IsOpen() || !_chunks->Begin(width, height, colourType, xDotsPerInch, yDotsPerInch) ||
        !_chunks->Describe(_description)) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    _stream = std::make_unique<KOVPng::StripStream>(*_chunks, level, _strips);
    return true;
}

// True may mean only that the strip is waiting, not that it is in the file. An index out of range
// is refused without failing the picture.
bool KOVPngStreamWriter::WriteStrip(uint32_t index, const unsigned char* const* lines, uint32_t lineCount) {
    if (index >= _strips)
        return false;
    KOVPngStripInput input;
    input.lines = lines;
    input.begin = 0;
    input.end = lineCount;
    input.rowBytes = size_t(_width) * size_t(_channels);
    input.bytesPerPixel = _channels;
    input.level = _level;
    // Only the last strip may end the deflate stream; the others are left open so that the next
    // can follow.
    input.last = index + 1 == _strips;
    // The first strip starts the picture: its first line has no line above, as in any PNG.
    input.standalone = index > 0;
    // Called on worker threads: memory that runs short fails the file, never the process.
    try {
        // Compression runs before the lock is taken, so threads work side by side and only the
        // writing is done one at a time.
        KOVPngStrip strip = KOVEncodePngStrip(input, &_shelf);
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_failure.empty())
            return false;
        if (!strip.ok) {
            Fail("out of memory while compressing");
            return false;
        }
        if (index != _next)
            return Wait(index, strip);
        if (!Put(strip))
            return false;
        // The strips below it that came early follow it now.
        while (_next < _strips && _waiting.count(_next)) {
            // With strips 1 and 2 waiting and _next at 0, the coming of strip 0 writes all three
            // and leaves _next at 3.
            KOVPngStrip early;
            if (!TakeWaiting(_next, early) || !Put(early))
                return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        // The lock taken inside the try block was released as the exception left it, so taking it
        // again cannot deadlock.
        std::lock_guard<std::mutex> lock(_mutex);
        Fail("out of memory while compressing");
        return false;
    }
}

// Called with _mutex held. The first reason stays, since later failures tend to follow from it.
void KOVPngStreamWriter::Fail(const std::string& why) {
    if (_failure.empty())
        _failure = why;
}

// Called with _mutex held, for the strip whose turn it is: _next is the index it is written under,
// and moves on only after success.
bool KOVPngStreamWriter::Put(KOVPngStrip& strip) {
    if (!_stream->Put(_next, strip)) {
        Fail(std::strerror(errno));
        return false;
    }
    ++_next;
    return true;
}

bool KOVPngStreamWriter::Wait(uint32_t index, KOVPngStrip& strip) {
    Waiting& waiting = _waiting[index];
    const uint64_t bytes = strip.deflated.size();
    // The bound is tested for each strip alone, so a small one may still stay in memory after a
    // larger one was spilled.
    if (_heldBytes + bytes <= _holdAtMost) {
        _heldBytes += bytes;
        waiting.strip = std::move(strip);
        return true;
    }
    if (!_spill)
        _spill = std::make_unique<SpillFile>(KOVDirectoryOf(_path));
    if (!_spill->IsOpen() || !_spill->Append(strip.deflated, waiting.offset)) {
        Fail(std::string("cannot hold the strips that came early beside it: ") + std::strerror(errno));
        return false;
    }
    waiting.spilled = true;
    waiting.spilledBytes = strip.deflated.size();
    strip.deflated = std::vector<unsigned char>();
    waiting.strip = std::move(strip);
    return true;
}

// The strip must be in _waiting, as the lookup is not checked; WriteStrip makes sure of it first.
bool KOVPngStreamWriter::TakeWaiting(uint32_t index, KOVPngStrip& strip) {
    auto found = _waiting.find(index);
    Waiting& waiting = found->second;
    strip = std::move(waiting.strip);
    if (waiting.spilled) {
        strip.deflated.resize(waiting.spilledBytes);
        if (!_spill->Read(waiting.offset, strip.deflated)) {
            Fail(std::string("cannot read back a strip that came early: ") + std::strerror(errno));
            return false;
        }
    } else {
        // Only strips kept in memory were counted in _heldBytes, so only they are taken off again.
        _heldBytes -= strip.deflated.size();
    }
    _waiting.erase(found);
    return true;
}

bool KOVPngStreamWriter::Finish(std::string& error) {
    if (!_file) {
        error = "no PNG file is open";
        return false;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    if (_failure.empty() && _next != _strips)
        _failure = std::to_string(_strips - _next) + " of its strips never came";
    // Commit is reached only when no strip failed or is missing and the closing chunk has been
    // written.
    if (_failure.empty() && !(_chunks->Chunk("IEND", nullptr, 0) && _file->Commit()))
        _failure = std::strerror(errno);
    // Closes the spill file, and so frees its disk space, on success and failure alike.
    _spill.reset();
    if (!_failure.empty()) {
        error = "cannot write " + _path + ": " + _failure;
        _file.reset(); // the unfinished file goes
        return false;
    }
    return true;
}
