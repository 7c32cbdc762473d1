/*
 * Turns kovcapture's command line, or a batch line laid over it, into a KOVCaptureOptions or an
 * error message. Parser declares the options in a table whose callbacks write into the caller's
 * options and note what was given. Once all words are read, CheckCombination tests the options
 * against each other, ResolveSize works out the output pixels and ResolveFit the window, in that
 * order, so the order of words on the command line does not matter to these checks. The help, the
 * manual page and the shell completion are made from the same table.
 */
#include "KOVCaptureArgs.h"

#include "KOVEnvironmentText.h"
#include "KOVFigureSize.h"
#include "KOVFileExtension.h"
#include "KOVOptionTable.h"
#include "KOVOptionValues.h"
#include "KOVOutputFormat.h"
#include "KOVViewCamera.h"
#include "KOVWindowFit.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kMinWindowSide = 16;                    // a 2x2 layout still gets viewpoints of several pixels
constexpr int kMaxWindowSide = 16384;                 // beyond any GL implementation's largest target
constexpr double kDefaultWindowArea = 1000.0 * 800.0; // what a framed window keeps of the default
// The largest picture, 200000 x 200000, has 4e10 pixels: too many for 32 bits, far below the
// 9.2e18 of a signed 64-bit number. The help of --size repeats this limit as digits, so change
// both together.
constexpr int kMaxOutputSide = 200000;                // keeps every W x H product far inside 64 bits
// Zero triangles stands for no generated mesh in CheckCombination, so the minimum must stay above
// 0. The help of --demo-mesh spells out both limits as digits.
constexpr long kMinDemoMesh = 20;
constexpr long kMaxDemoMesh = 50000000; // 50 M triangles already need several GiB

std::string Quote(const std::string& text) {
    return KOVQuoted(text);
}

// Parses in double and then narrows, so callers compare the float they will store with their
// limits. On failure value is left as it was.
bool ParseFloat(const std::string& text, float& value) {
    double parsed = 0.;
    if (!KOVParseDecimal(text, parsed))
        return false;
    value = static_cast<float>(parsed);
    return true;
}

using KOVCompletion = KOVOptionCompletion;

// "300" or "300x150", as --dpi takes it.
std::string ResolutionText(float xDpi, float yDpi) {
    // %g prints at most six significant digits, so two numbers and the x fit easily in 64
    // characters. Equal axes give "300", and 72.5 by 150 gives "72.5x150".
    char text[64];
    if (xDpi == yDpi)
        std::snprintf(text, sizeof text, "%g", static_cast<double>(xDpi));
    else
        std::snprintf(text, sizeof text, "%gx%g", static_cast<double>(xDpi), static_cast<double>(yDpi));
    return text;
}

// kovcapture's options, each declared once in Declare(): what it sets, its help, its completion.
class Parser {
public:
    // The declared callbacks hold this parser's address and a reference to the options. The
    // options must therefore outlive the parser, and a copied or moved parser would have callbacks
    // that still write into the first one.
    explicit Parser(KOVCaptureOptions& options);

    // A batch line's options are checked as a whole command line, whatever --batch says.
    bool Run(int argc, const char* const* argv, bool batchLine = false);
    // Gives access to the error text after a failed Run, and to the help, manual and completion
    // texts even if Run was never called.
    const KOVOptionTable& Table() const { return _table; }

private:
    void Declare();
    // Stores the message where callers fetch it after Run and returns false, so that "return
    // Fail(...)" both reports and ends a callback or a check.
    bool Fail(const std::string& message) {
        _table.Error() = message;
        return false;
    }
    bool ParseViewport(const std::string& value);
    bool ParseBackground(const std::string& value);
    bool ParseIntRange(const std::string& name, const std::string& value, long minValue, long maxValue,
                       long& out);
    bool ResolveSize();
    bool CheckCombination();
    bool ResolveFit();

    KOVCaptureOptions& _options;
    KOVOptionTable _table;
    // Tells an absent --size from a given one; without it the picture takes the window's size.
    bool _sizeGiven = false;
    // The size as described, not yet in pixels: a length needs --dpi and a percentage needs
    // --window, and both may come later on the command line. ResolveSize converts it.
    KOVFigureSize _size;
    // The user's own words, kept for the out-of-range message, which can be known only after
    // conversion.
    std::string _sizeText;
    // The quality has a default, so its value cannot show whether the user asked for it. Without
    // this flag a plain PNG capture would be refused for a quality nobody gave.
    bool _qualityGiven = false;
    bool _tileDirGiven = false;
    // The default fit depends on --window and --viewport, so ResolveFit must know whether o.fit
    // holds the user's choice.
    bool _fitGiven = false;
    // Empty stands for not given; an empty value does not pass ParseBackground.
    std::string _backgroundText; // --background as given
    // Recorded apart from uniformBackground, which shows just the last of the two background
    // options and would hide that both were given.
    bool _ownBackgroundGiven = false;
};

Parser::Parser(KOVCaptureOptions& options)
    : _options(options),
      _table("kovcapture", "capture a 3D/2D viewer's picture at any size, tile by tile",
             {"kovcapture [options] -o OUT.png|OUT.tif|OUT.bmp", "kovcapture [options] --batch FILE",
              "kovcapture --help | --version | --help-man | --completion bash|zsh"},
             "Captures the picture of a 3D/2D viewer at any size, tile by tile, and writes it.") {
    // Called from the body, when the table and all fields are built, because the callbacks refer
    // to them.
    Declare();
}

