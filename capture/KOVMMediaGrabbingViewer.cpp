// Entry, drawing support, single pass and finishing of a grab of one capture area.
#include "KOVMMediaCaptureViewer.h"

#include "KOVMMediaCaptureArea.h"
#include "KOVMMediaEnvironment.h"
#include "KOVMMediaImageLayout.h"
#include "KOVMMediaOffscreenDraw.h"
#include "KOVMMediaScreenSizeScale.h"
#include "KOVMMediaTileFiles.h"
#include "KOVPixelImage.h"
#include "KOVRef.h"
#include "KOVSupport.h"
#include "KOVViewer.h"
#include "KOVVisInfiniteEnvPrintOverload.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

namespace {

bool AreaInside(float x0, float y0, float x1, float y1, float gw, float gh) {
    const float w = static_cast<float>(static_cast<int>(gw));
    const float h = static_cast<float>(static_cast<int>(gh));
    auto within = [](float v, float hi) { return v >= 0.f && v <= hi; };
    return within(x0, w) && within(x1, w) && within(y0, h) && within(y1, h);
}

// (int)(c * 255) for a colour component from 0 to 1. A host's value beyond the int range (or
// not a number) would make that conversion undefined; the support keeps 0 to 255 anyway.
int ColourByte(float c) {
    if (!(c > 0.f))
        return 0;
    return c >= 1.f ? 255 : static_cast<int>(c * 255);
}

} // namespace

KOVPixelImage* KOVMMediaCaptureViewer::GrabbingViewer(int width, int height) {
    if (!_viewer && !_support)
        return nullptr;
    float gw = 0.f, gh = 0.f;
    if (_viewer) {
        _viewer->GetGraphicSize(&gw, &gh);
    } else {
        gw = _support->GetDrawingWidth();
        gh = _support->GetDrawingHeight();
    }
    if (gw == 0.f && gh == 0.f)
        return nullptr;

    const float x0 = static_cast<float>(_captureViewport.xmin);
    const float y0 = static_cast<float>(_captureViewport.ymin);
    const bool areaGiven = _captureViewport.xmax != 0 || _captureViewport.ymax != 0;
    const float x1 = areaGiven ? static_cast<float>(_captureViewport.xmax) : gw;
    const float y1 = areaGiven ? static_cast<float>(_captureViewport.ymax) : gh;
    // An empty capture area or request has no picture to give (the scales would be infinite
    // or zero), as the grab driver's empty area of interest has none.
    if (!(x1 - x0 > 0.f) || !(y1 - y0 > 0.f) || width < 1 || height < 1)
        return nullptr;

    const bool withoutTiling = KOVMMediaEnvironment::IsSet("CAPTURE_WITHOUT_TILING");
    KOVSupport* drawing = PrepareDrawingSupport(gw, gh, withoutTiling);
    if (!drawing)
        return nullptr;

    int wasMirroring = 0;
    if (_uniformBackgroundMode) {
        if (KOVVisInfiniteEnvPrintOverload* overload = KOVVisInfiniteEnvPrintOverload::Create()) {
            overload->SetUniformBackgroundMode(
                ColourByte(_backgroundColor[0]), ColourByte(_backgroundColor[1]),
                ColourByte(_backgroundColor[2]), static_cast<int>(_backgroundAlpha * 255.f + 0.5f));
            drawing->SetBackgroundOverload(overload);
            overload->Release();
        }
        wasMirroring = drawing->IsMirroringActive();
        drawing->ActivateMirroring(0);
    }

    const float sx = static_cast<float>(width) / (x1 - x0);
    const float sy = static_cast<float>(height) / (y1 - y0);
    const bool inside = AreaInside(x0, y0, x1, y1, gw, gh);

    const bool tiled = _viewer ? inside && sx > 1.f && sy > 1.f && !withoutTiling : !withoutTiling;
    // Screen sizes follow the tiles' magnification, the vertical one when the picture is
    // stretched. The single pass draws at the capture area's own size, and its resampling
    // scales them with the rest of the picture.
    KOVPixelImage* result = nullptr;
    // Memory that runs short in the middle gives null; the cameras (put back by their own
    // records) and the drawing support (below) are restored all the same.
    try {
        if (tiled) {
            KOVMMediaScreenSizeScale sizes(drawing, _screenSizeScaleMode != 0, sy);
            result = GrabTiles(drawing, {x0, y0, x1, y1, gw, gh}, width, height);
        } else if (inside) {
            result = GrabSinglePass(drawing, {x0, y0, x1, y1, gw, gh}, width, height, withoutTiling);
        }
    } catch (const std::bad_alloc&) {
        _drawFailed = true;
    } catch (const std::length_error&) {
        _drawFailed = true;
    }

    // The window's own support is put back as the host had it; an offscreen one dies here.
    if (_captureMode != KOVMMediaCaptureOffscreen && _uniformBackgroundMode) {
        drawing->ClearBackgroundOverload(0);
        if (wasMirroring)
            drawing->ActivateMirroring(1);
    }
    if (_captureMode == KOVMMediaCaptureOffscreen)
        drawing->Release();
    return result;
}

