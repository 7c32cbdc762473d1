// The grab the host calls: the full picture's size, then each viewpoint of the viewer grabbed
// alone, re-framed for the whole drawing area, and placed into one picture.
#include "KOVMMediaCaptureViewer.h"

#include "KOV2DViewpoint.h"
#include "KOV3DViewpoint.h"
#include "KOVMMediaCombinedTileList.h"
#include "KOVMMediaComposition.h"
#include "KOVMMediaEnvironment.h"
#include "KOVMMediaFullPicture.h"
#include "KOVMMediaImageLayout.h"
#include "KOVMMediaLineCopy.h"
#include "KOVMMediaMemory.h"
#include "KOVPixelImage.h"
#include "KOVPixelScale.h"
#include "KOVRawCollPV.h"
#include "KOVRef.h"
#include "KOVSupport.h"
#include "KOVViewer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

struct GrabbedViewpoint {
    KOVViewpoint* viewpoint;
    int x, y, w, h;             // GL viewport on entry
    KOVRef<KOVViewpoint> saved; // full copy, with that viewport
};

// Runs an action when the scope ends, by any way out.
template <class Action> class AtScopeEnd {
public:
    explicit AtScopeEnd(Action action) : _action(std::move(action)) {}
    ~AtScopeEnd() { _action(); }
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
    Action _action;
};

// Viewpoints of the viewer's layout; entries without one take no part. A GL viewport of all
// zeros is the whole drawing area (drawingWidth x drawingHeight whole pixels), as the supports
// draw it; the saved copy keeps it as it is.
std::vector<GrabbedViewpoint> CollectViewpoints(KOVI3DMultiViewpointViewer* multi, int drawingWidth,
                                                int drawingHeight) {
    KOVRawCollPV entries;
    multi->GetViewpointEntries(entries);
    if (entries.Size() == 0)
        entries = vpListViewerDup;
    std::vector<GrabbedViewpoint> list;
    for (int i = 1; i <= entries.Size(); ++i) {
        auto* entry = static_cast<KOVViewpointEntry*>(entries[i]);
        KOVViewpoint* viewpoint = entry ? entry->GetViewpoint() : nullptr;
        if (!viewpoint)
            continue;
        GrabbedViewpoint shown{viewpoint, 0, 0, 0, 0, nullptr};
        viewpoint->GetGLViewport(shown.x, shown.y, shown.w, shown.h);
        shown.saved.Reset(viewpoint->FullClone());
        shown.saved->SetGLViewport(shown.x, shown.y, shown.w, shown.h);
        if (shown.x == 0 && shown.y == 0 && shown.w == 0 && shown.h == 0) {
            shown.w = drawingWidth;
            shown.h = drawingHeight;
        }
        list.push_back(std::move(shown));
    }
    return list;
}

bool InsideDrawingArea(const GrabbedViewpoint& shown, int drawingWidth, int drawingHeight) {
    return shown.x >= 0 && shown.y >= 0 && int64_t(shown.x) + shown.w <= drawingWidth &&
           int64_t(shown.y) + shown.h <= drawingHeight;
}

// Aims the camera of a viewpoint shown in (x, y, w, h) so that, given the whole drawing area
// (graphicWidth x graphicHeight pixels, as the viewer gives it), its own area of that picture
// shows what the viewpoint showed.
void Reframe(KOV3DViewpoint* vp, const GrabbedViewpoint& shown, float graphicWidth, float graphicHeight,
             KOVSupport* support) {
    vp->SetGLViewport(0, 0, 0, 0);
    KOVMathPointf p1(0.f, 0.f, 0.f), p2(0.f, 0.f, 0.f);
    vp->BeginModification();
    const KOVMMediaReframe r =
        KOVMMediaReframe::Make(shown.x, shown.y, shown.w, shown.h, graphicWidth, graphicHeight);
    vp->ComputeModelFromPixel(r.px, r.py, p1, p2, static_cast<float>(static_cast<int>(graphicWidth)),
                              static_cast<float>(static_cast<int>(graphicHeight)),
                              support->GetFirstProjectionParameter(),
                              support->GetSecondProjectionParameter());
    if (vp->GetProjectionType() == KOV3DViewpoint::Perspective) {
        vp->ResetProjectionDirection();
        vp->SetProjectionDirection(vp->GetSightDirection());
        vp->SetSightDirection(KOVMathDirectionf(p2 - p1));
    } else {
        const KOVMathDirectionf d = vp->GetSightDirection();
        const KOVMathPointf o = vp->GetOrigin();
        vp->SetOrigin(p2 + (((o - p2) * d) * d));
    }
    vp->SetZoom(vp->GetZoom() * (1.0f / r.ry));
    vp->EndModification(0);
}

