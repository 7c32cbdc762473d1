#pragma once

#include "KOVFileDescription.h"

#include <functional>
#include <string>
#include <vector>

class KOVPixelImage;

// Creates the directory and its missing parents. False with a reason in `error`.
bool KOVMakeDirectories(const std::string& path, std::string& error);

// Readies `path` for a new output file: its missing directories made, the temporary files an
// interrupted earlier write left beside it removed (only those: nothing else is touched). False with a reason
// in `error`.
bool KOVPrepareOutputPath(const std::string& path, std::string& error);

// Whether a file can be written at `path` (its directories made): not a directory there, and
// a new file can be created beside it, which is tried and removed at once. False with the
// reason in `error`.
bool KOVCheckOutputWritable(const std::string& path, std::string& error);

struct KOVTiffOptions;

// How -o writes: the resolution and the compression asked for.
struct KOVOutputSettings {
    float xDpi = 96.f; // resolution per axis, pixels per inch
    float yDpi = 96.f;
    int compression = 6; // zlib level, 0 to 9 (0: none)
    bool zstd = false;   // TIFF in zstd
    int quality = 90;    // JPEG and WebP, 1 to 100
    // What the front end tells of the picture (software, model, view); the writers add its size,
    // resolution and time (KOVDescribePicture).
    KOVFileDescription description;
};

// The TIFF writer's settings for these.
KOVTiffOptions KOVTiffOptionsOf(const KOVOutputSettings& settings);

// Writes the picture to `path`, PNG, TIFF, BMP, JPEG or WebP by its extension. The file is written under a
// new temporary name beside it and renamed, so an existing file is either replaced whole or
// left as it was. Missing directories are created. `progress`, when set, gets the fraction
// written now and then.
bool KOVWriteImageFile(KOVPixelImage& image, const std::string& path, const KOVOutputSettings& settings,
                       std::string& error, const std::function<void(double)>& progress = {});

// The one JSON line of --json.
struct KOVCaptureReport {
    int width = 0;
    int height = 0;
    int columns = 0;
    int rows = 0;
    int viewpoints = 0;
    double readSeconds = 0.0; // the phases of the job: reading the model, the grab, writing
    double grabSeconds = 0.0;
    double writeSeconds = 0.0;
    double peakRssMib = 0.0;
    std::string output;                      // the file written, or empty
    std::vector<std::string> tileFiles;      // --tiles files: listed as the output
    std::vector<std::string> otherTileFiles; // tiles the combined grid did not take
    bool listTiles = false;
    std::string tileDirectory; // --tiles files
    std::string camera;        // the --view viewpoint's camera in --camera's words, or empty
};

std::string KOVFormatReport(const KOVCaptureReport& report);

// Peak resident size of this process in MiB.
double KOVPeakResidentMib();
