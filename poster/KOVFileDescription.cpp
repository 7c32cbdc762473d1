/*
 * Builds the description that goes with a picture, as label and value text. KOVDescribeCapture
 * fills in what the options tell, KOVDescribePicture adds what one finished picture tells, and
 * Entries turns the result into ordered pairs. An empty string or a zero time means "not known"
 * throughout: such a field is filled later or left out. The time functions write UTC.
 */
#include "KOVFileDescription.h"

#include "KOVCaptureOptions.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Gives an empty string when the seconds do not convert to a calendar date or the result does not
// fit in the buffer, where strftime returns 0.
std::string FormatTime(int64_t seconds, const char* format) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    if (!gmtime_r(&time, &utc))
        return std::string();
    char text[32];
    return std::strftime(text, sizeof text, format, &utc) ? std::string(text) : std::string();
}

// %g keeps six significant digits and drops trailing zeros, so 300.0 reads "300" and 96.52 stays
// "96.52".
std::string NumberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

std::vector<std::pair<std::string, std::string>> KOVFileDescription::Entries() const {
    std::vector<std::pair<std::string, std::string>> entries;
    // The order here is the order readers of the pairs see; the pointers refer to this object's
    // own strings and are used up before the return.
    const std::pair<const char*, const std::string*> fields[] = {{"Software", &software},
                                                                 {"Source", &source},
                                                                 {"View", &view},
                                                                 {"Size", &size},
                                                                 {"Resolution", &resolution}};
    for (const auto& field : fields)
        if (!field.second->empty())
            entries.emplace_back(field.first, *field.second);
    if (creationTime != 0)
        entries.emplace_back("Creation Time", KOVIsoTime(creationTime));
    return entries;
}

std::string KOVFileDescription::Summary() const {
    std::string summary;
    for (const auto& entry : Entries()) {
        // Matched by the label text, so a label renamed in Entries must be renamed here too.
        if (entry.first == "Software" || entry.first == "Creation Time")
            continue;
        summary += (summary.empty() ? "" : "; ") + entry.first + ": " + entry.second;
    }
    return summary;
}

KOVFileDescription KOVDescribeCapture(const std::string& software, const KOVCaptureOptions& options,
                                      const std::string& cameraWords) {
    KOVFileDescription description;
    description.software = software;
    if (!options.model.empty())
        description.source = FileNameOf(options.model);
    else if (options.demoMeshTriangles > 0)
        description.source = "generated mesh of " + std::to_string(options.demoMeshTriangles) + " triangles";
    else
        description.source = "built-in demo part";
    // A preset view is said by its name; a camera of the user's (or turned from a preset) in
    // the words that give it back.
    const bool preset = !options.camera && options.orbitAzimuth == 0. && options.orbitElevation == 0.;
    description.view = preset ? options.view : cameraWords;
    // Wraps the view text set just above: four viewpoints starting at "front" give "4 views, the
    // first front".
    if (options.ViewpointCount() > 1)
        description.view = std::to_string(options.ViewpointCount()) + " views, the first " + description.view;
    return description;
}

// Works on its own copy and fills just the fields still unset, so values set beforehand win. Equal
// densities give "300 dpi", unequal ones "300x150 dpi".
KOVFileDescription KOVDescribePicture(KOVFileDescription base, int width, int height, double xDpi,
                                      double yDpi) {
    if (base.size.empty())
        base.size = std::to_string(width) + "x" + std::to_string(height) + " pixels";
    if (base.resolution.empty())
        base.resolution =
            (xDpi == yDpi ? NumberText(xDpi) : NumberText(xDpi) + "x" + NumberText(yDpi)) + " dpi";
    if (base.creationTime == 0)
        base.creationTime = KOVCreationTimeNow();
    return base;
}

int64_t KOVCreationTimeNow() {
    // The convention of reproducible builds: a fixed time for everything a job makes.
    if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH"); fixed && *fixed) {
        char* end = nullptr;
        const long long seconds = std::strtoll(fixed, &end, 10);
        // The whole text must be a number: "12x" stops at the x and falls back to the clock. Zero
        // does too, since a zero time means none.
        if (*end == '\0' && seconds > 0)
            return seconds;
    }
    return static_cast<int64_t>(std::time(nullptr));
}

std::string KOVIsoTime(int64_t seconds) {
    return FormatTime(seconds, "%Y-%m-%dT%H:%M:%SZ");
}

std::string KOVTiffTime(int64_t seconds) {
    return FormatTime(seconds, "%Y:%m:%d %H:%M:%S");
}
