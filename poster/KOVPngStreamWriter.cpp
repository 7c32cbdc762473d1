#include "KOVPngStreamWriter.h"

#include "KOVPngChunks.h"
#include "KOVPngStripEncoder.h"
#include "KOVReplacingFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {
constexpr uint64_t kStripBytes = 1u << 20;
}

struct KOVPngStreamWriter::Encoded {
    KOVPngStrip strip;
};

KOVPngStreamWriter::KOVPngStreamWriter() = default;
KOVPngStreamWriter::~KOVPngStreamWriter() = default;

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
    _xDotsPerInch = xDotsPerInch;
    _yDotsPerInch = yDotsPerInch;
    const uint64_t rowBytes = uint64_t(width) * uint64_t(channels);
    _rowsPerStrip = rowsPerStrip > 0
                        ? std::min(rowsPerStrip, height)
                        : static_cast<uint32_t>(std::clamp<uint64_t>(kStripBytes / rowBytes, 1, height));
    _strips = (height + _rowsPerStrip - 1) / _rowsPerStrip;
    _file = std::make_unique<KOVReplacingFile>(path);
    if (!_file->IsOpen()) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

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
    input.last = index + 1 == _strips;
    // The first strip starts the picture: its first line has no line above, as in any PNG.
    input.standalone = index > 0;
    // Called on worker threads: memory that runs short fails the file, never the process.
    try {
        auto encoded = std::make_unique<Encoded>();
        encoded->strip = KOVEncodePngStrip(input);
        std::lock_guard<std::mutex> lock(_mutex);
        if (!encoded->strip.ok) {
            _failed = true;
            return false;
        }
        _encoded[index] = std::move(encoded);
        return true;
    } catch (const std::bad_alloc&) {
        std::lock_guard<std::mutex> lock(_mutex);
        _failed = true;
        return false;
    }
}

bool KOVPngStreamWriter::Finish(std::string& error) {
    if (!_file) {
        error = "no PNG file is open";
        return false;
    }
    if (_failed || _encoded.size() != _strips) {
        error = "cannot write " + _path + ": " +
                (_failed ? std::string("out of memory while compressing")
                         : std::to_string(_strips - _encoded.size()) + " of its strips never came");
        return false;
    }
    KOVPng::ChunkWriter chunks(*_file);
    const int colourType = _channels == 1 ? 0 : _channels == 3 ? 2 : 6;
    bool ok = chunks.Begin(_width, _height, colourType, _xDotsPerInch, _yDotsPerInch);
    KOVPng::StripStream stream(chunks, _level, _strips);
    for (uint32_t i = 0; ok && i < _strips; ++i) {
        ok = stream.Put(i, _encoded[i]->strip);
        _encoded[i].reset();
    }
    ok = ok && chunks.Chunk("IEND", nullptr, 0) && _file->Commit();
    if (!ok)
        error = "cannot write " + _path + ": " + std::strerror(errno);
    return ok;
}
