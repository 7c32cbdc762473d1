/*
 * Turns kovcapture's command line into a filled KOVCaptureOptions or one error message, and
 * supplies the usage text. KOVParseCaptureOptions resets the options and hands them to a Parser,
 * which registers a table of handlers with KOVCommandLine. Each handler checks its own value and
 * writes straight into the shared options, so they can be half filled when parsing fails. Rules
 * that involve several options wait until the whole line is read: CheckCombination refuses clashes
 * and fills in a missing output size, and then ResolveFit settles the window the picture is drawn
 * in.
 */
#include "KOVCaptureArgs.h"

#include "KOVCommandLine.h"
#include "KOVFileExtension.h"
#include "KOVOutputFormat.h"
#include "KOVViewCamera.h"
#include "KOVWindowFit.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

namespace {

constexpr int kMinWindowSide = 16;                    // a 2x2 layout still gets viewpoints of several pixels
constexpr int kMaxWindowSide = 16384;                 // beyond any GL implementation's largest target
// 800000 square pixels. ResolveFit passes this area to KOVFramedWindow when no --window was given.
constexpr double kDefaultWindowArea = 1000.0 * 800.0; // what a framed window keeps of the default
// 200000 x 200000 is 4e10 pixels, past the range of a 32-bit int, so code that multiplies two
// output sides must widen to 64 bits first.
constexpr int kMaxOutputSide = 200000;                // keeps every W x H product far inside 64 bits
// Both limits are repeated by hand in the usage text. The lower one must stay above 0, because
// CheckCombination reads a count above 0 as "--demo-mesh was given".
constexpr long kMinDemoMesh = 20;
constexpr long kMaxDemoMesh = 50000000; // 50 M triangles already need several GiB

// Puts quotes round a user's value in messages, so that an empty value still shows as ''.
std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

// Whole decimal integer, nothing before or after it.
bool ParseLong(const std::string& text, long& value) {
    // Eighteen characters hold at most 999999999999999999, which fits a 64-bit long. Where long
    // has 32 bits, strtol reports the overflow through errno instead.
    if (text.empty() || text.size() > 18)
        return false;
    // strtol would skip leading blanks and accept a plus sign, so the characters are checked
    // before it runs: ' 5' and '+5' are refused, while '-5' passes and '007' reads as 7.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(std::isdigit(static_cast<unsigned char>(text[i])) || (i == 0 && text[i] == '-')))
            return false;
    if (text == "-")
        return false;
    // strtol never sets errno back to 0, so a value left by an earlier call would make a good
    // number look like an overflow.
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

// Reads a whole decimal or exponent number such as 0.5 or 1e-2 and leaves value untouched on
// failure. It checks no range; each caller does that for its own option.
bool ParseFloat(const std::string& text, float& value) {
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // strtod also understands 'inf' and 'nan'. NaN has to be stopped here, because the callers'
    // tests of the form c < 0 || c > 1 are both false for it and would let it through. Text such
    // as 1e999 is caught by errno, and '1.5abc' by the characters left at end.
    if (errno != 0 || !end || *end != '\0' || !std::isfinite(parsed))
        return false;
    value = static_cast<float>(parsed);
    return true;
}

// Keeps empty parts, so the callers' count of parts exposes a stray separator: '1,,2' gives three
// parts with an empty middle one. Empty text gives no parts at all.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    // getline returns nothing after a final separator, so '1,2,' would come out as two parts and
    // lose its mistake. The empty part added here makes it three.
    if (!text.empty() && text.back() == separator)
        parts.push_back("");
    return parts;
}

// Holds what one parse needs: references to the caller's options and error text, which must
// outlive it, and notes on which options appeared. The notes matter because the options alone
// cannot tell a value the user typed from an equal default.
class Parser {
public:
    Parser(KOVCaptureOptions& options, std::string& error) : _options(options), _error(error) {}

    bool Run(int argc, const char* const* argv);

private:
    using Handler = std::function<bool(const std::string& value)>;
    // takesValue decides whether Run registers the option with AddValue or AddFlag. Handlers of
    // flags ignore their string argument.
    struct Option {
        bool takesValue;
        Handler handler;
    };

    // The handlers keep this and a reference to the options, so they may only be called while the
    // Parser is alive.
    std::map<std::string, Option> Table();
    // Returns false so that a check can record its message and leave in one statement. A later
    // call replaces the earlier message.
    bool Fail(const std::string& message) {
        _error = message;
        return false;
    }
    bool ParseSize(const std::string& name, const std::string& value, int minSide, int maxSide, int& w,
                   int& h);
    bool ParseChoice(const std::string& name, const std::string& value,
                     const std::map<std::string, std::function<void()>>& choices);
    bool ParseViewport(const std::string& value);
    bool ParseBackground(const std::string& value);
    bool ParseIntRange(const std::string& name, const std::string& value, long minValue, long maxValue,
                       long& out);
    bool CheckCombination();
    bool ResolveFit();

