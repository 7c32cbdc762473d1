#include "KOVViewerArgs.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMinSide = 64;
constexpr int kMaxSide = 4096;

bool ParseWindow(const std::string& iText, KOVCaptureOptions& oScene) {
    const size_t x = iText.find('x');
    if (x == std::string::npos || x == 0 || x + 1 == iText.size())
        return false;
    char* end = nullptr;
    const long w = std::strtol(iText.c_str(), &end, 10);
    if (end != iText.c_str() + x)
        return false;
    const long h = std::strtol(iText.c_str() + x + 1, &end, 10);
    if (*end != '\0' || w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide)
        return false;
    oScene.windowWidth = static_cast<int>(w);
    oScene.windowHeight = static_cast<int>(h);
    return true;
}

bool ParseLayout(const std::string& iText, KOVCaptureOptions& oScene) {
    using L = KOVCaptureOptions::Layout;
    const struct {
        const char* name;
        L layout;
    } layouts[] = {{"single", L::Single},
                   {"2h", L::SideBySide},
                   {"2v", L::Stacked},
                   {"2x2", L::TwoByTwo},
                   {"mixed", L::Mixed}};
    for (const auto& l : layouts)
        if (iText == l.name) {
            oScene.layout = l.layout;
            return true;
        }
    return false;
}

bool ParseView(const std::string& iText, KOVCaptureOptions& oScene) {
    for (const char* view : {"iso", "front", "back", "left", "right", "top", "bottom"})
        if (iText == view) {
            oScene.view = view;
            return true;
        }
    return false;
}

} // namespace

bool KOVParseViewerArgs(int iArgc, const char* const* iArgv, KOVViewerArgs& oArgs, std::string& oError) {
    oArgs.scene.windowWidth = 900;
    oArgs.scene.windowHeight = 600;
    for (int i = 1; i < iArgc; ++i) {
        const std::string arg = iArgv[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= iArgc) {
                oError = arg + " needs a value";
                return false;
            }
            out = iArgv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            oArgs.help = true;
        } else if (arg == "--version") {
            oArgs.version = true;
        } else if (arg == "--dialog") {
            KOVViewerDialogKind kind;
            if (!value(v))
                return false;
            if (!KOVParseDialogKind(v, kind)) {
                oError = "--dialog: '" + v + "' is not size, selection or tabarea";
                return false;
            }
            oArgs.dialog = kind;
        } else if (arg == "--window") {
            if (!value(v))
                return false;
            if (!ParseWindow(v, oArgs.scene)) {
                oError = "--window: '" + v + "' is not WIDTHxHEIGHT with sides from 64 to 4096";
                return false;
            }
        } else if (arg == "--layout") {
            if (!value(v))
                return false;
            if (!ParseLayout(v, oArgs.scene)) {
                oError = "--layout: '" + v + "' is not single, 2h, 2v, 2x2 or mixed";
                return false;
            }
        } else if (arg == "--view") {
            if (!value(v))
                return false;
            if (!ParseView(v, oArgs.scene)) {
                oError = "--view: '" + v + "' is not iso, front, back, left, right, top or bottom";
                return false;
            }
        } else if (arg == "--projection") {
            if (!value(v))
                return false;
            if (v != "perspective" && v != "parallel") {
                oError = "--projection: '" + v + "' is not perspective or parallel";
                return false;
            }
            oArgs.scene.perspective = v == "perspective";
        } else if (!arg.empty() && arg[0] == '-') {
            oError = "unknown option '" + arg + "' (see --help)";
            return false;
        } else if (oArgs.model.empty()) {
            oArgs.model = arg;
        } else {
            oError = "one model at a time: '" + arg + "' follows '" + oArgs.model + "'";
            return false;
        }
    }
    return true;
}

std::string KOVViewerUsage() {
    return R"(Usage: kovviewer [options] [MODEL]

A desktop viewer of a 3D model (the built-in demo part without MODEL). Its Capture menu opens
the capture size dialogs; after OK the view is captured at the chosen size, however large,
and saved as PNG, TIFF or BMP.

MODEL is read as kovcapture reads it: STL, OBJ, PLY, glTF/GLB, 3DS and the other formats
assimp knows.

Options:
  --dialog D        open a capture size dialog at once: size, selection or tabarea
  --window WxH      size of the drawing area in pixels (default 900x600)
  --layout L        single, 2h, 2v, 2x2 or mixed (default single)
  --view V          iso, front, back, left, right, top, bottom (default iso)
  --projection P    perspective or parallel (default perspective)
  --help            this text
  --version         the version

Mouse: left button orbits, middle button (or Shift + left) pans, the wheel zooms.
The tab-area dialog's saved defaults are kept where kovdialog keeps them:
$XDG_CONFIG_HOME/KOVVisTiling/Capture.json (else ~/.config).

Exit codes: 0 closed normally, 2 bad arguments, 3 unreadable model, 1 no OpenGL.
)";
}
