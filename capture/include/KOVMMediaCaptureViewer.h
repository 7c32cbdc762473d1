#pragma once

#include "KOVMMediaImageFormat.h"
#include "KOVMMediaTileFileFailure.h"
#include "KOVVisTilingExport.h"

#include <cstdint>
#include <string>
#include <vector>

class KOVViewer;
class KOVSupport;
class KOVPixelImage;
struct KOVMMediaCaptureArea;

// How a grab draws: 0 through a new offscreen support made from the viewer's, any other value
// with the viewer's own support.
enum KOVMMediaCaptureMode : int32_t {
    KOVMMediaCaptureOffscreen = 0,
    KOVMMediaCaptureWindow = 1,
};

using KOVMMediaProgressCallback = void (*)(int);
using KOVMMediaPixelCallback = void (*)(int columns, int rows, KOVPixelImage* tile, float x, float y);

// Addition: what a handler returns, to let the grab go on or to stop it.
enum KOVMMediaGrabControl : int32_t {
    KOVMMediaGrabContinue = 0,
    KOVMMediaGrabStop = 1,
};
// Addition: the progress and pixel callbacks with the host's own pointer (`context`, passed back
// as given), each able to stop the grab by returning KOVMMediaGrabStop.
using KOVMMediaProgressHandler = int (*)(int value, void* context);
using KOVMMediaPixelHandler = int (*)(int columns, int rows, KOVPixelImage* tile, float x, float y,
                                      void* context);

// Captures the picture of a viewer (or of a bare drawing support) at any size: in one pass
// when the request is small, otherwise tile by tile with moved and zoomed cameras, composing
// the tiles or handing them out one by one.
//
// Ownership: the object owns nothing it points to. It takes no reference on the viewer or the
// support, and never frees the tile list: after a grab in image-list mode the host takes the
// array (and one reference on each image) through GetImageList.
class KOV_TILING_API KOVMMediaCaptureViewer {
public:
    KOVMMediaCaptureViewer(KOVViewer* viewer = nullptr, KOVMMediaCaptureMode mode = KOVMMediaCaptureOffscreen,
                           KOVMMediaProgressCallback progressCallback = nullptr,
                           KOVSupport* support = nullptr);
    KOVMMediaCaptureViewer(const KOVMMediaCaptureViewer& other) = default;
    KOVMMediaCaptureViewer& operator=(const KOVMMediaCaptureViewer& other) = default;
    virtual ~KOVMMediaCaptureViewer();

    // The picture at width x height pixels (one reference for the caller), or null.
    KOVPixelImage* GrabTiledViewer(int width, int height);

    // Grid and size of the last grab through the non-null pointers; the tile list of the last
    // grab in image-list mode (null before any). Changes nothing.
    KOVPixelImage** GetImageList(int* columns, int* rows, int* width, int* height);

    // Tile files (image-list or pixel-callback mode with "CAPTURE_VIEWER_WITH_FILES") that the
    // last grab could not write or rename into the combined grid, each named by the path the
    // host would read and with the errno of the failure; empty when every tile file is in
    // place. An addition for hosts that must not hand out a grid with holes: the grab itself
    // goes on as before, the failed tiles' cells staying empty.
    const std::vector<KOVMMediaTileFileFailure>& GetTileFileFailures() const { return _tileFileFailures; }

    void SetCallbackPixel(KOVMMediaPixelCallback callback);
    void SetCaptureViewerViewport(int xmin, int ymin, int xmax, int ymax);
    // A KOVMMediaImageFormatOption value (KOVMMediaImageFormat.h); RGBA until set.
    void SetImageFormat(int format);
    void SetImageList(int mode);
    void SetMultiThreadMode(int mode);
    void SetProgessIndicator(int mode);
    void SetTextBlankingMode(int mode);
    void SetUniformBackgroundMode(int mode, float r, float g, float b);
    // Addition: the uniform background's opacity, 0 to 1 (1 by default). Below 1 the pixels
    // where nothing is drawn keep that alpha in an RGBA capture (0: transparent).
    void SetUniformBackgroundAlpha(float alpha);
    // Addition: with 1, a grab that hands its tiles out (pixel callback or image-list mode)
    // makes no picture of them: GrabTiledViewer then holds no full-size composition (a blank
    // one by default) and returns null, unless a viewpoint came back whole in a single pass.
    // For hosts that write posters larger than memory as the tiles come. 0 by default.
    void SetTileDeliveryOnly(int mode);
    // Addition: with a non-zero mode, sizes in screen pixels (label heights, line widths, point
    // sizes, blanking margins) grow with the magnification of a tiled capture (its vertical one
    // when stretched), so that a poster shows them as the window does, only sharper. 0, the
    // default, keeps them in screen pixels.
    void SetScreenSizeScaleMode(int mode);
    // Addition: with 1, the tile loop starts drawing the next tile before it reads the last
    // one back and hands it on, so that the device draws while the loop copies. The pictures
    // and the order in which tiles are handed on stay the same; but a pixel callback runs
    // once the next tile has been started and its progress reported, with the 3D cameras put
    // back as between tiles and the 2D viewpoints showing the next tile's window (the last
    // tile's own for the last). 0, the default, draws, hands on and reports one tile after the
    // other, and a callback sees the cameras set for the tile it gets.
    void SetDrawAheadMode(int mode);
    // Addition: with 0, the offscreen drawing support an offscreen grab makes is not drawn once
    // when made. Nothing of the grab reads that picture (the single pass and the tiles draw
    // their own), and for a large scene it costs as much as the grab's own drawing. 1, the
    // default, draws it.
    void SetDrawingSupportFirstDrawMode(int mode);
    // Addition: with 1, tiles are counted from the drawing area's size rather than from the
    // capture area's, so a capture of part of the window draws tiles as large as the window
    // (within the largest offscreen buffer), not of that part's size; and a grab of one
    // viewpoint filling the drawing area with an area of interest draws that area alone, not
    // the whole picture to cut it out, when the cut would need no resampling. Its cost then
    // follows its own pixels. The pictures stay those of the default. 0 by default.
    void SetPictureSizedTilesMode(int mode);

