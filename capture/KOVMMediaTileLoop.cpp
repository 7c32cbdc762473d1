// The tiled path of a grab: every tile drawn with moved cameras into an offscreen support of
// one tile's size, then composed into the result or handed out one by one.
#include "KOVMMediaCaptureViewer.h"

#include "KOVAssert.h"
#include "KOVMMediaCaptureArea.h"
#include "KOVMMediaComposition.h"
#include "KOVMMediaEnvironment.h"
#include "KOVMMediaImageLayout.h"
#include "KOVMMediaLineCopy.h"
#include "KOVMMediaMemory.h"
#include "KOVMMediaOffscreenDraw.h"
#include "KOVMMediaPagePopulator.h"
#include "KOVMMediaTileCameras.h"
#include "KOVMMediaTileCopyThread.h"
#include "KOVMMediaTileFiles.h"
#include "KOVMMediaTilePlan.h"
#include "KOVPixelImage.h"
#include "KOVRef.h"
#include "KOVSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The result of a composed grab, or null when memory does not allow one. The need is counted
// in 64 bits: a picture past 2 GiB is composed whenever memory holds it.
KOVPixelImage* ReserveComposition(int width, int height, const KOVMMediaImageLayout& format) {
    const uint64_t needed = 4ull * static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (!KOVMMediaMemoryHolds(needed))
        return nullptr;
    return KOVMMediaNewComposition(width, height, format.code);
}

// A tile whose drawing has started: its image (null when it could not be made), the drawing
// and the tile's place in the grid.
struct StartedTile {
    KOVRef<KOVPixelImage> image;
    std::optional<KOVMMediaOffscreenDraw> draw;
    int column = 0, row = 0;
    KOVRef<KOVPixelImage> held; // a reference of the loop's own, for the spares

    // The tile as drawn, or null: no image, or the support could not draw (memory ran short),
    // which `drawn` tells.
    KOVRef<KOVPixelImage> Finish(bool& drawn) {
        drawn = !draw || draw->Finish();
        draw.reset();
        return drawn ? std::move(image) : nullptr;
    }

    // Finish with the tile's lower-left width x height pixels read straight into the
    // composition at column, line, when the support can put them there; `drawn` as Finish.
    bool FinishInto(KOVPixelImage& composition, int column, int line, int width, int height, bool& drawn) {
        if (!draw || !draw->FinishInto(composition, column, line, width, height, drawn))
            return false;
        draw.reset();
        image.Reset();
        return true;
    }
};

// Tile images drawn into, handed on and let go by everyone else: the next tiles are drawn into
// them again. A poster of many tiles then costs no fresh buffer per tile (zeroed, faulted in
// page by page, given back). Only this thread lets go of them: copy threads keep theirs.
class SpareTiles {
public:
    KOVRef<KOVPixelImage> Take(int width, int height) {
        if (!_spares.empty()) {
            KOVRef<KOVPixelImage> tile = std::move(_spares.back());
            _spares.pop_back();
            return tile;
        }
        return KOVRef<KOVPixelImage>::Adopt(new KOVPixelImage(width, height, KOVPixelFormatRGBA));
    }

    // Keeps the tile when `held` is the last reference to it and it is still a whole RGBA
    // tile of the plan.
    void Offer(KOVRef<KOVPixelImage> held, const KOVMMediaTilePlan& plan) {
        if (held && held->GetRefCount() == 1 && held->GetFormat() == KOVPixelFormatRGBA &&
            held->GetWidth() == plan.tileW && held->GetHeight() == plan.tileH && _spares.size() < MaxSpares)
            _spares.push_back(std::move(held));
    }

private:
    static constexpr size_t MaxSpares = 2; // one drawn while the last is read back
    std::vector<KOVRef<KOVPixelImage>> _spares;
};