// Reads the area as two corners and writes it to the options after all checks have passed, so a
// refused value leaves the old viewport. "100,100,500,400" is an area 400 wide and 300 high.
bool Parser::ParseViewport(const std::string& value) {
    const std::vector<std::string> parts = KOVSplitText(value, ',');
    long v[4] = {0, 0, 0, 0};
    if (parts.size() != 4)
        return Fail("--viewport: " + Quote(value) + " is not X0,Y0,X1,Y1");
    for (int i = 0; i < 4; ++i)
        if (!KOVParseWholeNumber(parts[i], v[i]))
            return Fail("--viewport: " + Quote(value) + " is not X0,Y0,X1,Y1 (" + Quote(parts[i]) +
                        " is not an integer)");
    // The window may still be unknown here, since --window can follow, so the upper limit is the
    // largest window allowed; CheckCombination compares with the real one. Testing the low corner
    // against 0 and the high corner against the maximum is enough, because the next check puts the
    // low corner below the high one.
    if (v[0] < 0 || v[1] < 0 || v[2] > kMaxWindowSide || v[3] > kMaxWindowSide)
        return Fail("--viewport: " + Quote(value) + " is out of range (coordinates 0 to the window size)");
    // X1 and Y1 lie just past the area: 0,0,1000,800 covers a whole 1000x800 window, and equal
    // coordinates would leave no pixel.
    if (v[2] <= v[0] || v[3] <= v[1])
        return Fail("--viewport: " + Quote(value) + " is empty (it needs X0 < X1 and Y0 < Y1)");
    for (int i = 0; i < 4; ++i)
        _options.viewport[i] = static_cast<int>(v[i]);
    _options.hasViewport = true;
    return true;
}

bool Parser::ParseBackground(const std::string& value) {
    if (value == "none") {
        // Transparency counts as a uniform background too, so both flags are set. The colour in
        // the options is not touched.
        _options.uniformBackground = true;
        _options.transparentBackground = true;
        return true;
    }
    const std::vector<std::string> parts = KOVSplitText(value, ',');
    if (parts.size() != 3)
        return Fail("--background: " + Quote(value) + " is not R,G,B or none");
    for (int i = 0; i < 3; ++i) {
        float c = 0.f;
        if (!ParseFloat(parts[i], c))
            return Fail("--background: " + Quote(value) + " is not R,G,B (" + Quote(parts[i]) +
                        " is not a number)");
        if (c < 0.f || c > 1.f)
            return Fail("--background: " + Quote(parts[i]) + " is out of range (each component 0 to 1)");
        // Components are stored as they are read, so an error in the third leaves the first two
        // changed; the false result tells the caller to drop the options.
        _options.background[i] = c;
    }
    _options.uniformBackground = true;
    // Cancels an earlier "none". A batch line with 1,1,1 thus gets an opaque background even if
    // the shared options say none.
    _options.transparentBackground = false;
    return true;
}

// Both limits belong to the range. The number is written to out before it is checked, so after
// false out may hold a value beyond the limits and must not be used.
bool Parser::ParseIntRange(const std::string& name, const std::string& value, long minValue, long maxValue,
                           long& out) {
    if (!KOVParseWholeNumber(value, out))
        return Fail(name + ": " + Quote(value) + " is not an integer");
    if (out < minValue || out > maxValue)
        return Fail(name + ": " + Quote(value) + " is out of range (" + std::to_string(minValue) + " to " +
                    std::to_string(maxValue) + ")");
    return true;
}