    // Addition: a progress handler with the host's context. It gets the values the plain
    // callback gets, whether or not SetProgessIndicator is on, and in a grab done in one pass 0
    // before the drawing and 100 after it. Beside the plain callback, which still gets its own
    // calls. Null removes it.
    void SetProgressHandler(KOVMMediaProgressHandler handler, void* context);
    // Addition: a pixel handler with the host's context, in place of the plain pixel callback
    // (setting one removes the other). It gets each tile as the plain callback would, the
    // tile's reference included. Null removes it.
    void SetPixelHandler(KOVMMediaPixelHandler handler, void* context);
    // Addition: whether a handler stopped the last grab. A stopped grab returns null, puts
    // every camera, viewport, support, background and mirroring back as a finished grab does,
    // hands out nothing more, leaves no tile list (tiles already handed to a pixel callback
    // are the host's) and removes the tile files it wrote.
    bool WasStopped() const { return _stopped; }

private:
    friend class KOVMMediaCaptureViewerInspector; // tests read the fields a grab leaves

    struct Viewport {
        int32_t xmin, ymin, xmax, ymax;
    };
    struct Pair {
        float x, y;
    };

    KOVPixelImage* GrabbingViewer(int width, int height);
    // GrabTiledViewer within its guard against allocation failures.
    KOVPixelImage* GrabViewpoints(int width, int height);

    // Pieces of GrabbingViewer, each in its own file.
    KOVSupport* PrepareDrawingSupport(float gw, float gh, bool withoutTiling);
    KOVPixelImage* GrabSinglePass(KOVSupport* drawingSupport, const KOVMMediaCaptureArea& area, int width,
                                  int height, bool withoutTiling);
    KOVPixelImage* GrabTiles(KOVSupport* drawingSupport, const KOVMMediaCaptureArea& area, int width,
                             int height);
    void DeliverDebugSinglePass(KOVPixelImage* image);
    void DeliverTile(KOVPixelImage* tile, int column, int row, float x, float y, float& ew, float& eh);
    // False once the grab is stopped (by a handler now or before).
    bool ReportProgress(int value);
    // The handler alone: the single pass's values, which the plain callback never had.
    bool ReportProgressToHandler(int value);
    bool HasPixelCallback() const { return _pixelCallback || _pixelHandler; }
    // Hands a tile (one reference for the receiver) to the pixel callback or handler.
    void HandPixels(KOVPixelImage* tile, float x, float y);
    void WriteTileFile(KOVPixelImage* tile, int column, int row);
    // What a stopped grab leaves: no tile list, no tile files of its own.
    void DiscardStoppedGrab();

    KOVViewer* _viewer;
    Viewport _initialViewport;
    Viewport _captureViewport;
    int32_t _firstViewportCall;
    int32_t _progressIndicator;
    int32_t _multiThreadMode;
    int32_t _imageFormat;
    int32_t _textBlankingMode;
    int32_t _captureMode;
    float _backgroundColor[3];
    KOVMMediaProgressCallback _progressCallback;
    int32_t _imageListMode;
    KOVMMediaPixelCallback _pixelCallback;
    KOVPixelImage** _imageList;
    int32_t _tileColumns;
    int32_t _tileRows;
    int32_t _imageWidth;
    int32_t _imageHeight;
    Pair _tileOrigin;
    Pair _pixelSize;
    Pair _tileCountFactor;
    int32_t _viewpointIndex;
    KOVSupport* _support;
    int32_t _uniformBackgroundMode;
    std::vector<KOVMMediaTileFileFailure> _tileFileFailures; // of the last grab
    // A draw or an allocation of the running grab failed for want of memory (or of the GL
    // device): the grab gives null rather than a picture with a hole.
    bool _drawFailed = false;
    float _backgroundAlpha;
    int32_t _tileDeliveryOnly;
    int32_t _screenSizeScaleMode;
    int32_t _drawAheadMode;
    int32_t _drawingSupportFirstDraw = 1;
    int32_t _pictureSizedTiles = 0;
    KOVMMediaProgressHandler _progressHandler = nullptr;
    void* _progressContext = nullptr;
    KOVMMediaPixelHandler _pixelHandler = nullptr;
    void* _pixelContext = nullptr;
    bool _stopped = false;                      // a handler stopped the running (or last) grab
    std::vector<std::string> _tileFilesWritten; // by the running grab, removed if it is stopped

    // Module-wide: 1 unless "KOVPrintODTForceGeneric" was set when the first capture viewer was
    // built, -1 before that; the last argument of every offscreen support creation.
    static int32_t s_odtSpecificAllowed;
};