// A 2D viewpoint shown in part of the drawing area gets the whole area too, with the same
// scale and its own area showing what it showed: the tiles of a 2D camera fill their target,
// so one left in its part would be drawn squeezed into a part of every tile.
// The caller skips empty viewports, and an all-zero one was widened to the whole area.
void Reframe2D(KOV2DViewpoint* vp, const GrabbedViewpoint& shown, float graphicWidth, float graphicHeight,
               const KOVSupport* support) {
    if (shown.x == 0 && shown.y == 0 && shown.w == static_cast<int>(graphicWidth) &&
        shown.h == static_cast<int>(graphicHeight))
        return;
    const float unitsPerPixel = vp->GetVisibleHeight() / static_cast<float>(shown.h);
    const float unitsPerPixelX =
        static_cast<float>(unitsPerPixel / KOVPixelScale(support->GetSecondProjectionParameter()));
    const float centreX = static_cast<float>(shown.x) + 0.5f * static_cast<float>(shown.w);
    const float centreY =
        graphicHeight - static_cast<float>(shown.y) - 0.5f * static_cast<float>(shown.h); // y down
    const KOVMathPoint2Df origin = vp->GetOrigin();
    vp->SetGLViewport(0, 0, 0, 0);
    vp->BeginModification();
    vp->SetOrigin(KOVMathPoint2Df(origin.x - (centreX - 0.5f * graphicWidth) * unitsPerPixelX,
                                  origin.y + (centreY - 0.5f * graphicHeight) * unitsPerPixel));
    vp->SetZoom(vp->GetZoom() * static_cast<float>(shown.h) / graphicHeight);
    vp->EndModification(0);
}

// The tile plan multiplies the tile counts a viewpoint's scale asks for by these factors.
struct TileCountFactor {
    float x, y;
};
constexpr TileCountFactor kScaleAlone{1.0f, 1.0f};
// A viewpoint that shares the drawing area and spans its whole width, or its whole height, is
// cut into more tiles than its scale alone asks for. The factors decide where each seam of such
// a picture falls, so a multi-view layout comes out the same, seam for seam, as it always has.
// clang-format off
constexpr TileCountFactor kFullWidthPiece {1.5f, 2.0f}; // the whole width, part of the height
constexpr TileCountFactor kFullHeightPiece{2.0f, 3.0f}; // the whole height, part of the width
// clang-format on

// The factors for a piece of pieceWidth x pieceHeight of the full picture.
TileCountFactor TileCountFactorOf(int pieceWidth, int pieceHeight, int fullWidth, int fullHeight) {
    if (pieceWidth == fullWidth && pieceHeight < fullHeight)
        return kFullWidthPiece;
    if (pieceHeight == fullHeight && pieceWidth < fullWidth)
        return kFullHeightPiece;
    return kScaleAlone;
}

template <class Action> void Modify(KOVViewpoint* vp, Action action) {
    vp->BeginModification();
    action();
    vp->EndModification(0);
}

// The full picture, allocated when the first piece arrives: a single picture covering it all
// is taken as it is, so a one-viewpoint capture holds its pixels once.
class Composition {
public:
    Composition(int width, int height, const KOVMMediaImageLayout& format)
        : _width(width), _height(height), _format(format) {}

