#pragma once

#include "KOVPixelImage.h"
#include "KOVRef.h"
#include "KOVScene.h"
#include "ScopedEnv.h"

#include <memory>
#include <string>
#include <vector>

class KOVViewer;
class KOVViewpoint;
class KOV3DViewpoint;
class KOV2DViewpoint;

// A small part with what makes tile borders hard: lit boxes at several depths, a 5-pixel edge
// line, a 9-pixel point and labels, some of them across the middle of the picture.
KOVRef<KOVScene> MakePartScene();
// A drawing in the x-y plane: filled polygons, lines and a label.
KOVRef<KOVScene> MakeDrawingScene();

// The viewpoint layouts a host shows.
enum class KOVTestLayout { Single, SideBySide, Stacked, Grid2x2, Mixed3D2D, Single2D };

// A viewer of a given size showing the part in one of the layouts. Owns its viewer and
// viewpoints.
class KOVTestViewer {
public:
    // projection: KOV3DViewpoint::Perspective or Parallel for the 3D viewpoints.
    KOVTestViewer(int width, int height, KOVTestLayout layout, int projection);
    ~KOVTestViewer();

    KOVViewer* Viewer() const { return _viewer.get(); }
    const std::vector<KOVViewpoint*>& Viewpoints() const { return _viewpoints; }

    // What the layout looks like drawn directly at width x height: each viewpoint drawn alone,
    // without moved cameras, into its proportionally scaled part of the picture (edges rounded
    // down), with a uniform white background and label blanking as a capture draws; converted
    // to the format code asked for. A part in other proportions than the viewpoint's area
    // shows that area stretched to it. Sizes in screen pixels are multiplied by screenSizeScale.
    KOVRef<KOVPixelImage> RenderDirect(int width, int height, int format, float screenSizeScale = 1.f) const;

    // The window's own picture as it is drawn now.
    KOVRef<KOVPixelImage> DrawWindow() const;

private:
    struct Placed {
        KOVViewpoint* viewpoint;
        int x, y, w, h;
    };
    void Add(KOVViewpoint* viewpoint, int x, int y, int w, int h);

    int _width, _height;
    KOVRef<KOVViewer> _viewer;
    KOVRef<KOVScene> _part;
    KOVRef<KOVScene> _drawing;
    std::vector<KOVViewpoint*> _viewpoints; // one reference each
    std::vector<Placed> _placed;
};

// A fresh 3D camera framing the part from an oblique direction.
KOV3DViewpoint* MakePartCamera(KOVScene* scene, int projection);
// A fresh 2D camera showing the drawing.
KOV2DViewpoint* MakeDrawingCamera(KOVScene* scene);

// True when OpenGL can be used here; tests skip otherwise.
bool KOVTestHasOpenGL();

// Pixels [x0, x1) x [y0, y1) of an image, y counted from the top as on screen.
KOVRef<KOVPixelImage> CropFromTop(const KOVPixelImage& image, int x0, int y0, int x1, int y1);

#include <gtest/gtest.h>

// Base of the tests that draw: skips without OpenGL, and checks that a test releases every
// platform object it made.
class KOVCaptureTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    long _liveObjects = 0;
};

// Base of the tests that need supports but not their pictures: the viewers and supports they
// make come from the backend that needs no device (each viewpoint's part filled with a colour
// of its camera), so they run, and pass, where OpenGL cannot be had. Checks, like the above,
// that a test releases every platform object it made.
class KOVNullBackendTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    long _liveObjects = 0;
};

// Everything of a viewer a grab must put back: its support's viewpoints in order, every camera
// and its GL viewport.
struct ViewerState {
    std::vector<KOVViewpoint*> supportOrder;
    std::vector<std::vector<float>> cameras;
    std::vector<std::vector<int>> viewports;
};
ViewerState StateOf(const KOVTestViewer& view);
void ExpectSameState(const ViewerState& a, const ViewerState& b);

// Puts a grid of tiles (row by row from the bottom, left to right) together into one picture of
// width x height; null when a tile is missing or the tiles do not fill the picture exactly.
KOVRef<KOVPixelImage> AssembleTiles(KOVPixelImage* const* tiles, int columns, int rows, int width,
                                    int height);

// The values a grab reports through its progress callback, in order. The callback is a plain
// function, so there is one record for the process; each recorder starts it afresh.
class ProgressRecorder {
public:
    ProgressRecorder() { Values().clear(); }
    static void Record(int value) { Values().push_back(value); }
    const std::vector<int>& values() const { return Values(); }

private:
    static std::vector<int>& Values();
};
