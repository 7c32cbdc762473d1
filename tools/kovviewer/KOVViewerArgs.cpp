/*
 * Reads kovviewer's command line into a KOVViewerArgs and renders the help, manual page and
 * completion script from the same option table. Building a ViewerOptions fills the table with
 * callbacks that write straight into the caller's args, so the args must outlive it. Parsing runs
 * those callbacks; the three text functions build the table over a throwaway args and only render
 * it. A callback refuses its input by returning false with a line in the table's error, which
 * KOVParseViewerArgs hands on.
 */
#include "KOVViewerArgs.h"

#include "KOVEnvironmentText.h"
#include "KOVOptionTable.h"
#include "KOVOptionValues.h"

#include <functional>
#include <vector>

namespace {

constexpr int kMinSide = 64;
constexpr int kMaxSide = 4096;

// kovviewer's options, each declared once: parsing, --help, completion and the manual page.
class ViewerOptions {
public:
    // The callbacks registered by the constructor keep references to args, and several keep this,
    // so a copy of the object would still act on the original's table.
    explicit ViewerOptions(KOVViewerArgs& args);
    KOVOptionTable& Table() { return _table; }

private:
    void AddStop(const char* name, const char* help, bool& flag, char shortName = 0);

    KOVOptionTable _table;
};

// --help and the like end the reading: what follows them does not matter.
void ViewerOptions::AddStop(const char* name, const char* help, bool& flag, char shortName) {
    // The flag is captured by reference and set when the option is read, long after this call has
    // returned, so it has to be a member of args and not a local.
    _table.AddFlag(
        name, help,
        [this, &flag] {
            flag = true;
            _table.Stop();
        },
        shortName);
}

ViewerOptions::ViewerOptions(KOVViewerArgs& args)
    : _table("kovviewer", "a desktop viewer of 3D models that captures its view at any size",
             {"kovviewer [options] [MODEL]",
              "kovviewer --help | --version | --help-man | --completion bash|zsh"},
             R"(A desktop viewer of a 3D model (the built-in demo part without MODEL). Its Capture menu opens
the capture size dialogs; after OK the view is captured at the chosen size, however large,
and saved as PNG, TIFF or BMP.

MODEL is read as kovcapture reads it: STL, OBJ, PLY, glTF/GLB, 3DS and the other formats
assimp knows.)") {
    // The lambdas capture this reference by reference, which binds them to args.scene itself, so
    // they stay valid after the constructor has returned.
    KOVCaptureOptions& scene = args.scene;
    using L = KOVCaptureOptions::Layout;
    _table.SetGroup("Options");
    _table.AddChoice("--dialog", "D", "open a capture size dialog at once: size, selection or tabarea",
                     {{"size", [&args] { args.dialog = KOVViewerDialogKind::Size; }},
                      {"selection", [&args] { args.dialog = KOVViewerDialogKind::Selection; }},
                      {"tabarea", [&args] { args.dialog = KOVViewerDialogKind::TabArea; }}});
    _table.AddValue(
        "--window", "WxH", "size of the drawing area in pixels (default 900x600), sides 64 to 4096",
        [this, &scene](const std::string& v) {
            // Set before the value is checked, so it is also true after a refused size; the false
            // returned below reports that case.
            scene.windowGiven = true; // the window asks for it whole, and says when the screen cuts it
            return KOVParsePixelSize("--window", v, kMinSide, kMaxSide, scene.windowWidth, scene.windowHeight,
                                     _table.Error());
        });
    _table.AddChoice("--layout", "L", "single, 2h, 2v, 2x2 or mixed (default single)",
                     {{"single", [&scene] { scene.layout = L::Single; }},
                      {"2h", [&scene] { scene.layout = L::SideBySide; }},
                      {"2v", [&scene] { scene.layout = L::Stacked; }},
                      {"2x2", [&scene] { scene.layout = L::TwoByTwo; }},
                      {"mixed", [&scene] { scene.layout = L::Mixed; }}});
    std::vector<KOVOptionTable::Choice> views;
    // The pointer is captured by value because the loop variable is gone when the option is read;
    // the literal it points to lasts as long as the program.
    for (const char* name : {"iso", "front", "back", "left", "right", "top", "bottom"})
        views.emplace_back(name, [&scene, name] { scene.view = name; });
    _table.AddChoice("--view", "V", "iso, front, back, left, right, top, bottom (default iso)", views);
    _table.AddChoice("--projection", "P", "perspective or parallel (default perspective)",
                     {{"perspective", [&scene] { scene.perspective = true; }},
                      {"parallel", [&scene] { scene.perspective = false; }}});
    AddStop("--help", "this text", args.help, 'h');
    AddStop("--version", "the version", args.version);
    AddStop("--help-man", "the manual page (roff), made from the same declarations as this text",
            args.manual);
    // AddStop does not serve here, since it can only raise a bool: each choice stores its shell's
    // name and then stops the table itself.
    _table.AddChoice("--completion", "SHELL",
                     "the completion script of bash or zsh, made from the same declarations",
                     {{"bash",
                       [this, &args] {
                           args.completion = "bash";
                           _table.Stop();
                       }},
                      {"zsh", [this, &args] {
                           args.completion = "zsh";
                           _table.Stop();
                       }}});
    _table.TakeArguments("MODEL", KOVOptionCompletion::File, [this, &args](const std::string& model) {
        // A filled args.model marks that a model was already taken. With "a.stl b.stl" the first
        // is stored and the second refused, the message naming both. It also means the args must
        // come in with an empty model.
        if (!args.model.empty()) {
            _table.Error() = "one model at a time: " + KOVQuoted(model) + " follows " + KOVQuoted(args.model);
            return false;
        }
        args.model = model;
        return true;
    });
    _table.AddSection(
        {"", R"(An option's value follows it, or an '=' (--view=front); -- ends the options, so a
MODEL may start with '-'.

Mouse: left button orbits, middle button (or Shift + left) pans, the wheel zooms.
The tab-area dialog's saved defaults are kept where kovdialog keeps them:
$XDG_CONFIG_HOME/KOVVisTiling/Capture.json (else ~/.config).)"});
    // This is plain text that nothing here ties to the values the program returns, so a changed
    // exit code has to be changed here as well.
    _table.AddSection(
        {"Exit codes", "  0  closed normally, 2 bad arguments, 3 unreadable model, 1 no OpenGL."});
    _table.AddSection({"Environment", KOVEnvironmentText(KOVEnvironmentReader::Kovviewer)});
}

} // namespace

bool KOVParseViewerArgs(int iArgc, const char* const* iArgv, KOVViewerArgs& oArgs, std::string& oError) {
    // The defaults go in before the options are read, so that --window can replace them; they must
    // match the 900x600 that its help text states.
    oArgs.scene.windowWidth = 900;
    oArgs.scene.windowHeight = 600;
    ViewerOptions options(oArgs);
    if (options.Table().Parse(iArgc, iArgv))
        return true;
    // Since callbacks write as they run, oArgs may already hold options read before the bad one:
    // the caller should not use it after false. oError is left untouched on success.
    oError = options.Table().Error();
    return false;
}

std::string KOVViewerUsage() {
    KOVViewerArgs args;
    // The temporary table lives to the end of this statement, so the returned string is complete
    // before the table and args go away.
    return ViewerOptions(args).Table().Help();
}

std::string KOVViewerManPage(const std::string& iVersion) {
    KOVViewerArgs args;
    return ViewerOptions(args).Table().ManPage(iVersion);
}

std::string KOVViewerCompletion(const std::string& iShell) {
    KOVViewerArgs args;
    return ViewerOptions(args).Table().Completion(iShell);
}