// Fills the table in the order of the help's groups. A callback returns false once an error text
// is set, while choices and flags have nothing to refuse. The raw strings keep their line breaks
// and leading spaces, which is why their continuation lines start at the margin: indenting them
// with the code would put those spaces in the help.
void Parser::Declare() {
    KOVCaptureOptions& o = _options;
    using L = KOVCaptureOptions::Layout;
    using T = KOVCaptureOptions::Tiles;
    using F = KOVCaptureOptions::Fit;

    _table.SetGroup("Scene");
    _table.AddValue(
        "--model", "FILE",
        R"(scene file read with assimp (STL, OBJ, PLY, glTF/GLB, 3DS, ...);
triangulated, faceted where the file has no usable normals, in
grey where it has no material; the view frames it
(default: the built-in demo part, a flange with bolt holes).
Only regular files; the files a model names (glTF buffers and
images, an OBJ's mtllib) must lie in its own folder. Triangles
with a corner that is not a finite number within 1e15 are left out.
STEP (.stp, .step: AP203, AP214, AP242) and IGES (.igs, .iges) files
are read by Open CASCADE with their assembly, names and colours, in
millimetres, and meshed for the picture: no facet or edge strays
more than half an output pixel from its curve, at the capture's
magnification (shared parts meshed once); what the reader could not
translate is left out and named on stderr)",
        [&o](const std::string& v) {
            // Just stores the name, without opening the file. The clash with --demo-mesh is left
            // to CheckCombination, since either option may come first.
            o.model = v;
            return true;
        },
        KOVCompletion::File);
    _table.AddValue("--demo-mesh", "N",
                    R"(replace the demo part with a generated mesh of about N triangles
(a tessellated terrain; for benchmarks), N from 20 to 50000000)",
                    [this, &o](const std::string& v) {
                        // The count goes straight into the options. Its minimum of 20 keeps a
                        // given mesh apart from the 0 that means none.
                        return ParseIntRange("--demo-mesh", v, kMinDemoMesh, kMaxDemoMesh,
                                             o.demoMeshTriangles);
                    });
    _table.AddValue("--window", "WxH",
                    R"(the viewer's drawing area in pixels (default 1000x800, or, for a
--size in other proportions, a window of about that area in the
proportions of --size: see --fit))",
                    [this, &o](const std::string& v) {
                        // ResolveFit needs this flag, because windowWidth and windowHeight hold
                        // usable numbers in either case. A given window changes the default fit
                        // from frame to stretch.
                        o.windowGiven = true;
                        return KOVParsePixelSize("--window", v, kMinWindowSide, kMaxWindowSide, o.windowWidth,
                                                 o.windowHeight, _table.Error());
                    });
    _table.AddChoice("--layout", "L",
                     R"(single (or 1), 2h (two views side by side), 2v (two stacked),
2x2 (three 3D views and a 2D drawing), mixed (a 3D view
on the left two thirds, the 2D drawing on the right third)
(default single))",
                     {{"single", [&o] { o.layout = L::Single; }},
                      {"1", [&o] { o.layout = L::Single; }},
                      {"2h", [&o] { o.layout = L::SideBySide; }},
                      {"2v", [&o] { o.layout = L::Stacked; }},
                      {"2x2", [&o] { o.layout = L::TwoByTwo; }},
                      {"mixed", [&o] { o.layout = L::Mixed; }}});
    std::vector<KOVOptionTable::Choice> views;
    // The name is captured by value: it points to a string literal, which lives as long as the
    // program, while a reference to the loop variable would dangle when the callback runs.
    for (const char* name : {"iso", "front", "back", "left", "right", "top", "bottom"})
        views.emplace_back(name, [&o, name] { o.view = name; });
    _table.AddChoice("--view", "V",
                     R"(iso, front, back, left, right, top, bottom (default iso);
the top-left viewpoint of a layout, the others show other sides)",
                     views);
    _table.AddChoice(
        "--projection", "P", "perspective or parallel (default perspective)",
        {{"perspective", [&o] { o.perspective = true; }}, {"parallel", [&o] { o.perspective = false; }}});
    _table.AddValue("--camera", "C",
                    R"(the camera of the --view viewpoint (the top-left one of a layout)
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
kovviewer's "Copy as kovcapture command" writes this option)",
                    [this, &o](const std::string& v) {
                        // Parsed into a local first, so a malformed camera does not replace one
                        // already in the options.
                        KOVViewCamera camera;
                        std::string why;
                        if (!KOVParseViewCamera(v, camera, why))
                            return Fail("--camera: " + why);
                        o.camera = camera;
                        return true;
                    });
    _table.AddValue("--orbit", "AZ,EL",
                    R"(turn the --view viewpoint's camera (preset or --camera) about the
point it looks at (its framing target: eye + focus x sight): first AZ
degrees about the model's up axis (--up), counter-clockwise seen from
above, so the eye goes round to the model's right; then EL degrees
about the picture's horizontal axis, raising the eye (EL > 0 looks
down on the model). Each -360 to 360; zoom and framing stay)",
                    [this, &o](const std::string& v) {
                        std::string why;
                        if (!KOVParseOrbit(v, o.orbitAzimuth, o.orbitElevation, why))
                            return Fail("--orbit: " + why);
                        return true;
                    });
    _table.AddChoice("--up", "A",
                     R"(the model's up axis, x, y or z; the views are relative to it
(front looks along the horizontal axis after up: -z for y up,
+y for z up, +z for x up). Default from the format: y for glTF/GLB,
OBJ, 3DS, FBX, Collada and Blender files (assimp turns 3DS, FBX and
Collada files y-up on reading), z for STL, PLY and every other
format and for the demo part)",
                     {{"x", [&o] { o.up = 'x'; }}, {"y", [&o] { o.up = 'y'; }}, {"z", [&o] { o.up = 'z'; }}});
    _table.AddValue("--zoom", "F",
                    R"(frame tighter (F > 1) or looser (F < 1); at 1 the model's outline
fills about 90% of the picture's width or height, whichever is
tighter (default 1, range 0.01 to 100))",
                    [this, &o](const std::string& v) {
                        float zoom = 0.f;
                        if (!ParseFloat(v, zoom))
                            return Fail("--zoom: " + Quote(v) + " is not a number");
                        // The limits themselves pass: "0.01" narrows to the same float as 0.01f,
                        // while "0.009" is refused.
                        if (zoom < 0.01f || zoom > 100.f)
                            return Fail("--zoom: " + Quote(v) + " is out of range (0.01 to 100)");
                        o.zoom = zoom;
                        return true;
                    });
    _table.AddValue("--edges", "brep|DEG|off",
                    R"(the edges drawn as lines: brep, a STEP or IGES part's own edges (the
boundaries of its faces, drawn from their curves); DEG, the feature
edges of the triangles, where faces meet at more than DEG degrees,
and open borders; off: none (default brep for STEP and IGES, 30 for
mesh files))",
                    [this, &o](const std::string& v) {
                        // The default depends on the model's format, so the flag records that the
                        // user chose.
                        o.edgesGiven = true;
                        // Assigned for every value, so that a later --edges 30 or off cancels an
                        // earlier brep.
                        o.brepEdges = v == "brep";
                        if (v == "off" || v == "brep") {
                            // An angle of 0 means no feature edges; brepEdges then tells brep from
                            // off.
                            o.edgeAngle = 0.f;
                            return true;
                        }
                        float angle = 0.f;
                        if (!ParseFloat(v, angle))
                            return Fail("--edges: " + Quote(v) + " is not brep, an angle in degrees or off");
                        // 0 is refused because it is the stored mark for no feature edges, which
                        // the user asks for with off. 180 is still accepted.
                        if (angle <= 0.f || angle > 180.f)
                            return Fail("--edges: " + Quote(v) +
                                        " is out of range (more than 0 to 180 degrees)");
                        o.edgeAngle = angle;
                        return true;
                    });

    _table.SetGroup("Capture");
    _table.AddValue("--size", "SIZE",
                    R"(the picture's size (default: the window size), as a figure is
described: WxH in pixels (3000x2400); a physical size at --dpi, in
millimetres, centimetres or inches (841x594mm, 21x29.7cm,
8.5x11in), each side trunc(length in cm / 2.54 x its axis' dpi)
pixels as the capture size dialogs count them, in double precision
(1x1in at 150 dpi is 150x150); or a percentage of the window (400%:
each side trunc(window side x 4)). Each side 1 to 200000 pixels.
A tile shows at most the window (or the --viewport area) at its own
size, and a capture of more than 65536 tiles is refused)",
                    [this](const std::string& v) {
                        // Checks the form of the value alone. Whether the picture has an allowed
                        // number of pixels is decided in ResolveSize, when the window and the
                        // resolution are final.
                        std::string why;
                        if (!KOVParseFigureSize(v, _size, why))
                            return Fail("--size: " + why);
                        _sizeGiven = true;
                        _sizeText = v;
                        return true;
                    });
    _table.AddChoice("--fit", "F",
                     R"(how a --size in other proportions than the window is drawn:
frame    the window takes the proportions of --size, keeping about
         its area (1000x800 becomes 1193x671 for 16:9): more of the
         scene at the sides or above and below, nothing distorted
stretch  the window is kept and its picture stretched to --size,
         as the library stretches it (circles become ellipses;
         labels, line widths and points keep their shapes)
(default frame; with --window or --viewport the default is
stretch, and kovcapture says on stderr when it stretches))",
                     {{"frame",
                       [this, &o] {
                           // Set even when the choice equals the default: an explicit frame is
                           // refused with --viewport, and an explicit stretch needs no note on
                           // stderr.
                           _fitGiven = true;
                           o.fit = F::Frame;
                       }},
                      {"stretch", [this, &o] {
                           _fitGiven = true;
                           o.fit = F::Stretch;
                       }}});
    _table.AddValue("--viewport", "X0,Y0,X1,Y1",
                    "area of interest in window pixels, y down (default: whole area)",
                    [this](const std::string& v) { return ParseViewport(v); });
    // CheckCombination compares with the value 1 when it demands rgba for a transparent
    // background, so the numbers here and there must agree.
    _table.AddChoice("--format", "F", "rgba, rgb or grey (default rgba)",
                     {{"rgba", [&o] { o.imageFormat = 1; }},
                      {"rgb", [&o] { o.imageFormat = 2; }},
                      {"grey", [&o] { o.imageFormat = 0; }}});
    _table.AddChoice("--mode", "M",
                     R"(offscreen or window: draw through a new offscreen support or with
the viewer's own (default offscreen))",
                     {{"offscreen", [&o] { o.captureMode = 0; }}, {"window", [&o] { o.captureMode = 1; }}});
    _table.AddValue("--background", "R,G,B",
                    R"(uniform background colour, components 0 to 1 (default 1,1,1);
none: transparent, alpha 0 where nothing is drawn (PNG or TIFF,
rgba; not with --tiles files, whose BMP tiles keep no alpha))",
                    [this](const std::string& v) {
                        // Kept before parsing, so the message about a clash with
                        // --no-uniform-background can quote the user's words.
                        _backgroundText = v;
                        return ParseBackground(v);
                    });
    _table.AddFlag("--no-uniform-background", R"(keep the viewer's own background (a vertical gradient); not
with --background)",
                   [this, &o] {
                       _ownBackgroundGiven = true;
                       // Both flags are cleared, as a transparent background would otherwise
                       // survive from an earlier --background none. Giving both options is refused
                       // later by CheckCombination whatever their order.
                       o.uniformBackground = false;
                       o.transparentBackground = false;
                   });
    _table.AddFlag("--multithread", "copy finished tiles on copy threads", [&o] { o.multithread = true; });
    _table.AddChoice("--text-blanking", "0|1", "filled box behind labels (default 1)",
                     {{"0", [&o] { o.textBlanking = 0; }}, {"1", [&o] { o.textBlanking = 1; }}});
    _table.AddChoice(
        "--screen-sizes", "S",
        R"(scale: label heights, line widths, point sizes and blanking margins
grow with the magnification of a tiled capture (its vertical one
when stretched), so a poster looks like the window, only sharper;
keep: they stay in screen pixels, as small as in the window
(default scale))",
        {{"scale", [&o] { o.scaleScreenSizes = true; }}, {"keep", [&o] { o.scaleScreenSizes = false; }}});
    _table.AddChoice("--samples", "N",
                     R"(anti-aliasing: 1, 2, 4 or 8 samples per pixel of every drawing
target, tiles, single pass, window and --reference alike (default 4;
1 is the aliased picture))",
                     {{"1", [&o] { o.samples = 1; }},
                      {"2", [&o] { o.samples = 2; }},
                      {"4", [&o] { o.samples = 4; }},
                      {"8", [&o] { o.samples = 8; }}});
    _table.AddChoice("--tiles", "T",
                     R"(compose (the library composes the picture; the default), or
hand the tiles out instead:
memory   the tile list; kovcapture assembles it into OUT
callback the pixel callback; kovcapture assembles it into OUT
files    BMP tile files in the tile directory; OUT is optional
         (when given, the files are read back and assembled))",
                     {{"compose", [&o] { o.tiles = T::Compose; }},
                      {"memory", [&o] { o.tiles = T::Memory; }},
                      {"callback", [&o] { o.tiles = T::Callback; }},
                      {"files", [&o] { o.tiles = T::Files; }}});
    _table.AddValue(
        "--tile-dir", "DIR",
        R"(directory of the tile files (default: a new directory under the
platform's temporary directory); only with --tiles files. It is
locked for the run: a second capture into it is refused)",
        [this, &o](const std::string& v) {
            // An empty name is refused at once, and the flag below lets CheckCombination refuse a
            // directory given without --tiles files.
            if (v.empty())
                return Fail("--tile-dir: '' is not a directory name");
            _tileDirGiven = true;
            o.tileDir = v;
            return true;
        },
        KOVCompletion::Directory);
    _table.AddFlag("--reference",
                   R"(render the same picture directly, without the tiling library (for
comparisons): the same window, framed or stretched as the capture
is, each viewpoint drawn once into its part of the full picture)",
                   [&o] { o.reference = true; });

    _table.SetGroup("Output");
    _table.AddValue(
        "--output", "OUT",
        R"(.png (with its resolution), .tif/.tiff, .bmp, or .jpg/.jpeg and
.webp for slides and the web (lossy, --quality); written under a
new temporary name and renamed, missing directories are created.
A .tif holds grey, RGB or RGBA with its resolution, deflate (or
zstd) compressed, and becomes a BigTIFF by itself when it may pass
4 GiB. A tiled grab of one view to .png or .tif is written strip by
strip as the tiles come, so posters larger than memory can be made.
A .bmp over the format's 4 GiB, a .jpg over 65500 or a .webp over
16383 pixels a side is refused before the grab.)",
        [this, &o](const std::string& v) {
            // An empty output stands for no -o in CheckCombination, so an empty value must not get
            // through as if it were a name.
            if (v.empty())
                return Fail("-o: '' is not a file name");
            o.output = v;
            return true;
        },
        KOVCompletion::File, 'o');
    _table.AddValue("--dpi", "X[xY]",
                    R"(resolution in pixels per inch, one for both axes or XxY one per
axis (300, 300x150, 72.5), fractions allowed, 1 to 100000: the
physical size of --size in mm, cm or in is counted at it, and it is
written into the file, per axis: a PNG's pHYs (pixels per metre,
rounded) and a TIFF's XResolution and YResolution (default 96))",
                    [this, &o](const std::string& v) {
                        std::string why;
                        // Sets both axes, which ResolveSize uses to turn millimetres, centimetres
                        // or inches into pixels. With 300x150 a square figure in inches becomes
                        // twice as many pixels wide as high.
                        if (!KOVParseResolution(v, o.xDpi, o.yDpi, why))
                            return Fail("--dpi: " + why);
                        return true;
                    });
    _table.AddValue("--compression", "N",
                    R"(compression level, 0 (none, fastest) to 9 (smallest), or zstd
(TIFF only: zstd instead of deflate); the picture is
compressed on every core this process may use (default 6))",
                    [this, &o](const std::string& v) {
                        // Tested before the number, since zstd is a method and not a level; the
                        // stored level stays as it was. Whether the output is a TIFF is checked at
                        // the end, as -o may follow.
                        if (v == "zstd") {
                            o.zstd = true;
                            return true;
                        }
                        long level = 0;
                        if (!ParseIntRange("--compression", v, 0, 9, level))
                            return false;
                        // The range check has already bound the level to 0 to 9, so narrowing it
                        // to int loses nothing.
                        o.compression = static_cast<int>(level);
                        return true;
                    });
    _table.AddValue("--quality", "N",
                    R"(JPEG and WebP quality, 1 (smallest file) to 100 (best picture)
(default 90); a .jpg, .jpeg or .webp output is lossy, and bound
to 65500 (JPEG) or 16383 (WebP) pixels a side)",
                    [this, &o](const std::string& v) {
                        long quality = 0;
                        if (!ParseIntRange("--quality", v, 1, 100, quality))
                            return false;
                        o.quality = static_cast<int>(quality);
                        // Set after the value passed, for the check that the output is a format
                        // with a quality.
                        _qualityGiven = true;
                        return true;
                    });
    _table.AddFlag("--json",
                   R"(one JSON line on stdout: width, height, columns, rows (the tile
grid of the last grab; with --tiles memory or files the combined
grid), viewpoints, read_seconds, grab_seconds (the grab alone) and
write_seconds (the job's phases), peak_rss_mib,
output (the path; with --tiles files the list of tile files, with
tile_directory, untaken_tile_files and image when -o is given),
camera (the --view viewpoint's camera in --camera's words, written
so that --camera with it draws the very same picture))",
                   [&o] { o.json = true; });
    _table.AddFlag("--list-parts",
                   R"(print the assembly tree of a STEP or IGES --model (names, parts,
placements in millimetres, colours) on stdout and stop)",
                   [&o] { o.listParts = true; });

    _table.SetGroup("Batch");
    _table.AddValue(
        "--batch", "FILE",
        R"(capture one picture for each line of FILE, reading the model once:
each line a JSON object of this command line's options without
their dashes, e.g.
  {"output": "a.png", "size": "841x594mm", "dpi": 300, "view": "top"}
  {"output": "b.tif", "camera": "eye=0,-9,0:target=0,0,0:up=0,0,1"}
(a flag as true). The options given here are every line's, a line's
own come on top; model, demo-mesh, up and edges are the batch's.
Each picture written, or refused, gives a JSON line on stdout (the
--json report, with "line"; read_seconds only in the summary); a
last line sums up: {"batch": FILE, "pictures", "written", "failed"
(the line numbers), "read_seconds", "seconds", "peak_rss_mib"}.
A failed line is named on stderr and the others go on; the exit
code is then 1. Lines of at most 64 KiB; empty lines are skipped)",
        [&o](const std::string& v) {
            // A batch file changes how far Run goes: the shared command line is parsed but not
            // checked as a combination, since a required option such as --output may stand in the
            // batch's lines.
            o.batch = v;
            return true;
        },
        KOVCompletion::File);

    _table.SetGroup("Tool");
    _table.AddFlag(
        "--help", "this text",
        [this, &o] {
            // This flag, like those of the other options that just print a text, makes Run skip
            // the combination checks, so a bare --help does not fail for want of an output file.
            o.help = true;
            _table.Stop();
        },
        'h');
    _table.AddFlag("--version", "the version of kovcapture and of the library it runs with", [this, &o] {
        o.version = true;
        _table.Stop();
    });
    _table.AddFlag("--help-man", "the manual page (roff), made from the same declarations as this text",
                   [this, &o] {
                       o.manual = true;
                       _table.Stop();
                   });
    _table.AddChoice("--completion", "SHELL",
                     R"(the completion script of bash or zsh, made from the same
declarations: kovcapture --completion bash > ~/.local/share/
bash-completion/completions/kovcapture)",
                     {{"bash",
                       [this, &o] {
                           // The shell's name doubles as the flag: Run takes a non-empty
                           // completion as a request to print the script.
                           o.completion = "bash";
                           _table.Stop();
                       }},
                      {"zsh", [this, &o] {
                           o.completion = "zsh";
                           _table.Stop();
                       }}});

    _table.AddSection(
        {"", R"(An option's value follows it, or an '=' (--size=3000x2400), or a short option at once
(-oout.png); -- ends the options.

Progress is shown on stderr when stderr is a terminal: a bar for each phase (reading the
model, capturing, writing the file), each ending with its seconds.

SIGINT (Ctrl-C), SIGTERM and SIGHUP stop the capture at its next tile: nothing is written,
its temporary files and its own tile directory are removed, and kovcapture ends by the
signal. A phase that cannot stop within 5 seconds (reading a model, writing a whole
picture) is ended, naming on stderr what may be left.)"});
    // This is text for the reader; nothing here sets an exit code, so a change to the program's
    // codes has to be repeated in these lines.
    _table.AddSection({"Exit codes", R"(  0  written
  1  the capture gave no image (the message says why, e.g. memory, or no OpenGL device),
     a tile file could not be written, or the report could not reach standard output
  2  bad arguments (the message names the value)
  3  unreadable or unsupported model file)"});
    // The environment text is fetched for this program's reader, so the variables are not listed a
    // second time here.
    _table.AddSection({"Environment", KOVEnvironmentText(KOVEnvironmentReader::Kovcapture)});
}

// The pixel size of --size, now that the window and the resolution are known whatever the
// order they were given in.
bool Parser::ResolveSize() {
    KOVCaptureOptions& o = _options;
    // The picture takes the window's size. With the default window that is 1000x800, and framing
    // later finds the proportions already equal.
    if (!_sizeGiven) {
        o.width = o.windowWidth;
        o.height = o.windowHeight;
        return true;
    }
    long w = 0, h = 0;
    // The results are long so that a figure too large for the limit can still be compared and
    // named before it is narrowed. By the rule in the help, 841x594mm at 300 dpi gives 9933x7015,
    // and 400% of a 1000x800 window gives 4000x3200.
    KOVFigurePixels(_size, o.xDpi, o.yDpi, o.windowWidth, o.windowHeight, w, h);
    if (w < 1 || h < 1 || w > kMaxOutputSide || h > kMaxOutputSide) {
        // A figure says what it came to, since the user gave no pixels.
        using U = KOVFigureSize::Unit;
        // For example, 9000x9000mm at 600 dpi comes to 212598 pixels a side, over the limit of
        // 200000, and the message names that count beside the millimetres. A size given in pixels
        // skips this addition, as it would repeat the user's numbers.
        const std::string pixels = std::to_string(w) + "x" + std::to_string(h) + " pixels";
        std::string cameTo;
        if (_size.unit == U::Percent)
            cameTo = " (" + pixels + " of the " + std::to_string(o.windowWidth) + "x" +
                     std::to_string(o.windowHeight) + " window)";
        else if (_size.unit != U::Pixels)
            cameTo = " (" + pixels + " at " + ResolutionText(o.xDpi, o.yDpi) + " dpi)";
        return Fail("--size: " + Quote(_sizeText) + cameTo + " is out of range (each side 1 to " +
                    std::to_string(kMaxOutputSide) + ")");
    }
    // Both sides are now between 1 and 200000, so they fit an int.
    o.width = static_cast<int>(w);
    o.height = static_cast<int>(h);
    return true;
}

// Runs once the whole command line is read, so it sees final values. The first conflict found is
// the one reported. The checks on options come before the demand for an output file, and the
// derived sizes come last, when all they depend on is known to agree.
bool Parser::CheckCombination() {
    KOVCaptureOptions& o = _options;
    using T = KOVCaptureOptions::Tiles;
    if (!o.model.empty() && o.demoMeshTriangles > 0)
        return Fail("--demo-mesh: cannot be combined with --model " + Quote(o.model));
    if (o.transparentBackground && o.imageFormat != 1)
        return Fail("--background: 'none' needs --format rgba (the picture's alpha holds the transparency)");
    const KOVOutputKind kind = KOVOutputKindOf(o.output);
    if (o.transparentBackground && (kind == KOVOutputKind::Bmp || kind == KOVOutputKind::Jpeg))
        return Fail("--background: 'none' needs a PNG, TIFF or WebP output (" + Quote(o.output) + " is " +
                    (kind == KOVOutputKind::Bmp ? "BMP" : "JPEG") + ", which keeps no alpha)");
    if (_qualityGiven && kind != KOVOutputKind::Jpeg && kind != KOVOutputKind::Webp)
        return Fail("--quality: " + Quote(o.output) +
                    " is not a .jpg, .jpeg or .webp file; PNG and TIFF are "
                    "lossless (their size is --compression's)");
    if (o.transparentBackground && o.tiles == T::Files)
        return Fail("--background: 'none' cannot be combined with --tiles files (the tile files are "
                    "24-bit BMP, which keep no alpha); use --tiles memory or callback");
    // Each says what fills the background: whichever came last would win unseen.
    if (!_backgroundText.empty() && _ownBackgroundGiven)
        return Fail("--background: " + Quote(_backgroundText) +
                    " cannot be combined with --no-uniform-background (the viewer's own gradient)");
    if (o.reference && o.tiles != T::Compose)
        return Fail("--reference: renders without tiles, so it cannot be combined with --tiles");
    if (_tileDirGiven && o.tiles != T::Files)
        return Fail("--tile-dir: " + Quote(o.tileDir) + " is only used with --tiles files");
    // Listing parts draws nothing, so it ends before the output, viewport and size checks. The
    // picture's size and the fit stay unresolved in this case, while the conflicts tested above
    // are still refused.
    if (o.listParts) {
        if (o.model.empty())
            return Fail("--list-parts: no --model given (a STEP or IGES file)");
        return true;
    }
    // With --tiles files the tile files are themselves a result, so the assembled picture may be
    // left out. In the other modes nothing would be written without a name.
    if (o.output.empty() && o.tiles != T::Files)
        return Fail("-o: missing (the output file, .png, .tif, .bmp, .jpg or .webp)");
    // The kind alone is not enough here: a name with an unknown ending can also be classed as Png,
    // so the ending itself is tested before the name is accepted.
    if (!o.output.empty() && kind == KOVOutputKind::Png && !KOVHasExtension(o.output, ".png"))
        return Fail("-o: " + Quote(o.output) +
                    " does not end in .png, .tif, .tiff, .bmp, .jpg, .jpeg or .webp");
    if (o.zstd && KOVOutputKindOf(o.output) != KOVOutputKind::Tiff)
        return Fail("--compression zstd: " + Quote(o.output) + " is not a .tif file; zstd is for TIFF only");
    // Now that the window is final the area can be compared with it. X1 equal to the window's
    // width is allowed, as the area ends just before it: 1000 fits a window 1000 wide, 1001 does
    // not.
    if (o.hasViewport && (o.viewport[2] > o.windowWidth || o.viewport[3] > o.windowHeight))
        return Fail("--viewport: " +
                    Quote(std::to_string(o.viewport[0]) + "," + std::to_string(o.viewport[1]) + "," +
                          std::to_string(o.viewport[2]) + "," + std::to_string(o.viewport[3])) +
                    " lies outside the " + std::to_string(o.windowWidth) + "x" +
                    std::to_string(o.windowHeight) + " window");
    // The size must come first. A percentage refers to the window before framing, and framing
    // needs the finished width and height. If the size is refused, the fit is not tried and the
    // size's message stays.
    return ResolveSize() && ResolveFit();
}

// The window a request is drawn in. Without --window a request is framed anew; a window the
// user gave, or an area of interest (whose coordinates are the window's), is kept and its
// picture stretched unless --fit says otherwise.
bool Parser::ResolveFit() {
    KOVCaptureOptions& o = _options;
    using F = KOVCaptureOptions::Fit;
    // Framing replaces the window, and the viewport's coordinates would then point at other parts
    // of the scene. Without an explicit --fit this cannot arise, since a viewport makes stretch
    // the default below.
    if (o.hasViewport && _fitGiven && o.fit == F::Frame)
        return Fail("--fit: 'frame' cannot be combined with --viewport, whose coordinates are the window's "
                    "(use --fit stretch, or a --viewport in the proportions of --size)");
    // Examples: --size 1600x900 alone is framed; with --window 1000x800 beside it the same size is
    // stretched.
    if (!_fitGiven)
        o.fit = o.windowGiven || o.hasViewport ? F::Stretch : F::Frame;
    if (o.fit == F::Frame) {
        // A given window lends its area, not its proportions: 1200x600 with an explicit frame and
        // a square --size leads to a square window of about 720000 pixels, near 850 a side.
        const double area = o.windowGiven ? double(o.windowWidth) * o.windowHeight : kDefaultWindowArea;
        // Overwrites the window in the options, which from here on is the framed one. Its sides
        // are bound by the same limits as a --window value.
        KOVFramedWindow(o.width, o.height, area, kMinWindowSide, kMaxWindowSide, o.windowWidth,
                        o.windowHeight);
        return true;
    }
    // What gets stretched is the visible part, so the viewport's own sides count where there is
    // one.
    const int shownW = o.hasViewport ? o.viewport[2] - o.viewport[0] : o.windowWidth;
    const int shownH = o.hasViewport ? o.viewport[3] - o.viewport[1] : o.windowHeight;
    // Marks a distortion the user did not ask for. A viewport 400x300 with --size 800x600 keeps
    // its proportions and sets nothing; with 800x800 the note is set, unless --fit stretch was
    // given.
    o.stretchNote = !_fitGiven && !KOVSameProportions(shownW, shownH, o.width, o.height);
    return true;
}

// Parses the words, then decides how much checking they need. True means the options can be used
// for what they ask, be it printing a text, starting a batch or one capture; after false the table
// holds the message.
bool Parser::Run(int argc, const char* const* argv, bool batchLine) {
    if (!_table.Parse(argc, argv))
        return false;
    // Requests that only print a text need no output file and no valid combination, so they end
    // here.
    if (_options.help || _options.version || _options.manual || !_options.completion.empty())
        return true;
    // The command line of a batch holds what its lines share; each line is checked whole.
    if (!_options.batch.empty() && !batchLine)
        return true;
    // Reached for a single capture and for a batch line. The width, height and fit are resolved in
    // here, so the shared options of a batch do not have them settled.
    return CheckCombination();
}

} // namespace