// Starts drawing the drawing support's viewpoints, as the cameras now stand, into a tile image
// (a spare one when there is one). The tile's pixels are the drawing support's stretched by the
// plan's pixel scale.
StartedTile StartTile(KOVSupport* drawing, const KOVMMediaTilePlan& plan, int blankingMode, int optimised,
                      int column, int row, SpareTiles* spares) {
    StartedTile tile;
    tile.column = column;
    tile.row = row;
    tile.image =
        spares ? spares->Take(plan.tileW, plan.tileH)
               : KOVRef<KOVPixelImage>::Adopt(new KOVPixelImage(plan.tileW, plan.tileH, KOVPixelFormatRGBA));
    if (tile.image->GetFormat() == KOVPixelFormatFailed) {
        tile.image.Reset();
        return tile;
    }
    tile.draw.emplace(drawing, tile.image.get(), blankingMode, optimised,
                      plan.TileSecondProjection(drawing->GetSecondProjectionParameter()));
    // Without a support the tile stays as made: blank, never the last tile's picture.
    if (!tile.draw->IsDrawing())
        std::memset(tile.image->GetPixelsToModify(), 0, tile.image->GetByteCount());
    if (spares) {
        tile.image->AddRef();
        tile.held.Reset(tile.image.get());
    }
    return tile;
}

// Edge correction cuts the last column and row out of a full tile; without it every tile is
// stretched to its output size.
void TrimTile(KOVRef<KOVPixelImage>& tile, const KOVMMediaTilePlan& plan, int curW, int curH) {
    if (plan.edgeCorrection) {
        if (curW != plan.tileW || curH != plan.tileH)
            tile.ReplaceIfNotNull(tile->CreateSubImage(0, 0, curW, curH));
    } else if (curW != plan.tileW || curH != plan.tileH) {
        tile.ReplaceIfNotNull(tile->CreateZoomedImage(curW, curH, 1));
    }
}

