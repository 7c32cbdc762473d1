#pragma once

#include "KOVFileDescription.h"
#include "KOVPngChunks.h"
#include "KOVPngStripEncoder.h"
#include "KOVStripSink.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

// A PNG file made from strips that come in any order, as a grab hands its tiles out: each
// strip is filtered and deflated on its own, standing alone (its first line takes a filter that
// needs no line above, its compressor no window above), and goes into the file as soon as the
// strips above it are there. A grab's tiles come from the bottom, so most strips come before
// their turn: they wait compressed in memory up to a bound, beyond it in an unnamed spill file
// beside the output. So the picture itself is never held, and memory stays bounded whatever
// the file's size (at --compression 0 the file is the picture's size).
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

    // Compressed bytes of early strips held in memory before they go to the spill file
    // (default: an eighth of the memory free, or of an address-space limit, from 16 MiB to
    // 1 GiB); set before the first strip.
    void HoldAtMost(uint64_t bytes) { _holdAtMost = bytes; }
    // The text chunks the file will hold (none unless set); set before Open, which writes them.
    void SetDescription(const KOVFileDescription& description) { _description = description; }

    uint32_t RowsPerStrip() const override { return _rowsPerStrip; }
    uint32_t StripCount() const override { return _strips; }
    int Channels() const override { return _channels; }
    bool WriteStrip(uint32_t index, const unsigned char* const* lines, uint32_t lineCount) override;

    // Writes the file (every strip must have come) and renames it into place.
    bool Finish(std::string& error) override;

private:
    struct Waiting; // a strip before its turn, in memory or in the spill file
    class SpillFile;
    bool Put(KOVPngStrip& strip);                         // under _mutex
    bool Wait(uint32_t index, KOVPngStrip& strip);        // under _mutex
    bool TakeWaiting(uint32_t index, KOVPngStrip& strip); // under _mutex
    void Fail(const std::string& why);                    // under _mutex

    std::string _path;
    uint32_t _width = 0, _height = 0, _rowsPerStrip = 0, _strips = 0;
    int _channels = 0, _level = 6;
    uint64_t _holdAtMost;
    KOVFileDescription _description;
    std::unique_ptr<class KOVReplacingFile> _file;
    std::unique_ptr<KOVPng::ChunkWriter> _chunks;
    std::unique_ptr<KOVPng::StripStream> _stream;
    std::unique_ptr<SpillFile> _spill;
    KOVPngScratchShelf _shelf;
    std::mutex _mutex;
    std::map<uint32_t, Waiting> _waiting;
    uint64_t _heldBytes = 0; // of the waiting strips in memory
    uint32_t _next = 0;      // the strip whose turn it is
    std::string _failure;    // empty while the file is being written
};