KOVSupport* KOVMMediaCaptureViewer::PrepareDrawingSupport(float gw, float gh, bool withoutTiling) {
    KOVSupport* source = _viewer ? _viewer->GetSupport() : _support;
    if (_captureMode != KOVMMediaCaptureOffscreen)
        return source;
    auto image = KOVRef<KOVPixelImage>::Adopt(new KOVPixelImage(
        static_cast<int>(gw), static_cast<int>(gh), withoutTiling ? KOVPixelFormatRGB : KOVPixelFormatRGBA));
    if (image->GetFormat() == KOVPixelFormatFailed || !source)
        return nullptr;
    KOVSupport* offscreen = createSupport(source, image.get(), nullptr, s_odtSpecificAllowed);
    if (offscreen) {
        offscreen->SetSecondProjectionParameter(source->GetSecondProjectionParameter());
        if (_drawingSupportFirstDraw)
            offscreen->Draw();
    }
    return offscreen; // it holds its own reference to the image
}

KOVPixelImage* KOVMMediaCaptureViewer::GrabSinglePass(KOVSupport* drawing, const KOVMMediaCaptureArea& area,
                                                      int width, int height, bool withoutTiling) {
    if (!ReportProgressToHandler(0))
        return nullptr;
    auto image = KOVRef<KOVPixelImage>::Adopt(
        new KOVPixelImage(static_cast<int>(area.gw), static_cast<int>(area.gh),
                          withoutTiling ? KOVPixelFormatRGB : KOVPixelFormatRGBA));
    if (image->GetFormat() == KOVPixelFormatFailed)
        return nullptr;
    if (!KOVMMediaDrawOffscreen(drawing, image.get(), _textBlankingMode, s_odtSpecificAllowed,
                                drawing->GetSecondProjectionParameter())) {
        _drawFailed = true;
        return nullptr;
    }

    const KOVMMediaImageLayout format = KOVMMediaImageLayout::From(_imageFormat);
    format.Convert(image.get());
    image.ReplaceIfNotNull(
        image->CreateSubImage(static_cast<int>(area.x0), static_cast<int>(area.gh - area.y1),
                              static_cast<int>(area.x1), static_cast<int>(area.gh - area.y0)));
    image.ReplaceIfNotNull(image->CreateZoomedImage(width, height, 1));

    _tileColumns = 1;
    _tileRows = 1;
    if (_imageListMode) {
        // The host takes each list over after the grab; this one is never freed here.
        _imageList = static_cast<KOVPixelImage**>(std::calloc(1, sizeof(KOVPixelImage*)));
        if (_imageList) {
            image->AddRef();
            _imageList[0] = image.get();
        }
    }
    if (KOVMMediaEnvironment::IsSet("PRINT_TILING_DEBUG"))
        DeliverDebugSinglePass(image.get());
    if (!ReportProgressToHandler(100))
        return nullptr;
    return image.Detach();
}

void KOVMMediaCaptureViewer::DeliverDebugSinglePass(KOVPixelImage* image) {
    if (_imageListMode && KOVMMediaEnvironment::TileFilesEnabled())
        WriteTileFile(image, 1, 1);
    if (HasPixelCallback()) {
        image->AddRef(); // the callback owns this reference
        HandPixels(image, _tileOrigin.x, _tileOrigin.y);
        _pixelSize = {image->GetXPixelSize(), image->GetYPixelSize()};
    }
}
