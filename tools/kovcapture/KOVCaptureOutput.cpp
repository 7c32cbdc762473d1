/*
 * Puts a finished picture on disk and describes a run as one JSON object. KOVWriteImageFile makes
 * the missing parent directories, stamps the picture with its pixel size, clears leftovers and
 * then lets the kind of the path choose the BMP, TIFF or PNG writer. Failures there come back as
 * false with a sentence in `error`. The report side only formats what the caller has already
 * measured and filled in.
 */
#include "KOVCaptureOutput.h"

#include "KOVOutputFormat.h"
#include "KOVOutputLeftovers.h"

#include "KOVPixelImage.h"
#include "KOVPngFile.h"
#include "KOVSystem.h"
#include "KOVTiffWriter.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr double kMillimetresPerInch = 25.4;

// A bare name gives "", which KOVMakeDirectories takes as nothing to make; "/a.png" gives "/" and
// "out/a.png" gives "out".
std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    // Read as unsigned so that UTF-8 bytes from 0x80 up pass through unchanged; as negative chars
    // they would fall under the 0x20 test and be escaped.
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

} // namespace

// Recurses up to the nearest directory that exists, then makes each level on the way back. For
// "a/b/c" with only "a" present, the inner call makes "a/b" and this one then makes "a/b/c".
bool KOVMakeDirectories(const std::string& path, std::string& error) {
    if (path.empty())
        return true;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return true;
        error = "'" + path + "' exists and is not a directory";
        return false;
    }
    const std::string parent = ParentOf(path);
    // The root is its own parent, so without the comparison with `path` the recursion could go on
    // for ever there.
    if (!parent.empty() && parent != path && !KOVMakeDirectories(parent, error))
        return false;
    // EEXIST counts as success because another process may make the directory between the stat and
    // the mkdir.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
        error = "cannot create the directory '" + path + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

KOVTiffOptions KOVTiffOptionsOf(const KOVOutputSettings& settings) {
    KOVTiffOptions tiff;
    tiff.dotsPerInch = settings.dpi;
    // Zstd takes precedence and has a fixed level, so the numeric setting is ignored with it.
    // Otherwise 0 means no compression and any other value is handed on as the Deflate level.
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

bool KOVWriteImageFile(KOVPixelImage& image, const std::string& path, const KOVOutputSettings& settings,
                       std::string& error, const std::function<void(double)>& progress) {
    if (!KOVMakeDirectories(ParentOf(path), error))
        return false;
    // Dots per inch become millimetres per pixel: 300 dpi gives 25.4 / 300, about 0.085. The size
    // is set on the caller's own picture and stays there after the call.
    const float pixelMillimetres = static_cast<float>(kMillimetresPerInch / settings.dpi);
    image.SetPixelSize(pixelMillimetres, pixelMillimetres);
    KOVRemoveOutputLeftovers(path);
    // Every writer goes through the platform's replacing file: a new file of a random name,
    // renamed over the path when whole.
    switch (KOVOutputKindOf(path)) {
    case KOVOutputKind::Bmp:
        // The BMP writer only says whether it worked. Clearing errno first means that a value
        // found afterwards comes from this call and not from an older failure; when it is still
        // zero the message gives no reason.
        errno = 0;
        if (!WriteBMPPixelImage(&image, KOVString(path), 0)) {
            error = "cannot write '" + path + "'" + (errno ? std::string(": ") + std::strerror(errno) : "");
            return false;
        }
        return true;
    case KOVOutputKind::Tiff:
        return KOVWriteTiffFile(image, path, KOVTiffOptionsOf(settings), 0, error);
    case KOVOutputKind::Png:
        break;
    }
    // Only PNG gets here, and only its writer is given the progress callback; BMP and TIFF are
    // written without reporting any.
    KOVPngWriteOptions png;
    png.level = settings.compression;
    png.progress = progress;
    return KOVWritePngFile(image, path, settings.dpi, error, png);
}

std::string KOVFormatReport(const KOVCaptureReport& r) {
    std::ostringstream json;
    json << "{\"width\":" << r.width << ",\"height\":" << r.height << ",\"columns\":" << r.columns
         << ",\"rows\":" << r.rows << ",\"viewpoints\":" << r.viewpoints
         << ",\"read_seconds\":" << Number(r.readSeconds) << ",\"grab_seconds\":" << Number(r.grabSeconds)
         << ",\"write_seconds\":" << Number(r.writeSeconds) << ",\"peak_rss_mib\":" << Number(r.peakRssMib)
         << ",\"output\":";
    // The type of "output" depends on listTiles: an array of tile files, possibly empty, with the
    // single picture moved to "image", or else one path, null when there is none. A reader of the
    // report has to handle both.
    if (r.listTiles) {
        json << "[";
        for (size_t i = 0; i < r.tileFiles.size(); ++i)
            json << (i ? "," : "") << JsonString(r.tileFiles[i]);
        json << "]";
        json << ",\"tile_directory\":" << JsonString(r.tileDirectory);
        if (!r.otherTileFiles.empty()) {
            json << ",\"untaken_tile_files\":[";
            for (size_t i = 0; i < r.otherTileFiles.size(); ++i)
                json << (i ? "," : "") << JsonString(r.otherTileFiles[i]);
            json << "]";
        }
        if (!r.output.empty())
            json << ",\"image\":" << JsonString(r.output);
    } else {
        json << (r.output.empty() ? "null" : JsonString(r.output));
    }
    json << "}";
    return json.str();
}

double KOVPeakResidentMib() {
    uint64_t total = 0, freePhysical = 0, swap = 0, available = 0, resident = 0, peak = 0;
    KOVSysGetMemoryInfo(&total, &freePhysical, &swap, &available, &resident, &peak);
    return static_cast<double>(peak) / (1024.0 * 1024.0);
}