    KOVCaptureOptions& _options;
    std::string& _error;
    // When still false after parsing, CheckCombination copies the window size into the output
    // size.
    bool _sizeGiven = false;
    bool _tileDirGiven = false;
    // Separates a --fit the user chose from the default that ResolveFit picks. An explicit frame
    // with --viewport is an error, and an explicit stretch sets no stretch note.
    bool _fitGiven = false;
    // Empty means the option did not appear. An empty value cannot be mistaken for that, since
    // ParseBackground refuses it.
    std::string _backgroundText; // --background as given
    bool _ownBackgroundGiven = false;
};

bool Parser::ParseSize(const std::string& name, const std::string& value, int minSide, int maxSide, int& w,
                       int& h) {
    // The split is at the first 'x', so '10x20x30' leaves '20x30' as the height and fails there,
    // and '10X20' fails because only the small letter counts. The npos test must come first: npos
    // + 1 wraps to 0 and would read the whole text as the height.
    const size_t x = value.find('x');
    long pw = 0, ph = 0;
    if (x == std::string::npos || !ParseLong(value.substr(0, x), pw) || !ParseLong(value.substr(x + 1), ph))
        return Fail(name + ": " + Quote(value) + " is not WIDTHxHEIGHT");
    if (pw < minSide || ph < minSide || pw > maxSide || ph > maxSide)
        return Fail(name + ": " + Quote(value) + " is out of range (each side " + std::to_string(minSide) +
                    " to " + std::to_string(maxSide) + ")");
    // Both numbers are within maxSide by now, which the callers keep at 200000 or less, so the
    // casts to int lose nothing. On failure w and h keep their old values.
    w = static_cast<int>(pw);
    h = static_cast<int>(ph);
    return true;
}

// Runs the action stored under value, or changes nothing and fails when there is none. The match
// is exact, so 'ISO' is not 'iso'.
bool Parser::ParseChoice(const std::string& name, const std::string& value,
                         const std::map<std::string, std::function<void()>>& choices) {
    const auto found = choices.find(value);
    if (found == choices.end()) {
        // The list comes out in the map's sorted order, not the order in which the choices were
        // written: for --view it reads back, bottom, front, iso, left, right, top.
        std::string list;
        for (const auto& choice : choices)
            list += (list.empty() ? "" : ", ") + choice.first;
        return Fail(name + ": " + Quote(value) + " is not one of " + list);
    }
    found->second();
    return true;
}

bool Parser::ParseViewport(const std::string& value) {
    const std::vector<std::string> parts = Split(value, ',');
    long v[4] = {0, 0, 0, 0};
    // Four parts are required before the loop indexes parts[0] to parts[3].
    if (parts.size() != 4)
        return Fail("--viewport: " + Quote(value) + " is not X0,Y0,X1,Y1");
    for (int i = 0; i < 4; ++i)
        if (!ParseLong(parts[i], v[i]))
            return Fail("--viewport: " + Quote(value) + " is not X0,Y0,X1,Y1 (" + Quote(parts[i]) +
                        " is not an integer)");
    // Only the largest possible window is tested here, because a --window may still follow on the
    // command line. CheckCombination compares the area with the actual window once everything is
    // read.
    if (v[0] < 0 || v[1] < 0 || v[2] > kMaxWindowSide || v[3] > kMaxWindowSide)
        return Fail("--viewport: " + Quote(value) + " is out of range (coordinates 0 to the window size)");
    // X1 and Y1 lie just past the area, so its width is X1 - X0: 0,0,500,800 is 500 pixels wide.
    // Equal coordinates would give a width or height of 0. With X0 and Y0 at least 0, this also
    // rules out a negative X1 or Y1.
    if (v[2] <= v[0] || v[3] <= v[1])
        return Fail("--viewport: " + Quote(value) + " is empty (it needs X0 < X1 and Y0 < Y1)");
    // Copied only after every check, so a refused value leaves the previous area and hasViewport
    // as they were.
    for (int i = 0; i < 4; ++i)
        _options.viewport[i] = static_cast<int>(v[i]);
    _options.hasViewport = true;
    return true;
}

bool Parser::ParseBackground(const std::string& value) {
    // Transparency counts as a kind of uniform background, so both flags are set. The colour in
    // background keeps its earlier value.
    if (value == "none") {
        _options.uniformBackground = true;
        _options.transparentBackground = true;
        return true;
    }
    const std::vector<std::string> parts = Split(value, ',');
    if (parts.size() != 3)
        return Fail("--background: " + Quote(value) + " is not R,G,B or none");
    for (int i = 0; i < 3; ++i) {
        float c = 0.f;
        if (!ParseFloat(parts[i], c))
            return Fail("--background: " + Quote(value) + " is not R,G,B (" + Quote(parts[i]) +
                        " is not a number)");
        if (c < 0.f || c > 1.f)
            return Fail("--background: " + Quote(parts[i]) + " is out of range (each component 0 to 1)");
        // Components are stored as they are read, so a bad third one leaves the first two changed.
        // The flags below are set only when all three are good.
        _options.background[i] = c;
    }
    _options.uniformBackground = true;
    // Cleared explicitly so that a colour given after an earlier 'none' makes the picture opaque
    // again.
    _options.transparentBackground = false;
    return true;
}

// Both limits are inclusive. out is overwritten even when the number is then refused as out of
// range, so callers must not use it after a false return.
bool Parser::ParseIntRange(const std::string& name, const std::string& value, long minValue, long maxValue,
                           long& out) {
    if (!ParseLong(value, out))
        return Fail(name + ": " + Quote(value) + " is not an integer");
    if (out < minValue || out > maxValue)
        return Fail(name + ": " + Quote(value) + " is out of range (" + std::to_string(minValue) + " to " +
                    std::to_string(maxValue) + ")");
    return true;
}

// Builds the long option names with their handlers; the short letters come from ShortFormOf. A
// handler returns true when it took the value, or false after Fail has set the message. Since the
// handlers write to the options directly, a repeated option normally ends with its last value.
std::map<std::string, Parser::Option> Parser::Table() {
    KOVCaptureOptions& o = _options;
    return {
        {"--model",
         {true,
          [&o](const std::string& v) {
              o.model = v;
              return true;
          }}},
        {"--demo-mesh",
         {true,
          [this, &o](const std::string& v) {
              return ParseIntRange("--demo-mesh", v, kMinDemoMesh, kMaxDemoMesh, o.demoMeshTriangles);
          }}},
        {"--window",
         {true,
          [this, &o](const std::string& v) {
              // Makes a typed window count as the user's own even when it equals the default.
              // ResolveFit then stretches to --size instead of framing, unless --fit says frame.
              o.windowGiven = true;
              return ParseSize("--window", v, kMinWindowSide, kMaxWindowSide, o.windowWidth, o.windowHeight);
          }}},
        {"--fit",
         {true,
          [this, &o](const std::string& v) {
              _fitGiven = true;
              using F = KOVCaptureOptions::Fit;
              return ParseChoice("--fit", v, {{"frame", [&o] { o.fit = F::Frame; }}, {"stretch", [&o] {
                                                                                          o.fit = F::Stretch;
                                                                                      }}});
          }}},
        {"--layout",
         {true,
          [this, &o](const std::string& v) {
              using L = KOVCaptureOptions::Layout;
              return ParseChoice("--layout", v,
                                 {{"single", [&o] { o.layout = L::Single; }},
                                  {"1", [&o] { o.layout = L::Single; }},
                                  {"mixed", [&o] { o.layout = L::Mixed; }},
                                  {"2h", [&o] { o.layout = L::SideBySide; }},
                                  {"2v", [&o] { o.layout = L::Stacked; }},
                                  {"2x2", [&o] { o.layout = L::TwoByTwo; }}});
          }}},
        {"--view",
         {true,
          [this, &o](const std::string& v) {
              // The actions differ only in the name they store, so they are built in a loop. Each
              // one copies the pointer, which stays valid after the loop because it points to a
              // string literal.
              std::map<std::string, std::function<void()>> views;
              for (const char* name : {"iso", "front", "back", "left", "right", "top", "bottom"})
                  views[name] = [&o, name] { o.view = name; };
              return ParseChoice("--view", v, views);
          }}},
        {"--camera",
         {true,
          [this, &o](const std::string& v) {
              // Parsed into a local first, so o.camera changes only when the whole text was
              // accepted. The parser's reason in why gets the option's name in front.
              KOVViewCamera camera;
              std::string why;
              if (!KOVParseViewCamera(v, camera, why))
                  return Fail("--camera: " + why);
              o.camera = camera;
              return true;
          }}},
        {"--orbit",
         {true,
          [this, &o](const std::string& v) {
              std::string why;
              if (!KOVParseOrbit(v, o.orbitAzimuth, o.orbitElevation, why))
                  return Fail("--orbit: " + why);
              return true;
          }}},
        {"--projection",
         {true,
          [this, &o](const std::string& v) {
              return ParseChoice("--projection", v,
                                 {{"perspective", [&o] { o.perspective = true; }},
                                  {"parallel", [&o] { o.perspective = false; }}});
          }}},
        {"--size",
         {true,
          [this, &o](const std::string& v) {
              // Noted even when the size equals the window's, so CheckCombination leaves the
              // user's numbers alone.
              _sizeGiven = true;
              return ParseSize("--size", v, 1, kMaxOutputSide, o.width, o.height);
          }}},
        {"--viewport", {true, [this](const std::string& v) { return ParseViewport(v); }}},
        {"--format",
         {true,
          [this, &o](const std::string& v) {
              // The numbers are codes that other checks rely on: CheckCombination takes 1 to be
              // the format with an alpha channel when the background is transparent.
              return ParseChoice("--format", v,
                                 {{"rgba", [&o] { o.imageFormat = 1; }},
                                  {"rgb", [&o] { o.imageFormat = 2; }},
                                  {"grey", [&o] { o.imageFormat = 0; }}});
          }}},
        {"--mode",
         {true,
          [this, &o](const std::string& v) {
              return ParseChoice(
                  "--mode", v,
                  {{"offscreen", [&o] { o.captureMode = 0; }}, {"window", [&o] { o.captureMode = 1; }}});
          }}},
        {"--background",
         {true,
          [this](const std::string& v) {
              // Kept as typed, because CheckCombination quotes it when --no-uniform-background is
              // given as well.
              _backgroundText = v;
              return ParseBackground(v);
          }}},
        {"--no-uniform-background",
         {false,
          [this, &o](const std::string&) {
              // Recorded separately from uniformBackground, since a --background before or after
              // it would overwrite that flag and hide that both were given.
              _ownBackgroundGiven = true;
              o.uniformBackground = false;
              o.transparentBackground = false;
              return true;
          }}},
        {"--screen-sizes",
         {true,
          [this, &o](const std::string& v) {
              return ParseChoice("--screen-sizes", v,
                                 {{"scale", [&o] { o.scaleScreenSizes = true; }},
                                  {"keep", [&o] { o.scaleScreenSizes = false; }}});
          }}},
        {"--samples",
         {true,
          [this, &o](const std::string& v) {
              return ParseChoice("--samples", v,
                                 {{"1", [&o] { o.samples = 1; }},
                                  {"2", [&o] { o.samples = 2; }},
                                  {"4", [&o] { o.samples = 4; }},
                                  {"8", [&o] { o.samples = 8; }}});
          }}},
        {"--up",
         {true,
          [this, &o](const std::string& v) {
              return ParseChoice(
                  "--up", v,
                  {{"x", [&o] { o.up = 'x'; }}, {"y", [&o] { o.up = 'y'; }}, {"z", [&o] { o.up = 'z'; }}});
          }}},
        {"--zoom",
         {true,
          [this, &o](const std::string& v) {
              float zoom = 0.f;
              if (!ParseFloat(v, zoom))
                  return Fail("--zoom: " + Quote(v) + " is not a number");
              // The limits are float literals on purpose. '0.01' becomes the float 0.0099999998,
              // which equals 0.01f and passes, but would fall below the double 0.01 and be
              // refused.
              if (zoom < 0.01f || zoom > 100.f)
                  return Fail("--zoom: " + Quote(v) + " is out of range (0.01 to 100)");
              o.zoom = zoom;
              return true;
          }}},
        {"--edges",
         {true,
          [this, &o](const std::string& v) {
              // An angle of 0 stands for no edges at all. That is why a typed 0 is refused below:
              // it would switch the edges off instead of drawing one at every bend.
              if (v == "off") {
                  o.edgeAngle = 0.f;
                  return true;
              }
              float angle = 0.f;
              if (!ParseFloat(v, angle))
                  return Fail("--edges: " + Quote(v) + " is not an angle in degrees or off");
              if (angle <= 0.f || angle > 180.f)
                  return Fail("--edges: " + Quote(v) + " is out of range (more than 0 to 180 degrees)");
              o.edgeAngle = angle;
              return true;
          }}},
        {"--multithread",
         {false,
          [&o](const std::string&) {
              o.multithread = true;
              return true;
          }}},
        {"--text-blanking",
         {true,
          [this, &o](const std::string& v) {
              return ParseChoice("--text-blanking", v,
                                 {{"0", [&o] { o.textBlanking = 0; }}, {"1", [&o] { o.textBlanking = 1; }}});
          }}},
        {"--tiles",
         {true,
          [this, &o](const std::string& v) {
              using T = KOVCaptureOptions::Tiles;
              return ParseChoice("--tiles", v,
                                 {{"compose", [&o] { o.tiles = T::Compose; }},
                                  {"memory", [&o] { o.tiles = T::Memory; }},
                                  {"files", [&o] { o.tiles = T::Files; }},
                                  {"callback", [&o] { o.tiles = T::Callback; }}});
          }}},
        {"--tile-dir",
         {true,
          [this, &o](const std::string& v) {
              if (v.empty())
                  return Fail("--tile-dir: '' is not a directory name");
              // Lets CheckCombination refuse a directory that nothing would use, whichever order
              // --tile-dir and --tiles came in.
              _tileDirGiven = true;
              o.tileDir = v;
              return true;
          }}},
        {"--reference",
         {false,
          [&o](const std::string&) {
              o.reference = true;
              return true;
          }}},
        {"--dpi",
         {true,
          [this, &o](const std::string& v) {
              // ParseIntRange works on long while the option is an int, so the value goes through
              // a local and is narrowed only after the range check.
              long dpi = 0;
              if (!ParseIntRange("--dpi", v, 1, 100000, dpi))
                  return false;
              o.dpi = static_cast<int>(dpi);
              return true;
          }}},
        {"--compression",
         {true,
          [this, &o](const std::string& v) {
              // The word selects the method and leaves the numeric level as it is; a number from 0
              // to 9 sets only the level.
              if (v == "zstd") {
                  o.zstd = true;
                  return true;
              }
              long level = 0;
              if (!ParseIntRange("--compression", v, 0, 9, level))
                  return false;
              o.compression = static_cast<int>(level);
              return true;
          }}},
        {"--json",
         {false,
          [&o](const std::string&) {
              o.json = true;
              return true;
          }}},
        {"--output",
         {true,
          [this, &o](const std::string& v) {
              // An empty output means "not given" in CheckCombination, and --tiles files allows
              // that. Without this check an empty name there would silently drop the assembled
              // picture.
              if (v.empty())
                  return Fail("-o: '' is not a file name");
              o.output = v;
              return true;
          }}},
        {"--help",
         {false,
          [&o](const std::string&) {
              o.help = true;
              return true;
          }}},
        {"--version",
         {false,
          [&o](const std::string&) {
              o.version = true;
              return true;
          }}},
    };
}

// Runs once, after the last option, so the order on the command line does not affect the result.
// The first rule broken gives the message. On success the output size is known and ResolveFit has
// settled the window.
bool Parser::CheckCombination() {
    KOVCaptureOptions& o = _options;
    using T = KOVCaptureOptions::Tiles;
    if (!o.model.empty() && o.demoMeshTriangles > 0)
        return Fail("--demo-mesh: cannot be combined with --model " + Quote(o.model));
    // The format is tested before the output kind and the tiles, so 'none' with --format rgb and a
    // BMP output is reported as a format problem.
    if (o.transparentBackground && o.imageFormat != 1)
        return Fail("--background: 'none' needs --format rgba (the picture's alpha holds the transparency)");
    if (o.transparentBackground && KOVOutputKindOf(o.output) == KOVOutputKind::Bmp)
        return Fail("--background: 'none' needs a PNG or TIFF output (" + Quote(o.output) +
                    " is BMP, which keeps no alpha)");
    if (o.transparentBackground && o.tiles == T::Files)
        return Fail("--background: 'none' cannot be combined with --tiles files (the tile files are "
                    "24-bit BMP, which keep no alpha); use --tiles memory or callback");
    // Each says what fills the background: whichever came last would win unseen.
    if (!_backgroundText.empty() && _ownBackgroundGiven)
        return Fail("--background: " + Quote(_backgroundText) +
                    " cannot be combined with --no-uniform-background (the viewer's own gradient)");
    // Tests the value rather than whether --tiles appeared, so --reference with an explicit
    // --tiles compose is accepted.
    if (o.reference && o.tiles != T::Compose)
        return Fail("--reference: renders without tiles, so it cannot be combined with --tiles");
    if (_tileDirGiven && o.tiles != T::Files)
        return Fail("--tile-dir: " + Quote(o.tileDir) + " is only used with --tiles files");
    // Only --tiles files produces something without an output file; in the other cases there would
    // be nowhere to write the picture.
    if (o.output.empty() && o.tiles != T::Files)
        return Fail("-o: missing (the output file, .png, .tif or .bmp)");
    // The kind alone does not settle it: a name reported as Png must also end in .png, otherwise
    // it is refused here rather than written as PNG under another extension.
    if (!o.output.empty() && KOVOutputKindOf(o.output) == KOVOutputKind::Png &&
        !KOVHasExtension(o.output, ".png"))
        return Fail("-o: " + Quote(o.output) + " does not end in .png, .tif, .tiff or .bmp");
    if (o.zstd && KOVOutputKindOf(o.output) != KOVOutputKind::Tiff)
        return Fail("--compression zstd: " + Quote(o.output) + " is not a .tif file; zstd is for TIFF only");
    // The window compared here is also the one drawn, since ResolveFit never reframes when a
    // viewport is set. With a 1000x800 window, 0,0,1000,800 just fits and 0,0,1001,800 is refused.
    if (o.hasViewport && (o.viewport[2] > o.windowWidth || o.viewport[3] > o.windowHeight))
        return Fail("--viewport: " +
                    Quote(std::to_string(o.viewport[0]) + "," + std::to_string(o.viewport[1]) + "," +
                          std::to_string(o.viewport[2]) + "," + std::to_string(o.viewport[3])) +
                    " lies outside the " + std::to_string(o.windowWidth) + "x" +
                    std::to_string(o.windowHeight) + " window");
    // Must come before ResolveFit, which reads width and height as the proportions to aim for.
    if (!_sizeGiven) {
        o.width = o.windowWidth;
        o.height = o.windowHeight;
    }
    return ResolveFit();
}

// The window a request is drawn in. Without --window a request is framed anew; a window the
// user gave, or an area of interest (whose coordinates are the window's), is kept and its
// picture stretched unless --fit says otherwise.
bool Parser::ResolveFit() {
    KOVCaptureOptions& o = _options;
    using F = KOVCaptureOptions::Fit;
    // Framing would change the window's size, and the viewport's coordinates would then point at
    // another part of the scene.
    if (o.hasViewport && _fitGiven && o.fit == F::Frame)
        return Fail("--fit: 'frame' cannot be combined with --viewport, whose coordinates are the window's "
                    "(use --fit stretch, or a --viewport in the proportions of --size)");
    // Written back into o.fit, so after parsing it always holds the mode in effect, chosen or
    // default.
    if (!_fitGiven)
        o.fit = o.windowGiven || o.hasViewport ? F::Stretch : F::Frame;
    if (o.fit == F::Frame) {
        // Taken before the call below overwrites the window. With --window 1600x900 --fit frame
        // the area is 1440000, so a square --size is given a window of roughly 1200x1200.
        const double area = o.windowGiven ? double(o.windowWidth) * o.windowHeight : kDefaultWindowArea;
        // The last two arguments receive the new window. For a 16:9 size and the default area this
        // is the 1193x671 quoted in the usage text.
        KOVFramedWindow(o.width, o.height, area, kMinWindowSide, kMaxWindowSide, o.windowWidth,
                        o.windowHeight);
        return true;
    }
    // The part of the window that ends up in the picture: the area of interest if there is one,
    // otherwise all of it.
    const int shownW = o.hasViewport ? o.viewport[2] - o.viewport[0] : o.windowWidth;
    const int shownH = o.hasViewport ? o.viewport[3] - o.viewport[1] : o.windowHeight;
    // Asks for a notice only when the stretch was not requested. A 1000x800 window with --viewport
    // 0,0,500,800 and no --size gives a 1000x800 output from a 500x800 area, so the proportions
    // differ and the note is set.
    o.stretchNote = !_fitGiven && !KOVSameProportions(shownW, shownH, o.width, o.height);
    return true;
}

// The short forms of the options that have one.
char ShortFormOf(const std::string& iLong) {
    if (iLong == "--output")
        return 'o';
    if (iLong == "--help")
        return 'h';
    // 0 is passed on to AddValue and AddFlag for an option that has no short letter.
    return 0;
}

bool Parser::Run(int argc, const char* const* argv) {
    // The conventions of both tools (--name=VALUE, -oFILE, -- ending the options) are the
    // shared parser's; kovcapture takes no arguments besides its options.
    KOVCommandLine line;
    for (const auto& [name, option] : Table()) {
        // Wraps each handler to pass its outcome to the command line. The handler is copied into
        // the wrapper because the table is a temporary that is destroyed after the loop, before
        // Parse calls anything.
        Handler handler = [this, &line, handler = option.handler](const std::string& v) {
            const bool taken = handler(v);
            // Handing the message over means that Parse failing has one source of text,
            // line.Error(), whether a handler or KOVCommandLine itself found the mistake.
            if (!taken)
                line.Error() = _error;
            // Once help or version has been asked for, the rest of the line no longer matters, so
            // reading is told to stop.
            if (_options.help || _options.version)
                line.Stop();
            return taken;
        };
        if (option.takesValue)
            line.AddValue(name, ShortFormOf(name), handler);
        else
            line.AddFlag(name, ShortFormOf(name), handler);
    }
    if (!line.Parse(argc, argv))
        return Fail(line.Error());
    // Returns before the combination checks, because --help alone has no output file and would
    // otherwise be refused for the missing -o.
    if (_options.help || _options.version)
        return true;
    return CheckCombination();
}

} // namespace