    // False when the picture could not be made: the grab then gives no image.
    bool Place(KOVPixelImage* picture, int column, int bottomLine, int w, int h) {
        int pw = 0, ph = 0;
        picture->GetSize(pw, ph);
        if (!_result && column == 0 && bottomLine == 0 && pw == _width && ph == _height && w == _width &&
            h == _height && picture->GetFormat() == _format.code && picture->GetRefCount() == 1) {
            picture->AddRef();
            _result = KOVRef<KOVPixelImage>::Adopt(picture);
            return true;
        }
        if (!EnsureResult())
            return false;
        // A single pass written as a debug tile file comes back with three bytes a pixel;
        // copied as it is it would be read past its end.
        KOVRef<KOVPixelImage> converted;
        if (picture->GetFormat() != _format.code) {
            converted = KOVRef<KOVPixelImage>::Adopt(picture->CreateSubImage(0, 0, pw, ph));
            if (!converted || !converted->ChangeFormat(_format.code))
                return true;
            picture = converted.get();
        }
        KOVMMediaPlacePicture(*picture, w, h, *_result.get(), column, bottomLine);
        return true;
    }

    bool EnsureResult() {
        if (_result)
            return true;
        _result = KOVRef<KOVPixelImage>::Adopt(KOVMMediaNewComposition(_width, _height, _format.code));
        return static_cast<bool>(_result);
    }

    KOVRef<KOVPixelImage>& Result() { return _result; }

private:
    int _width, _height;
    KOVMMediaImageLayout _format;
    KOVRef<KOVPixelImage> _result;
};

} // namespace

