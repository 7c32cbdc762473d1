#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct KOVCaptureOptions;

// What a picture file says about itself beside its pixels, so that it can be told later where
// it came from: PNG text chunks, TIFF tags. Empty fields are not written.
struct KOVFileDescription {
    std::string software;     // the program and its version: "kovcapture 1.0.0 (KOVVisTiling 1.0.0)"
    std::string source;       // the model's file name, or what stands for it ("built-in demo part")
    std::string view;         // the preset view, or the camera in --camera's words
    std::string size;         // "3000x2400 pixels"
    std::string resolution;   // "96 dpi", or "300x150 dpi" when the axes differ
    int64_t creationTime = 0; // seconds since 1970 (UTC); 0: not written

    // Keyword and text of each field set, in the PNG's keywords ("Software", "Source", "View",
    // "Size", "Resolution", "Creation Time" in ISO 8601, UTC).
    std::vector<std::pair<std::string, std::string>> Entries() const;
    // One line for TIFF's ImageDescription: the fields other than the software and the time,
    // "Source: part.stl; View: iso; Size: 3000x2400 pixels; Resolution: 96 dpi".
    std::string Summary() const;
};

// The file's description of a capture job: the front end's software, the model and the view of
// `options` (`cameraWords` when the asked viewpoint's camera is known), the picture's size and
// resolution, and the time it is written (SOURCE_DATE_EPOCH, when set, stands for now, so that
// the same job gives the same file).
KOVFileDescription KOVDescribeCapture(const std::string& software, const KOVCaptureOptions& options,
                                      const std::string& cameraWords);

// The size, resolution and time of a width x height picture at xDpi x yDpi added to `base` (its
// size, resolution or time, when set, kept).
KOVFileDescription KOVDescribePicture(KOVFileDescription base, int width, int height, double xDpi,
                                      double yDpi);

// Now as seconds since 1970, or SOURCE_DATE_EPOCH when it holds such a number.
int64_t KOVCreationTimeNow();
// "2026-12-26T03:20:00Z"; TIFF's form "2026:12:26 03:20:00".
std::string KOVIsoTime(int64_t seconds);
std::string KOVTiffTime(int64_t seconds);