// Reads a whole command line. After false the options may be partly filled and only the error is
// of use.
bool KOVParseCaptureOptions(int argc, const char* const* argv, KOVCaptureOptions& options,
                            std::string& error) {
    // Starts from the defaults, so nothing from an earlier call can pass for an option given now.
    options = KOVCaptureOptions();
    error.clear();
    Parser parser(options);
    if (parser.Run(argc, argv))
        return true;
    // Copied out because the table and its text go away with the parser on return.
    error = parser.Table().Error();
    return false;
}

bool KOVParseBatchLineOptions(int argc, const char* const* argv, const std::vector<std::string>& line,
                              KOVCaptureOptions& options, std::string& error) {
    // The shared words come first, with the program's name in front, and the line's own words
    // after them. An option given twice thus ends with the line's value: a shared --dpi 300 and a
    // line's 150 give 150.
    std::vector<const char*> words(argv, argv + argc);
    // Taken by reference on purpose: the pointers stored below belong to the caller's strings,
    // which outlive the parse, while those of a copy would dangle after each round.
    for (const std::string& word : line)
        words.push_back(word.c_str());
    options = KOVCaptureOptions();
    error.clear();
    Parser parser(options);
    // The shared words still contain --batch, at which Run would stop before the checks. Passing
    // true makes it check this line as a full capture.
    if (parser.Run(static_cast<int>(words.size()), words.data(), true))
        return true;
    error = parser.Table().Error();
    return false;
}

std::string KOVCaptureUsage() {
    // A parser needs options to bind its callbacks to, even when nothing is parsed. These are
    // thrown away, and being declared first they outlive the temporary parser.
    KOVCaptureOptions options;
    return Parser(options).Table().Help();
}

// The version is handed in by the caller and goes to the table, as this code has no version of its
// own.
std::string KOVCaptureManPage(const std::string& version) {
    KOVCaptureOptions options;
    return Parser(options).Table().ManPage(version);
}

// Expects a shell name that --completion accepts, bash or zsh; the name is passed on without a
// check here.
std::string KOVCaptureCompletion(const std::string& shell) {
    KOVCaptureOptions options;
    return Parser(options).Table().Completion(shell);
}