KOVPixelImage* KOVMMediaCaptureViewer::GrabTiledViewer(int width, int height) {
    // A host under a memory limit gets null, never an exception through its own code: every
    // camera and support the grab changed is put back on the way out.
    _drawFailed = false;
    _stopped = false;
    _tileFilesWritten.clear();
    try {
        auto result = KOVRef<KOVPixelImage>::Adopt(GrabViewpoints(width, height));
        if (_stopped)
            DiscardStoppedGrab();
        return _drawFailed || _stopped ? nullptr : result.Detach();
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
}

void KOVMMediaCaptureViewer::DiscardStoppedGrab() {
    if (_imageListMode && _imageList) {
        // A single viewpoint's list, not taken over by a combined one.
        const size_t count = static_cast<size_t>(std::max(0, _tileColumns)) * std::max(0, _tileRows);
        for (size_t i = 0; i < count; ++i)
            if (_imageList[i])
                _imageList[i]->Release();
        std::free(_imageList);
    }
    _imageList = nullptr;
    _tileColumns = 0;
    _tileRows = 0;
    for (const std::string& path : _tileFilesWritten)
        std::remove(path.c_str());
    _tileFilesWritten.clear();
}

KOVPixelImage* KOVMMediaCaptureViewer::GrabViewpoints(int width, int height) {
    _imageHeight = height;
    _firstViewportCall = 0;
    _imageWidth = width;
    _tileFileFailures.clear();
    if (_imageListMode) {
        // The host owns, and may have freed, the list of an earlier grab: never hand it back.
        _imageList = nullptr;
        _tileColumns = 0;
        _tileRows = 0;
    }

    KOV3DViewpoint* main3D = _viewer ? _viewer->GetMain3DViewpoint() : nullptr;
    int mx = 0, my = 0, mw = 0, mh = 0;
    if (main3D)
        main3D->GetGLViewport(mx, my, mw, mh);
    if (KOVMMediaEnvironment::IsSet("CAPTURE_WITHOUT_TILING") || !main3D || mw < 1 || mh < 1)
        return GrabbingViewer(width, height);

    // The drawing area as the viewer gives it, in pixels, and in whole pixels.
    float graphicWidth = 0.f, graphicHeight = 0.f;
    _viewer->GetGraphicSize(&graphicWidth, &graphicHeight);
    const int drawingWidth = static_cast<int>(graphicWidth), drawingHeight = static_cast<int>(graphicHeight);
    const Viewport area = _initialViewport;
    const int aoi[4] = {area.xmin, area.ymin, area.xmax, area.ymax};
    const bool areaOfInterest = area.xmin != 0 || area.ymin != 0 || area.xmax != 0 || area.ymax != 0;
    const KOVMMediaFullPicture full =
        KOVMMediaFullPicture::Make(width, height, aoi, graphicWidth, graphicHeight,
                                   KOVMMediaFullPicture::MaxPixel(KOVMMediaEnvironment::MaxPixelText()));
    // An empty area of interest or a bound of no pixels: refuse before any camera is touched.
    if (!full.valid)
        return nullptr;
    // The whole drawing area at the resolution the request asks for.
    const int fullWidth = full.W, fullHeight = full.H;

    const KOVMMediaImageLayout format = KOVMMediaImageLayout::From(_imageFormat);
    const uint64_t size = static_cast<uint64_t>(format.bytesPerPixel) *
                          static_cast<uint64_t>(std::max(fullWidth, 0)) *
                          static_cast<uint64_t>(std::max(fullHeight, 0));
    // The pieces are composed straight into the result, so the full picture is held once and
    // must fit in free memory; without it the viewpoints are still grabbed, for their tiles.
    const bool compose = fullWidth > 0 && fullHeight > 0 && KOVMMediaMemoryHolds(size);
    Composition composition(fullWidth, fullHeight, format);

    KOVI3DMultiViewpointViewer* multi = nullptr;
    if (_viewer->QueryInterface(IID_KOVI3DMultiViewpointViewer, reinterpret_cast<void**>(&multi)) < 0 ||
        !multi)
        return nullptr;
    auto multiRef = KOVRef<KOVI3DMultiViewpointViewer>::Adopt(multi);

    std::vector<GrabbedViewpoint> viewpoints = CollectViewpoints(multi, drawingWidth, drawingHeight);
    std::unique_ptr<KOVMMediaCombinedTileList> combined;
    if (_imageListMode)
        combined = std::make_unique<KOVMMediaCombinedTileList>();
    KOVSupport* support = _viewer->GetSupport();
    bool composed = compose;
    const bool wholeArea = !areaOfInterest || (area.xmin == 0 && area.ymin == 0 &&
                                               area.xmax == drawingWidth && area.ymax == drawingHeight);
    const KOVMMediaFullPicture::Rect cut =
        KOVMMediaFullPicture::Cut(aoi, fullWidth, fullHeight, drawingWidth, drawingHeight);
    // With picture-sized tiles, one viewpoint filling the drawing area draws the area of
    // interest alone, on the pixel grid the full picture would give it, when its corners fall
    // on whole pixels of that picture and the full picture would be tiled too.
    const bool areaAlone =
        _pictureSizedTiles && !wholeArea && !HasPixelCallback() && !_imageListMode &&
        viewpoints.size() == 1 && viewpoints[0].x == 0 && viewpoints[0].y == 0 &&
        viewpoints[0].w == drawingWidth && viewpoints[0].h == drawingHeight && fullWidth > drawingWidth &&
        fullHeight > drawingHeight &&
        KOVMMediaFullPicture::CutsWholePixels(aoi, fullWidth, fullHeight, drawingWidth, drawingHeight);
    KOVRef<KOVPixelImage> alone;

    for (size_t k = 0; k < viewpoints.size(); ++k) {
        GrabbedViewpoint& shown = viewpoints[k];
        KOVViewpoint* vp = shown.viewpoint;
        // An empty GL viewport shows nothing: there is nothing to frame or grab.
        if (shown.w < 1 || shown.h < 1)
            continue;
        // Nor does one reaching outside the drawing area: its area would be refused by the
        // capture, and its edges may lie beyond the int range.
        if (!InsideDrawingArea(shown, drawingWidth, drawingHeight))
            continue;
        // Every saved camera carries its GL viewport, so this also undoes the reframing.
        const AtScopeEnd putBack([&] {
            for (size_t i = 0; i < viewpoints.size(); ++i) {
                KOVViewpoint* vpi = viewpoints[i].viewpoint;
                Modify(vpi, [&] { *vpi = *viewpoints[i].saved; });
                if (i != k)
                    Modify(vpi, [&] { support->AddViewpoint(vpi, 1); });
            }
        });
        for (size_t i = 0; i < viewpoints.size(); ++i)
            if (i != k)
                Modify(viewpoints[i].viewpoint, [&] { support->RemoveViewpoint(viewpoints[i].viewpoint); });
        if (vp->IsAKindOf(KOV3DViewpoint::ClassName()))
            Reframe(static_cast<KOV3DViewpoint*>(vp), shown, graphicWidth, graphicHeight, support);
        else if (vp->IsAKindOf(KOV2DViewpoint::ClassName()))
            Reframe2D(static_cast<KOV2DViewpoint*>(vp), shown, graphicWidth, graphicHeight, support);

        if (areaAlone) {
            SetCaptureViewerViewport(aoi[0], aoi[1], aoi[2], aoi[3]);
            _tileOrigin = {0.f, 0.f};
            _tileCountFactor = {kScaleAlone.x, kScaleAlone.y};
            _viewpointIndex = 0;
            alone = KOVRef<KOVPixelImage>::Adopt(GrabbingViewer(cut.x1 - cut.x0, cut.y1 - cut.y0));
            break;
        }
        SetCaptureViewerViewport(shown.x, drawingHeight - shown.h - shown.y, shown.x + shown.w,
                                 drawingHeight - shown.y);
        const KOVMMediaFullPicture::Piece piece = KOVMMediaFullPicture::PieceOf(
            shown.x, shown.y, shown.w, shown.h, fullWidth, fullHeight, drawingWidth, drawingHeight);
        // The origin is a whole pixel of the full picture: the piece's first column and line.
        _tileOrigin = {static_cast<float>(piece.column) * _pixelSize.x,
                       static_cast<float>(piece.bottomLine) * _pixelSize.y};
        const TileCountFactor factor = TileCountFactorOf(piece.width, piece.height, fullWidth, fullHeight);
        _tileCountFactor = {factor.x, factor.y};
        _viewpointIndex = static_cast<int32_t>(k);

        if (_imageListMode)
            _imageList = nullptr;
        auto picture = KOVRef<KOVPixelImage>::Adopt(GrabbingViewer(piece.width, piece.height));
        if (_stopped)
            break; // the cameras are put back on the way out, the tiles of the list dropped
        if (combined)
            combined->TakeOver(static_cast<int>(k), {shown.x, shown.y, shown.w, shown.h}, _imageList,
                               _tileColumns, _tileRows, _tileOrigin.x, _tileOrigin.y);

        if (picture && composed && piece.height >= 1)
            composed =
                composition.Place(picture.get(), piece.column, piece.bottomLine, piece.width, piece.height);
    }
    multiRef.Reset();

    KOVRef<KOVPixelImage> result;
    // Tiles that went to the host leave the composition blank; a host that asked for the tiles
    // alone gets no blank picture of the full size.
    const bool deliveryOnly = _tileDeliveryOnly && (HasPixelCallback() || _imageListMode);
    if (areaAlone)
        result = std::move(alone);
    else if (composed &&
             (deliveryOnly ? static_cast<bool>(composition.Result()) : composition.EnsureResult()))
        result = std::move(composition.Result());
    if (result) {
        if (!wholeArea && !areaAlone)
            result.ReplaceIfNotNull(result->CreateSubImage(cut.x0, cut.y0, cut.x1, cut.y1));
        int rw = 0, rh = 0;
        result->GetSize(rw, rh);
        if (rw != width || rh != height)
            result.ReplaceIfNotNull(result->CreateZoomedImage(width, height, 1));
    }

    if (_stopped)
        return nullptr;
    if (combined) {
        _imageList = combined->Assemble(drawingWidth, drawingHeight, _tileFileFailures);
        _imageWidth = fullWidth;
        _tileRows = combined->Rows();
        _imageHeight = fullHeight;
        _tileColumns = combined->Columns();
    }
    return result.Detach();
}