// Returns true with error empty, or false with the message in error. When help or version is set,
// the result is true although no combination was checked and the window was not settled, so the
// caller must look at those two first.
bool KOVParseCaptureOptions(int argc, const char* const* argv, KOVCaptureOptions& options,
                            std::string& error) {
    // Starting from defaults keeps values of an earlier parse out of this one when the caller
    // reuses the object.
    options = KOVCaptureOptions();
    error.clear();
    Parser parser(options, error);
    return parser.Run(argc, argv);
}

std::string KOVCaptureUsage() {
    // A raw string, printed exactly as laid out here, including the final line break. A closing
    // parenthesis directly followed by a double quote would end it early. Defaults, ranges and
    // choice names are typed by hand, so a change to the option table or the limits above has to
    // be repeated in this text.
    return R"(Usage: kovcapture [options] -o OUT.png|OUT.tif|OUT.bmp
       kovcapture --help | --version

Captures the picture of a 3D/2D viewer at any size, tile by tile, and writes it.

Scene
  --model FILE           scene file read with assimp (STL, OBJ, PLY, glTF/GLB, 3DS, ...);
                         triangulated, faceted where the file has no usable normals, in
                         grey where it has no material; the view frames it
                         (default: the built-in demo part, a flange with bolt holes).
                         Only regular files; the files a model names (glTF buffers and
                         images, an OBJ's mtllib) must lie in its own folder. Triangles
                         with a corner that is not a finite number within 1e15 are left out
  --demo-mesh N          replace the demo part with a generated mesh of about N triangles
                         (a tessellated terrain; for benchmarks), N from 20 to 50000000
  --window WxH           the viewer's drawing area in pixels (default 1000x800, or, for a
                         --size in other proportions, a window of about that area in the
                         proportions of --size: see --fit)
  --layout L             single (or 1), 2h (two views side by side), 2v (two stacked),
                         2x2 (three 3D views and a 2D drawing), mixed (a 3D view
                         on the left two thirds, the 2D drawing on the right third)
                         (default single)
  --view V               iso, front, back, left, right, top, bottom (default iso);
                         the top-left viewpoint of a layout, the others show other sides
  --projection P         perspective or parallel (default perspective)
  --camera C             the camera of the --view viewpoint (the top-left one of a layout)
                         instead of its preset, as KEY=VALUE parts joined by ':':
                           eye=X,Y,Z:target=X,Y,Z:up=X,Y,Z
                         the eye, the point it looks at (the focus distance is theirs) and
                         the picture's up (any vector off the line of sight); or
                           eye=X,Y,Z:sight=X,Y,Z:focus=F:up=X,Y,Z
                         with the direction looked along and the focus distance F. Optional:
                         projection=perspective|parallel (default --projection), field=DEG
                         (vertical field of view at zoom 1, default 30), zoom=Z (default 1;
                         perspective shows tan(field/2)/Z of the distance above and below the
                         centre, parallel F*tan(field/2)/Z model units). --zoom multiplies
                         it; no framing is done. Model coordinates, as in the file.
                         kovviewer's "Copy as kovcapture command" writes this option
  --orbit AZ,EL          turn the --view viewpoint's camera (preset or --camera) about the
                         point it looks at (its framing target: eye + focus x sight): first AZ
                         degrees about the model's up axis (--up), counter-clockwise seen from
                         above, so the eye goes round to the model's right; then EL degrees
                         about the picture's horizontal axis, raising the eye (EL > 0 looks
                         down on the model). Each -360 to 360; zoom and framing stay
  --up A                 the model's up axis, x, y or z; the views are relative to it
                         (front looks along the horizontal axis after up: -z for y up,
                         +y for z up, +z for x up). Default from the format: y for glTF/GLB,
                         OBJ, 3DS, FBX, Collada and Blender files (assimp turns 3DS, FBX and
                         Collada files y-up on reading), z for STL, PLY and every other
                         format and for the demo part
  --zoom F               frame tighter (F > 1) or looser (F < 1); at 1 the model's outline
                         fills about 90% of the picture's width or height, whichever is
                         tighter (default 1, range 0.01 to 100)
  --edges DEG|off        draw the feature edges of model meshes as lines: where faces meet at
                         more than DEG degrees, and open borders (default 30); off: none

