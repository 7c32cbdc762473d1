#pragma once

#include "KOVFileDescription.h"
#include "KOVStripSink.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class KOVPixelImage;

// TIFF files through libtiff, strip by strip: grey, RGB or RGBA (unassociated alpha), 8 bits a
// sample, with the resolution in dots per inch, compressed with deflate (or zstd) after the
// horizontal predictor. Strips are compressed by the caller's threads, each on its own, and may
// be written in any order; the file turns into a BigTIFF by itself when it may pass 4 GiB.
// The file says what it is: an sRGB ICC profile, Software (with the version), and from the
// description ImageDescription and DateTime. It is written under a new temporary name beside
// its path and renamed when whole (KOVReplacingFile), so a link at the path is replaced, never
// followed.
struct KOVTiffOptions {
    enum class Compression { None, Deflate, Zstd };
    Compression compression = Compression::Deflate;
    int level = 6;              // deflate 1 to 9, zstd 1 to 19
    double xDotsPerInch = 96.0; // XResolution and YResolution, per inch
    double yDotsPerInch = 96.0;
    uint32_t rowsPerStrip = 0; // 0: about 1 MiB of pixels each
    bool bigTiff = false;      // force BigTIFF (it is chosen anyway when needed)
    KOVFileDescription description;
};

class KOVTiffWriter : public KOVStripSink {
public:
    KOVTiffWriter();
    ~KOVTiffWriter() override; // an unfinished file is removed
    KOVTiffWriter(const KOVTiffWriter&) = delete;
    KOVTiffWriter& operator=(const KOVTiffWriter&) = delete;

    // channels: 1, 3 or 4. False with a reason in `error`.
    bool Open(const std::string& path, uint32_t width, uint32_t height, int channels,
              const KOVTiffOptions& options, std::string& error);

    uint32_t RowsPerStrip() const override;
    uint32_t StripCount() const override;
    int Channels() const override;
    bool IsBigTiff() const;

    // Compresses and writes strip `index` from its lines, top first (the last strip may have
    // fewer). Safe to call from several threads at once: compression runs in parallel, the
    // write itself under a lock. False once any write has failed.
    bool WriteStrip(uint32_t index, const unsigned char* const* lines, uint32_t lineCount) override;

    // Writes the directory, closes and renames the file into place. Every strip must have been
    // written. False with a reason in `error`.
    bool Finish(std::string& error) override;

private:
    bool WriteStripOrThrow(uint32_t index, const unsigned char* const* lines, uint32_t lineCount);

    struct State;
    std::unique_ptr<State> _state;
};

// Writes a whole image (bottom line first, as pixel images hold them) as a TIFF file, its
// strips compressed on `threads` threads (0: every core this process may use).
bool KOVWriteTiffFile(const KOVPixelImage& image, const std::string& path, const KOVTiffOptions& options,
                      int threads, std::string& error);
