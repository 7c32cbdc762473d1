#pragma once

#include "KOVStripSink.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

// A PNG file made from strips that come in any order, as a grab hands its tiles out: each
// strip is filtered and deflated on its own, standing alone (its first line takes a filter that
// needs no line above, its compressor no window above), and kept compressed until Finish lays
// the strips out in order into one zlib stream. So the picture itself is never held: memory
// is its compressed size plus the strips being put together.
class KOVPngStreamWriter : public KOVStripSink {
public:
    KOVPngStreamWriter();
    ~KOVPngStreamWriter() override;
    KOVPngStreamWriter(const KOVPngStreamWriter&) = delete;
    KOVPngStreamWriter& operator=(const KOVPngStreamWriter&) = delete;

    // channels: 1, 3 or 4; level: zlib 0 to 9. Creates the file's temporary (KOVReplacingFile),
    // so a path that cannot be written is refused before any strip. False with a reason.
    bool Open(const std::string& path, uint32_t width, uint32_t height, int channels, double xDotsPerInch,
              double yDotsPerInch, int level, std::string& error, uint32_t rowsPerStrip = 0);

    uint32_t RowsPerStrip() const override { return _rowsPerStrip; }
    uint32_t StripCount() const override { return _strips; }
    int Channels() const override { return _channels; }
    bool WriteStrip(uint32_t index, const unsigned char* const* lines, uint32_t lineCount) override;

    // Writes the file (every strip must have come) and renames it into place.
    bool Finish(std::string& error) override;

private:
    struct Encoded;
    std::string _path;
    uint32_t _width = 0, _height = 0, _rowsPerStrip = 0, _strips = 0;
    int _channels = 0, _level = 6;
    double _xDotsPerInch = 96.0;
    double _yDotsPerInch = 96.0;
    std::unique_ptr<class KOVReplacingFile> _file;
    std::mutex _mutex;
    std::map<uint32_t, std::unique_ptr<Encoded>> _encoded;
    bool _failed = false;
};
