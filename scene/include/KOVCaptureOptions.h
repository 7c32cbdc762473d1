#pragma once

#include "KOVViewCamera.h"

#include <optional>
#include <string>

// A capture job as kovcapture's command line describes it (the scene, its layout and view, the
// picture and how it is delivered), after parsing and checking. Every value here is valid:
// kovcapture's parser refuses anything else with a message naming the offending text.
struct KOVCaptureOptions {
    enum class Layout { Single, SideBySide, Stacked, TwoByTwo, Mixed };
    enum class Tiles { Compose, Memory, Files, Callback };
    // A request in other proportions than the window: frame gives the window the request's
    // proportions (more of the scene at the sides, nothing distorted), stretch keeps the
    // window and stretches its picture to the request, as the library does.
    enum class Fit { Frame, Stretch };

    std::string model;          // empty: the built-in part (or the generated mesh)
    long demoMeshTriangles = 0; // > 0: a generated mesh of about that many triangles
    int windowWidth = 1000;     // after --fit frame: the framed window
    int windowHeight = 800;
    bool windowGiven = false;
    Fit fit = Fit::Frame;
    // The picture comes out stretched though the user did not ask for it with --fit stretch
    // (an explicit --window or an area of interest in other proportions): kovcapture says so.
    bool stretchNote = false;
    Layout layout = Layout::Single;
    std::string view = "iso";
    bool perspective = true;
    // --camera: the asked view's camera instead of its preset; its unset keys keep the preset
    // camera's defaults (projection from `perspective`, 30 degrees, zoom 1), times `zoom`.
    std::optional<KOVViewCamera> camera;
    double orbitAzimuth = 0.; // --orbit, degrees, on top of the asked view (KOVOrbitViewpoint)
    double orbitElevation = 0.;
    int width = 0; // output size; 0 until resolved to the window size
    int height = 0;
    bool hasViewport = false;
    int viewport[4] = {0, 0, 0, 0}; // xmin, ymin, xmax, ymax in window pixels, y down
    int imageFormat = 1;            // the capture's option (KOVMMediaImageFormat): 1 rgba, 2 rgb, 0 grey
    int captureMode = 0;            // 0 offscreen, 1 window
    float background[3] = {1.f, 1.f, 1.f};
    bool uniformBackground = true;
    bool transparentBackground = false; // --background none: alpha 0 where nothing is drawn
    int samples = 4;                    // multisamples per pixel: 1, 2, 4 or 8
    char up = 0;                        // 'x', 'y' or 'z'; 0: the model format's own axis
    float zoom = 1.f;                   // > 1 frames tighter, < 1 looser
    float edgeAngle = 30.f;             // feature edges' crease angle in degrees; 0: none
    bool brepEdges = false;             // --edges brep: a CAD part's own edges
    bool edgesGiven = false;            // --edges was given (else STEP and IGES draw brep)
    bool scaleScreenSizes = true;       // labels, lines, points grow with the magnification
    bool multithread = false;
    int textBlanking = 1;
    Tiles tiles = Tiles::Compose;
    std::string tileDir; // empty: a fresh directory under the platform's temporary directory
    bool reference = false;
    float xDpi = 96.f; // resolution per axis, pixels per inch: of a physical --size, and the file's
    float yDpi = 96.f;
    int compression = 6; // zlib level of PNG and TIFF output (0: none)
    bool zstd = false;   // TIFF strips in zstd instead of deflate
    int quality = 90;    // JPEG and WebP output, 1 to 100
    bool json = false;
    bool listParts = false; // print a CAD file's assembly tree and stop
    std::string output;
    bool help = false;
    bool version = false;
    std::string batch;      // --batch: the file of one picture's options a line
    bool manual = false;    // --help-man
    std::string completion; // --completion: "bash" or "zsh"

    int ViewpointCount() const;
};