Capture
  --size WxH             output size in pixels (default: the window size). A tile shows at
                         most the window (or the --viewport area) at its own size, and a
                         capture of more than 65536 tiles is refused
  --fit F                how a --size in other proportions than the window is drawn:
                         frame    the window takes the proportions of --size, keeping about
                                  its area (1000x800 becomes 1193x671 for 16:9): more of the
                                  scene at the sides or above and below, nothing distorted
                         stretch  the window is kept and its picture stretched to --size,
                                  as the library stretches it (circles become ellipses;
                                  labels, line widths and points keep their shapes)
                         (default frame; with --window or --viewport the default is
                         stretch, and kovcapture says on stderr when it stretches)
  --viewport X0,Y0,X1,Y1 area of interest in window pixels, y down (default: whole area)
  --format F             rgba, rgb or grey (default rgba)
  --mode M               offscreen or window: draw through a new offscreen support or with
                         the viewer's own (default offscreen)
  --background R,G,B     uniform background colour, components 0 to 1 (default 1,1,1);
                         none: transparent, alpha 0 where nothing is drawn (PNG or TIFF,
                         rgba; not with --tiles files, whose BMP tiles keep no alpha)
  --no-uniform-background  keep the viewer's own background (a vertical gradient); not
                         with --background
  --multithread          copy finished tiles on copy threads
  --text-blanking 0|1    filled box behind labels (default 1)
  --screen-sizes S       scale: label heights, line widths, point sizes and blanking margins
                         grow with the magnification of a tiled capture (its vertical one
                         when stretched), so a poster looks like the window, only sharper;
                         keep: they stay in screen pixels, as small as in the window
                         (default scale)
  --samples N            anti-aliasing: 1, 2, 4 or 8 samples per pixel of every drawing
                         target, tiles, single pass, window and --reference alike (default 4;
                         1 is the aliased picture)
  --tiles T              compose (the library composes the picture; the default), or
                         hand the tiles out instead:
                         memory   the tile list; kovcapture assembles it into OUT
                         callback the pixel callback; kovcapture assembles it into OUT
                         files    BMP tile files in the tile directory; OUT is optional
                                  (when given, the files are read back and assembled)
  --tile-dir DIR         directory of the tile files (default: a new directory under the
                         platform's temporary directory); only with --tiles files. It is
                         locked for the run: a second capture into it is refused
  --reference            render the same picture directly, without the tiling library (for
                         comparisons): the same window, framed or stretched as the capture
                         is, each viewpoint drawn once into its part of the full picture

Output
  -o OUT, --output OUT   .png (with its resolution), .tif/.tiff or .bmp; written under a
                         new temporary name and renamed, missing directories are created.
                         A .tif holds grey, RGB or RGBA with its resolution, deflate (or
                         zstd) compressed, and becomes a BigTIFF by itself when it may pass
                         4 GiB. A tiled grab of one view to .png or .tif is written strip by
                         strip as the tiles come, so posters larger than memory can be made.
                         A .bmp over the format's 4 GiB is refused before the grab.
  --dpi N                resolution written into the PNG or TIFF (default 96)
  --compression N        compression level, 0 (none, fastest) to 9 (smallest), or zstd
                         (TIFF only: zstd instead of deflate); the picture is
                         compressed on every core this process may use (default 6)
  --json                 one JSON line on stdout: width, height, columns, rows (the tile
                         grid of the last grab; with --tiles memory or files the combined
                         grid), viewpoints, read_seconds, grab_seconds (the grab alone) and
                         write_seconds (the job's phases), peak_rss_mib,
                         output (the path; with --tiles files the list of tile files, with
                         tile_directory, untaken_tile_files and image when -o is given),
                         camera (the --view viewpoint's camera in --camera's words, written
                         so that --camera with it draws the very same picture)
  -h, --help             this text
  --version              the version of kovcapture and of the library it runs with

An option's value follows it, or an '=' (--size=3000x2400), or a short option at once
(-oout.png); -- ends the options.

Progress is shown on stderr when stderr is a terminal: a bar for each phase (reading the
model, capturing, writing the file), each ending with its seconds.

Exit codes
  0  written
  1  the capture gave no image (the message says why, e.g. memory, or no OpenGL device),
     a tile file could not be written, or the report could not reach standard output
  2  bad arguments (the message names the value)
  3  unreadable or unsupported model file
)";
}
