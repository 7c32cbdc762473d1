/*
 * Lets tests look at the fields of a capture object after a grab and plant values before one. An
 * inspector wraps an existing capture by reference and stores nothing else, so each getter reports
 * the field as it stands at the moment of the call. Areas and float pairs are copied into small
 * local structs. The setters write the fields directly, and GrabbingViewer then runs the grab of
 * one area on whatever they left.
 */
#pragma once

#include "KOVMMediaCaptureViewer.h"

// Reads and sets the fields a grab uses and leaves, for tests.
class KOVMMediaCaptureViewerInspector {
public:
    explicit KOVMMediaCaptureViewerInspector(KOVMMediaCaptureViewer& capture) : _c(capture) {}

    // Holds edges, not a size: {10, 20, 40, 20} is 30 wide and 0 high.
    struct Rect {
        int xmin, ymin, xmax, ymax;
        bool operator==(const Rect& o) const {
            return xmin == o.xmin && ymin == o.ymin && xmax == o.xmax && ymax == o.ymax;
        }
    };
    struct Pair {
        float x, y;
    };

    Rect CaptureViewport() const {
        return {_c._captureViewport.xmin, _c._captureViewport.ymin, _c._captureViewport.xmax,
                _c._captureViewport.ymax};
    }
    Rect InitialViewport() const {
        return {_c._initialViewport.xmin, _c._initialViewport.ymin, _c._initialViewport.xmax,
                _c._initialViewport.ymax};
    }
    Pair TileOrigin() const { return {_c._tileOrigin.x, _c._tileOrigin.y}; }
    Pair TileCountFactor() const { return {_c._tileCountFactor.x, _c._tileCountFactor.y}; }
    Pair PixelSize() const { return {_c._pixelSize.x, _c._pixelSize.y}; }
    int ViewpointIndex() const { return _c._viewpointIndex; }
    int TileColumns() const { return _c._tileColumns; }
    int TileRows() const { return _c._tileRows; }
    int MultiThreadMode() const { return _c._multiThreadMode; }
    int FirstViewportCall() const { return _c._firstViewportCall; }
    int ImageWidth() const { return _c._imageWidth; }
    int ImageHeight() const { return _c._imageHeight; }
    int TextBlankingMode() const { return _c._textBlankingMode; }
    KOVViewer* Viewer() const { return _c._viewer; }
    KOVSupport* Support() const { return _c._support; }
    int CaptureMode() const { return _c._captureMode; }
    static int OdtSpecificAllowed() { return KOVMMediaCaptureViewer::s_odtSpecificAllowed; }

    void SetTileOrigin(float x, float y) { _c._tileOrigin = {x, y}; }
    void SetTileCountFactor(float x, float y) { _c._tileCountFactor = {x, y}; }
    void SetCaptureMode(int mode) { _c._captureMode = mode; }
    // Stores the area unchecked, unlike SetCaptureViewerViewport, and leaves the initial area and
    // the first-call flag alone.
    void SetCaptureViewport(int xmin, int ymin, int xmax, int ymax) {
        _c._captureViewport = {xmin, ymin, xmax, ymax};
    }

    // The grab of one capture area, as the driver calls it.
    KOVPixelImage* GrabbingViewer(int width, int height) { return _c.GrabbingViewer(width, height); }

private:
    // Not owned: the capture must outlive its inspector.
    KOVMMediaCaptureViewer& _c;
};