// Black, red, green and blue at the bottom-left, bottom-right, top-left and top-right pixels,
// to check on a print that tiles abut.
void MarkTileCorners(KOVPixelImage* tile) {
    unsigned char* pixels = tile->GetPixelsToModify();
    int w = 0, h = 0;
    tile->GetSize(w, h);
    if (!pixels || w < 1 || h < 1)
        return;
    const int b = tile->GetBytesPerPixel();
    static const unsigned char colours[4][4] = {
        {0, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    const size_t corners[4] = {0, static_cast<size_t>(w) - 1, static_cast<size_t>(h - 1) * w,
                               static_cast<size_t>(h) * w - 1};
    for (int i = 0; i < 4; ++i) {
        if (b == 1)
            pixels[corners[i]] = 0;
        else
            std::memcpy(pixels + corners[i] * b, colours[i], static_cast<size_t>(b));
    }
}

// The copy threads of a multithread grab. At most one per core is alive: the oldest is joined
// before another starts, which bounds the tiles held in memory without changing the result.
class TileCopyThreads {
public:
    explicit TileCopyThreads(int64_t count)
        : _threads(static_cast<size_t>(count)), _jobs(static_cast<size_t>(count)),
          _maxAlive(std::max(1u, std::thread::hardware_concurrency())) {}
    ~TileCopyThreads() { JoinAll(); }

    void Start(int64_t index, KOVPixelImage* tile, KOVPixelImage* result, int column, int line, int curW,
               int curH) {
        KOV_ASSERT(index >= 0 && index < static_cast<int64_t>(_jobs.size()),
                   "a tile's copy thread sits at (row - 1) * columns + (column - 1) of the grid's table");
        KOV_ASSERT(!_threads[static_cast<size_t>(index)],
                   "each tile of the grid is copied by one thread only");
        if (_started - _joined >= _maxAlive)
            _order[_joined++]->Join();
        int rw = 0, rh = 0;
        result->GetSize(rw, rh);
        const int b = result->GetBytesPerPixel();
        TileCopyJob& job = _jobs[static_cast<size_t>(index)];
        job = {std::min(curW, rw - column),
               std::min(curH, rh - line),
               (static_cast<int64_t>(line) * rw + column) * b,
               rw,
               tile,
               result->GetPixelsToModify()};
        const std::string name = "MyThread " + std::to_string(index);
        auto& thread = _threads[static_cast<size_t>(index)];
        thread = std::make_unique<KOVMMediaTileCopyThread>(name.c_str(), &job, -1, 0, 0);
        _order.push_back(thread.get());
        thread->Run(0);
        ++_started;
    }

    void JoinAll() {
        for (auto& thread : _threads)
            if (thread)
                thread->Join();
        _joined = _started;
    }

private:
    std::vector<std::unique_ptr<KOVMMediaTileCopyThread>> _threads;
    std::vector<TileCopyJob> _jobs;
    std::vector<KOVMMediaTileCopyThread*> _order; // in start order, for joining the oldest
    unsigned _maxAlive;
    unsigned _started = 0;
    unsigned _joined = 0;
};

} // namespace

bool KOVMMediaCaptureViewer::ReportProgress(int value) {
    if (_progressIndicator && _progressCallback)
        _progressCallback(value);
    return ReportProgressToHandler(value);
}

bool KOVMMediaCaptureViewer::ReportProgressToHandler(int value) {
    if (_progressHandler && !_stopped && _progressHandler(value, _progressContext) == KOVMMediaGrabStop)
        _stopped = true;
    return !_stopped;
}

void KOVMMediaCaptureViewer::HandPixels(KOVPixelImage* tile, float x, float y) {
    if (_pixelHandler) {
        if (_pixelHandler(_tileColumns, _tileRows, tile, x, y, _pixelContext) == KOVMMediaGrabStop)
            _stopped = true;
    } else if (_pixelCallback) {
        _pixelCallback(_tileColumns, _tileRows, tile, x, y);
    }
}

KOVPixelImage* KOVMMediaCaptureViewer::GrabTiles(KOVSupport* drawing, const KOVMMediaCaptureArea& area,
                                                 int width, int height) {
    const KOVMMediaEnvironment::ShiftCorrect shift = KOVMMediaEnvironment::ReadShiftCorrect();
    KOVMMediaTilePlanInput input{area.Width(), area.Height(), area.gh, width, height};
    input.factorX = _tileCountFactor.x;
    input.factorY = _tileCountFactor.y;
    input.edgeCorrection = shift.edgeCorrection;
    GetMaxPBufferSize(input.maxBufferW, input.maxBufferH);
    if (_pictureSizedTiles) {
        input.countW = static_cast<float>(static_cast<int>(area.gw));
        input.countH = static_cast<float>(static_cast<int>(area.gh));
    }
    const KOVMMediaTilePlan plan = KOVMMediaTilePlan::Make(input);
    _tileColumns = plan.columns;
    _tileRows = plan.rows;

    KOVMMediaTileCameras cameras(drawing, area, plan);
    const KOVMMediaImageLayout format = KOVMMediaImageLayout::From(_imageFormat);
    const bool perTile = HasPixelCallback() || _imageListMode != 0;
    auto result = KOVRef<KOVPixelImage>::Adopt(perTile ? nullptr : ReserveComposition(width, height, format));
    if (perTile || !result)
        _multiThreadMode = 0;
    if (!perTile && !result) {
        cameras.RestoreAll();
        ReportProgress(100);
        return nullptr;
    }
    if (perTile && _imageListMode)
        _imageList = static_cast<KOVPixelImage**>(
            std::calloc(static_cast<size_t>(plan.Count()), sizeof(KOVPixelImage*)));

    // The composition's pages made ready ahead of the tiles; stopped and joined before it is returned.
    std::optional<KOVMMediaPagePopulator> populator;
    if (result)
        populator.emplace(result->GetPixelsToModify(), result->GetByteCount());
    std::unique_ptr<TileCopyThreads> threads;
    if (_multiThreadMode)
        threads = std::make_unique<TileCopyThreads>(plan.Count());

    // Where a handed-out tile lies, in physical units: the sum of the extents of the tiles
    // before it in its row, and of the rows below.
    float x = _tileOrigin.x, y = _tileOrigin.y, ew = 0.f, eh = 0.f;
    // Tiles copied on this thread only are drawn into again once let go.
    std::optional<SpareTiles> spares;
    if (!threads)
        spares.emplace();
    // A tile of a composition of four bytes a pixel, placed on this thread unmarked, is the
    // lower-left part of what the support drew: the support reads it back into its place.
    const bool readIntoResult =
        result && !threads && !shift.debugMarks && format.format == KOVMMediaImageFormat::RGBA;
    // Reads a started tile back and converts, trims and hands it on, or places it into the
    // result. False when it could not be drawn.
    auto placeTile = [&](StartedTile& started) {
        const int c = started.column, r = started.row;
        if (c > 1) {
            x += ew;
        } else if (r > 1) {
            y += eh;
            x = _tileOrigin.x;
        }
        const int curW = plan.OutputWidth(c), curH = plan.OutputHeight(r);
        const int column = (c - 1) * plan.tileW, line = (r - 1) * plan.tileH;
        bool drawn = true;
        if (readIntoResult && (plan.edgeCorrection || (curW == plan.tileW && curH == plan.tileH)) &&
            started.FinishInto(*result.get(), column, line, curW, curH, drawn))
            return drawn;
        KOVRef<KOVPixelImage> tile = started.Finish(drawn);
        if (!tile)
            return drawn;
        format.Convert(tile.get());
        TrimTile(tile, plan, curW, curH);
        if (shift.debugMarks)
            MarkTileCorners(tile.get());
        if (perTile)
            DeliverTile(tile.Detach(), c, r, x, y, ew, eh);
        else if (threads)
            threads->Start((static_cast<int64_t>(r) - 1) * plan.columns + (c - 1), tile.Detach(),
                           result.get(), column, line, curW, curH);
        else
            KOVMMediaPlacePicture(*tile.get(), curW, curH, *result.get(), column, line);
        return true;
    };
    auto handOn = [&](StartedTile& started) {
        KOVRef<KOVPixelImage> held = std::move(started.held);
        const bool placed = placeTile(started);
        if (spares)
            spares->Offer(std::move(held), plan);
        return placed;
    };

    // Drawn ahead: started, not yet handed on.
    std::optional<StartedTile> waiting;
    float cy = area.y1 - plan.stepY * 0.5f;
    // A tile that could not be drawn ends the grab: a picture with a hole is no answer.
    bool failed = false;
    // A stop asked for by a handler ends it the same way, before the next tile.
    for (int r = 1; r <= plan.rows && !failed && !_stopped; ++r) {
        float cx = area.x0 + plan.stepX * 0.5f;
        for (int c = 1; c <= plan.columns && !failed && !_stopped; ++c) {
            if (!ReportProgress(plan.Progress(r, c)))
                break;
            cameras.SetTile(cx, cy);
            StartedTile tile = StartTile(drawing, plan, _textBlankingMode, s_odtSpecificAllowed, c, r,
                                         spares ? &*spares : nullptr);
            if (_drawAheadMode) {
                // The device draws this tile while the last one is read back and handed on.
                cameras.RestoreAfterTile();
                failed = waiting && !handOn(*waiting);
                waiting.emplace(std::move(tile));
            } else {
                failed = !handOn(tile);
                cameras.RestoreAfterTile();
            }
            cameras.NextColumn();
            cx += plan.stepX;
        }
        cameras.NextRow();
        cy -= plan.stepY;
    }
    if (waiting && !failed && !_stopped)
        failed = !handOn(*waiting);
    waiting.reset(); // a tile drawn ahead of a failed one or of a stop is dropped

    if (threads)
        threads->JoinAll(); // before the picture is read or handed back
    threads.reset();
    populator.reset();
    cameras.RestoreAll();
    _drawFailed = _drawFailed || failed;
    if (perTile || failed || _stopped || !ReportProgress(100))
        return nullptr;
    return result.Detach();
}

void KOVMMediaCaptureViewer::WriteTileFile(KOVPixelImage* tile, int column, int row) {
    const KOVString path =
        KOVMMediaTileFiles::Path(KOVMMediaEnvironment::TileDirectory(), _viewpointIndex, column, row);
    if (const int error = KOVMMediaTileFiles::Write(tile, path))
        _tileFileFailures.push_back({path.str(), error});
    else
        _tileFilesWritten.push_back(path.str());
}

void KOVMMediaCaptureViewer::DeliverTile(KOVPixelImage* tile, int column, int row, float x, float y,
                                         float& ew, float& eh) {
    if (KOVMMediaEnvironment::TileFilesEnabled()) {
        WriteTileFile(tile, column, row);
        tile->Release();
        return;
    }
    if (HasPixelCallback()) {
        tile->AddRef(); // the callback owns this reference
        HandPixels(tile, x, y);
        int w = 0, h = 0;
        tile->GetSize(w, h);
        ew = tile->GetXPixelSize() * static_cast<float>(w);
        eh = tile->GetYPixelSize() * static_cast<float>(h);
        _pixelSize = {tile->GetXPixelSize(), tile->GetYPixelSize()};
    }
    if (_imageListMode && _imageList) {
        tile->AddRef();
        _imageList[(static_cast<int64_t>(row) - 1) * _tileColumns + (column - 1)] = tile;
    }
    tile->Release(); // the loop's own reference
}
