#include "KOVEnvironmentText.h"

namespace {

constexpr unsigned kCapture = 1, kViewer = 2, kDialog = 4;

struct Variable {
    const char* names;
    const char* effect;
    unsigned readers;
};

// Capture library, platform, poster layer, then the tools' own.
const Variable kVariables[] = {
    {"CAPTURE_WITHOUT_TILING", "set: the picture is drawn in one pass at its full size, never in tiles",
     kCapture | kViewer},
    {"CAPTURE_MAX_PIXEL", "largest side of a capture with an area of interest (default 30000)", kCapture},
    {"CAPTURE_VIEWER_WITH_FILES",
     "a value starting with 1: the library hands its tiles out as BMP files in\n"
     "TILING_TEMP_DIRECTORY (the pictures are then composed from them)",
     kCapture},
    {"TILING_TEMP_DIRECTORY", "folder of the tile files (default: the private temporary folder)",
     kCapture | kViewer},
    {"PRINT_TILING_DEBUG", "set: a capture in one pass also hands its picture out as a tile",
     kCapture | kViewer},
    {"KOVPrintShiftCorrect",
     "NO: tile edges are not corrected; DEBUG and NO_DEBUG: with or without the\n"
     "correction, the tile edges marked in the picture",
     kCapture | kViewer},
    {"KOVPrintODTForceGeneric", "set: offscreen drawing takes the generic path (read once a process)",
     kCapture | kViewer},
    {"KOV_FONT",
     "the labels' font file, used before fontconfig's \"DejaVu Sans\" and\n"
     "\"sans-serif\"; a font that cannot be had is warned about on stderr",
     kCapture | kViewer},
    {"FONTCONFIG_FILE", "fontconfig's configuration, where the label font is looked up", kCapture | kViewer},
    {"SOURCE_DATE_EPOCH",
     "seconds since 1970 written as the files' creation time instead of now,\n"
     "so that the same job gives the same file",
     kCapture | kViewer},
    {"XDG_RUNTIME_DIR, TMPDIR", "where the private temporary folder (mode 0700) is made, else in /tmp",
     kCapture | kViewer},
    {"XDG_CONFIG_HOME, HOME",
     "the settings file's folder: $XDG_CONFIG_HOME/KOVVisTiling, else\n"
     "~/.config/KOVVisTiling (the tab-area dialog's saved defaults)",
     kViewer | kDialog},
    {"KOV_DLG_RESOURCE_PATH", "folders, separated by ':', searched first for the dialogs' texts",
     kViewer | kDialog},
    {"KOV_MAX_PBUFFER_SIZE", "WxH: the largest offscreen buffer the tiling takes (a test aid)",
     kCapture | kViewer},
    {"KOV_FREE_MEMORY_BYTES", "the memory reported as free to the library's memory rule (a test aid)",
     kCapture | kViewer},
    {"KOV_THREAD_TRACE", "set: the platform's threads say what they do on stderr", kCapture | kViewer},
    {"LP_NUM_THREADS", "Mesa's software rasteriser's threads (0: it draws on the calling thread)",
     kCapture | kViewer},
    {"DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM", "the display the window opens on", kViewer},
};

unsigned Bit(KOVEnvironmentReader reader) {
    switch (reader) {
    case KOVEnvironmentReader::Kovcapture:
        return kCapture;
    case KOVEnvironmentReader::Kovviewer:
        return kViewer;
    case KOVEnvironmentReader::Kovdialog:
        break;
    }
    return kDialog;
}

} // namespace

std::string KOVEnvironmentText(KOVEnvironmentReader reader) {
    std::string text;
    for (const Variable& variable : kVariables) {
        if (!(variable.readers & Bit(reader)))
            continue;
        text += std::string(text.empty() ? "" : "\n") + "  " + variable.names + "\n      ";
        for (const char* c = variable.effect; *c; ++c)
            text += *c == '\n' ? std::string("\n      ") : std::string(1, *c);
    }
    return text;
}
