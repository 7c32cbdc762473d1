/*
 * Prepares output paths, writes a finished picture in the format its path calls for, and formats
 * the one-line JSON report of a capture. Writing first makes the missing directories and clears
 * leftovers, then stamps the resolution on the image and passes it to one writer. A separate check
 * tries the path without a picture, so a bad path can be found before a long grab. The path
 * functions return false with a message in the error string.
 */
#include "KOVCaptureOutput.h"

#include "KOVOutputFormat.h"
#include "KOVPathNames.h"

#include "KOVJpegWebpFile.h"
#include "KOVPixelImage.h"
#include "KOVPngFile.h"
#include "KOVReplacingFile.h"
#include "KOVSystem.h"
#include "KOVTiffWriter.h"
#include "KOVVisTilingVersion.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace {

constexpr double kMillimetresPerInch = 25.4;

// Seconds and mebibytes to the millisecond (or kibibyte): finer figures would only be noise.
double Rounded(double value) {
    // For example 1.23456 becomes 1.235.
    return std::round(value * 1000.0) / 1000.0;
}

} // namespace

// Works from the top down by recursion: for "a/b/c" with nothing there, it makes "a", then "a/b",
// then "a/b/c". An empty path stands for the current directory and succeeds. Directories made
// before a failure are left in place.
bool KOVMakeDirectories(const std::string& path, std::string& error) {
    if (path.empty())
        return true;
    struct stat info {};
    // stat follows symbolic links, so a link to a directory is accepted as one.
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return true;
        error = "'" + path + "' exists and is not a directory";
        return false;
    }
    const std::string parent = KOVDirectoryOf(path);
    // The comparison with the path itself ends the recursion at a root that is its own parent.
    if (!parent.empty() && parent != path && !KOVMakeDirectories(parent, error))
        return false;
    // Another process may make the directory between the stat and this call, so EEXIST counts as
    // success.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
        error = "cannot create the directory '" + path + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

KOVTiffOptions KOVTiffOptionsOf(const KOVOutputSettings& settings) {
    KOVTiffOptions tiff;
    tiff.xDotsPerInch = settings.xDpi;
    tiff.yDotsPerInch = settings.yDpi;
    // Zstd takes precedence and uses level 3 whatever the compression setting says. Otherwise 0
    // means uncompressed and another value is the Deflate level.
    if (settings.zstd) {
        tiff.compression = KOVTiffOptions::Compression::Zstd;
        tiff.level = 3;
    } else {
        tiff.compression = settings.compression == 0 ? KOVTiffOptions::Compression::None
                                                     : KOVTiffOptions::Compression::Deflate;
        tiff.level = settings.compression;
    }
    return tiff;
}

bool KOVPrepareOutputPath(const std::string& path, std::string& error) {
    if (!KOVMakeDirectories(KOVDirectoryOf(path), error))
        return false;
    // Only names of the exact form the writers make: "poster.png.part-999999" may be anything
    // of the user's, whatever wrote files so named before.
    KOVReplacingFile::RemoveLeftoversOf(path);
    return true;
}

bool KOVCheckOutputWritable(const std::string& path, std::string& error) {
    if (!KOVMakeDirectories(KOVDirectoryOf(path), error))
        return false;
    // An existing directory is refused here because opening a temporary file beside it could still
    // succeed, and the failure would come only at the rename.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = "cannot write '" + path + "': it is a directory";
        return false;
    }
    // The probe lasts until the function returns, and no picture data goes into it.
    const KOVReplacingFile probe(path);
    if (!probe.IsOpen()) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

bool KOVWriteImageFile(KOVPixelImage& image, const std::string& path, const KOVOutputSettings& settings,
                       std::string& error, const std::function<void(double)>& progress) {
    if (!KOVPrepareOutputPath(path, error))
        return false;
    // Millimetres per pixel: 300 dpi gives 25.4 / 300, about 0.085. Both resolutions must be above
    // zero.
    image.SetPixelSize(static_cast<float>(kMillimetresPerInch / settings.xDpi),
                       static_cast<float>(kMillimetresPerInch / settings.yDpi));
    const KOVFileDescription description = KOVDescribePicture(
        settings.description, image.GetWidth(), image.GetHeight(), settings.xDpi, settings.yDpi);
    // Every writer goes through the platform's replacing file: a new file of a random name,
    // renamed over the path when whole.
    switch (KOVOutputKindOf(path)) {
    case KOVOutputKind::Bmp:
        // Cleared so that a failure which sets no errno is not reported with the reason of some
        // earlier call.
        errno = 0;
        if (!WriteBMPPixelImage(&image, KOVString(path), 0)) {
            error = "cannot write '" + path + "'" + (errno ? std::string(": ") + std::strerror(errno) : "");
            return false;
        }
        return true;
    case KOVOutputKind::Tiff: {
        KOVTiffOptions tiff = KOVTiffOptionsOf(settings);
        tiff.description = description;
        return KOVWriteTiffFile(image, path, tiff, 0, error);
    }
    case KOVOutputKind::Jpeg:
        return KOVWriteJpegFile(image, path, settings.quality, settings.xDpi, settings.yDpi, description,
                                error);
    // Quality is the sole setting passed on here; the resolution and description do not reach this
    // writer.
    case KOVOutputKind::Webp:
        return KOVWriteWebpFile(image, path, settings.quality, error);
    // PNG leaves the switch for the code below, the one path that passes the progress callback on.
    case KOVOutputKind::Png:
        break;
    }
    KOVPngWriteOptions png;
    png.level = settings.compression;
    png.progress = progress;
    png.description = description;
    return KOVWritePngFile(image, path, settings.xDpi, settings.yDpi, error, png);
}

std::string KOVFormatReport(const KOVCaptureReport& r) {
    // In the order the keys were always written, which readers of the line may rely on.
    nlohmann::ordered_json json;
    json["width"] = r.width;
    json["height"] = r.height;
    json["columns"] = r.columns;
    json["rows"] = r.rows;
    json["viewpoints"] = r.viewpoints;
    json["read_seconds"] = Rounded(r.readSeconds);
    json["grab_seconds"] = Rounded(r.grabSeconds);
    json["write_seconds"] = Rounded(r.writeSeconds);
    json["peak_rss_mib"] = Rounded(r.peakRssMib);
    // The type of "output" depends on the kind of capture: the list of tile files when tiles are
    // listed, with a joined picture under "image", else a single path.
    if (r.listTiles) {
        json["output"] = r.tileFiles;
        json["tile_directory"] = r.tileDirectory;
        if (!r.otherTileFiles.empty())
            json["untaken_tile_files"] = r.otherTileFiles;
        if (!r.output.empty())
            json["image"] = r.output;
    } else {
        // A default-made JSON value is null, so a capture without an output file reports null and
        // not an empty string.
        json["output"] = r.output.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(r.output);
    }
    if (!r.camera.empty())
        json["camera"] = r.camera;
    json["library_version"] = KOVVisTilingVersion();
    // A file name that is no UTF-8 cannot go into JSON as it is: its stray bytes are replaced
    // (U+FFFD) rather than making the line unreadable.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Only the peak is used; the other figures are there because the call fills them all. It is in
// bytes: 157286400 gives 150 MiB.
double KOVPeakResidentMib() {
    uint64_t total = 0, freePhysical = 0, swap = 0, available = 0, resident = 0, peak = 0;
    KOVSysGetMemoryInfo(&total, &freePhysical, &swap, &available, &resident, &peak);
    return static_cast<double>(peak) / (1024.0 * 1024.0);
}
