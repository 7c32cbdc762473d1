/*
 * Prepares a capture: the constructor chooses what is drawn, a viewer or a bare drawing support,
 * and the setters record how. No setter draws or reports an error; some normalise their value or
 * silently ignore a bad one. Pixels go to either a plain callback or a handler with a context, and
 * installing one removes the other. The tile grid and image list start out empty and are read
 * through GetImageList.
 */
#include "KOVMMediaCaptureViewer.h"

#include "KOVMMediaEnvironment.h"
#include "KOVViewer.h"

// -1 means the environment has not been read yet; the first constructor replaces it with 0 or 1
// for all later objects.
int32_t KOVMMediaCaptureViewer::s_odtSpecificAllowed = -1;

KOVMMediaCaptureViewer::KOVMMediaCaptureViewer(KOVViewer* viewer, KOVMMediaCaptureMode mode,
                                               KOVMMediaProgressCallback progressCallback,
                                               KOVSupport* support)
    : _viewer(viewer), _initialViewport{0, 0, 0, 0}, _captureViewport{0, 0, 0, 0}, _firstViewportCall(1),
      _progressIndicator(0), _multiThreadMode(0),
      _imageFormat(KOVMMediaImageFormatOption(KOVMMediaImageFormat::RGBA)), _textBlankingMode(1),
      _captureMode(mode), _backgroundColor{1.f, 1.f, 1.f}, _progressCallback(progressCallback),
      _imageListMode(0), _pixelCallback(nullptr), _imageList(nullptr), _tileColumns(0), _tileRows(0),
      _imageWidth(0),
      _imageHeight(0), _tileOrigin{0.f, 0.f}, _pixelSize{0.278f, 0.278f}, _tileCountFactor{1.f, 1.f},
      _viewpointIndex(0), _support(nullptr), _uniformBackgroundMode(1), _backgroundAlpha(1.f),
      _tileDeliveryOnly(0), _screenSizeScaleMode(0), _drawAheadMode(0) {
    // Read once per process: hosts set the variable before loading the module, and a flag
    // that changed between grabs would make two captures of one session disagree.
    if (s_odtSpecificAllowed == -1)
        s_odtSpecificAllowed = KOVMMediaEnvironment::ForceGenericDrawing() ? 0 : 1;
    // A given viewer wins and the support passed with it is ignored. The current viewer is asked
    // for only when both are null, so _viewer and _support are never both set here.
    if (_viewer)
        return;
    if (support) {
        _support = support;
        return;
    }
    _viewer = KOVViewer::GetCurrentViewer();
}

KOVMMediaCaptureViewer::~KOVMMediaCaptureViewer() = default;

// Each output may be null and is then skipped. The result is the member pointer itself, not a
// copy, and is null until a list exists.
KOVPixelImage** KOVMMediaCaptureViewer::GetImageList(int* columns, int* rows, int* width, int* height) {
    if (columns)
        *columns = _tileColumns;
    if (rows)
        *rows = _tileRows;
    if (width)
        *width = _imageWidth;
    if (height)
        *height = _imageHeight;
    return _imageList;
}

void KOVMMediaCaptureViewer::SetCallbackPixel(KOVMMediaPixelCallback callback) {
    _pixelCallback = callback;
    // Only a non-null callback displaces the handler; passing null clears the callback alone.
    if (callback)
        _pixelHandler = nullptr;
}

void KOVMMediaCaptureViewer::SetProgressHandler(KOVMMediaProgressHandler handler, void* context) {
    _progressHandler = handler;
    _progressContext = context;
}

void KOVMMediaCaptureViewer::SetPixelHandler(KOVMMediaPixelHandler handler, void* context) {
    _pixelHandler = handler;
    _pixelContext = context;
    if (handler)
        _pixelCallback = nullptr;
}

void KOVMMediaCaptureViewer::SetCaptureViewerViewport(int xmin, int ymin, int xmax, int ymax) {
    // A reversed rectangle changes nothing, while one of zero width or height is accepted. The
    // first accepted one is also kept as the initial viewport, which later calls leave alone.
    if (xmin > xmax || ymin > ymax)
        return;
    if (_firstViewportCall) {
        _initialViewport = {xmin, ymin, xmax, ymax};
        _firstViewportCall = 0;
    }
    _captureViewport = {xmin, ymin, xmax, ymax};
}

void KOVMMediaCaptureViewer::SetImageFormat(int format) {
    _imageFormat = format;
}

void KOVMMediaCaptureViewer::SetImageList(int mode) {
    _imageListMode = mode;
}

void KOVMMediaCaptureViewer::SetMultiThreadMode(int mode) {
    _multiThreadMode = mode;
}

void KOVMMediaCaptureViewer::SetProgessIndicator(int mode) {
    _progressIndicator = mode;
}

void KOVMMediaCaptureViewer::SetTextBlankingMode(int mode) {
    _textBlankingMode = mode ? 1 : 0;
}

void KOVMMediaCaptureViewer::SetTileDeliveryOnly(int mode) {
    _tileDeliveryOnly = mode != 0 ? 1 : 0;
}

void KOVMMediaCaptureViewer::SetUniformBackgroundAlpha(float alpha) {
    // Values outside 0 to 1 become opaque instead of being clamped to the nearer end: -0.2 gives
    // 1, not 0. NaN fails both comparisons and gives 1 as well.
    _backgroundAlpha = alpha >= 0.f && alpha <= 1.f ? alpha : 1.f;
}

void KOVMMediaCaptureViewer::SetScreenSizeScaleMode(int mode) {
    _screenSizeScaleMode = mode ? 1 : 0;
}

void KOVMMediaCaptureViewer::SetDrawAheadMode(int mode) {
    _drawAheadMode = mode ? 1 : 0;
}

void KOVMMediaCaptureViewer::SetDrawingSupportFirstDrawMode(int mode) {
    _drawingSupportFirstDraw = mode ? 1 : 0;
}

void KOVMMediaCaptureViewer::SetPictureSizedTilesMode(int mode) {
    _pictureSizedTiles = mode ? 1 : 0;
}

void KOVMMediaCaptureViewer::SetUniformBackgroundMode(int mode, float r, float g, float b) {
    _uniformBackgroundMode = mode;
    _backgroundColor[0] = r;
    _backgroundColor[1] = g;
    _backgroundColor[2] = b;
}
