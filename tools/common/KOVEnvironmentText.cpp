/*
 * Builds the indented list of environment variables that matter to one of three programs. Each row
 * of kVariables holds the names, the set of programs that read them and the effect in words.
 * KOVEnvironmentText walks the table in order, keeps the rows whose set includes the caller's bit
 * from Bit, and lays them out. The environment itself is not read here.
 */
#include "KOVEnvironmentText.h"

namespace {

// One bit each, so that a row can name several readers. A further reader needs the next free power
// of two, 8, and its own case in Bit.
constexpr unsigned kCapture = 1, kViewer = 2, kDialog = 4;

// One entry of the list. `names` may hold several variables and is printed as it stands. `effect`
// marks its line breaks with '\n' but holds no indent, which is added on output; a '\n' at its
// very end would leave a line of bare spaces.
struct Variable {
    const char* names;
    unsigned readers;
    const char* effect;
};

// Capture library, platform, poster layer, then the tools' own.
// clang-format off
const Variable kVariables[] = {
    // names                                      read by             effect
    {"CAPTURE_WITHOUT_TILING",                    kCapture | kViewer, "set: never in tiles: the window is drawn once and resampled to the\n"
                                                                      "picture's size (a picture larger than the window comes out blurred)"},
    {"CAPTURE_MAX_PIXEL",                         kCapture,           "largest side of a capture with an area of interest (default 30000)"},
    {"CAPTURE_VIEWER_WITH_FILES",                 kCapture,           "a value starting with 1: the library hands its tiles out as BMP files in\n"
                                                                      "TILING_TEMP_DIRECTORY (the pictures are then composed from them)"},
    {"TILING_TEMP_DIRECTORY",                     kCapture | kViewer, "folder of the tile files (default: the private temporary folder)"},
    {"PRINT_TILING_DEBUG",                        kCapture | kViewer, "set: a capture in one pass also hands its picture out as a tile"},
    {"KOVPrintShiftCorrect",                      kCapture | kViewer, "NO: tile edges are not corrected; DEBUG and NO_DEBUG: with or without the\n"
                                                                      "correction, the tile edges marked in the picture"},
    {"KOVPrintODTForceGeneric",                   kCapture | kViewer, "set: offscreen drawing takes the generic path (read once a process)"},
    {"KOV_FONT",                                  kCapture | kViewer, "the labels' font file, used before fontconfig's \"DejaVu Sans\" and\n"
                                                                      "\"sans-serif\"; a font that cannot be had is warned about on stderr"},
    {"FONTCONFIG_FILE",                           kCapture | kViewer, "fontconfig's configuration, where the label font is looked up"},
    {"SOURCE_DATE_EPOCH",                         kCapture | kViewer, "seconds since 1970 written as the files' creation time instead of now,\n"
                                                                      "so that the same job gives the same file"},
    {"XDG_RUNTIME_DIR, TMPDIR",                   kCapture | kViewer, "where the private temporary folder (mode 0700) is made, else in /tmp"},
    {"XDG_CONFIG_HOME, HOME",                     kViewer | kDialog,  "the settings file's folder: $XDG_CONFIG_HOME/KOVVisTiling, else\n"
                                                                      "~/.config/KOVVisTiling (the tab-area dialog's saved defaults)"},
    {"KOV_DLG_RESOURCE_PATH",                     kViewer | kDialog,  "folders, separated by ':', searched first for the dialogs' texts"},
    {"KOV_MAX_PBUFFER_SIZE",                      kCapture | kViewer, "WxH: the largest offscreen buffer the tiling takes (a test aid)"},
    {"KOV_FREE_MEMORY_BYTES",                     kCapture | kViewer, "the memory reported as free to the library's memory rule (a test aid)"},
    {"KOV_THREAD_TRACE",                          kCapture | kViewer, "set: the platform's threads say what they do on stderr"},
    {"LP_NUM_THREADS",                            kCapture | kViewer, "Mesa's software rasteriser's threads (0: it draws on the calling thread)"},
    {"DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM", kViewer,            "the display the window opens on"},
};
// clang-format on

unsigned Bit(KOVEnvironmentReader reader) {
    // There is no default, so a compiler that warns about unhandled enumerators can point out a
    // new one. The dialog's case leaves by break, so that the return below gives the function a
    // result on every path.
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

// Rows keep the order of the table, and the text has no newline at its end, so the caller adds one
// where it needs it. For Kovdialog two rows come out: XDG_CONFIG_HOME, HOME and
// KOV_DLG_RESOURCE_PATH.
std::string KOVEnvironmentText(KOVEnvironmentReader reader) {
    std::string text;
    for (const Variable& variable : kVariables) {
        // A test of bits, not of equality: kViewer | kDialog is 6, so 6 & 4 keeps the row for the
        // dialog and 6 & 1 gives 0 and skips it for the capture tool.
        if (!(variable.readers & Bit(reader)))
            continue;
        // The newline goes in front of each entry but the first, which is known by `text` still
        // being empty.
        text += std::string(text.empty() ? "" : "\n") + "  " + variable.names + "\n      ";
        // Copied character by character, so that each '\n' is followed by six spaces and the
        // continuation lines up under the first line of the effect. Both arms are std::string
        // because the conditional needs one common type.
        for (const char* c = variable.effect; *c; ++c)
            text += *c == '\n' ? std::string("\n      ") : std::string(1, *c);
    }
    return text;
}
