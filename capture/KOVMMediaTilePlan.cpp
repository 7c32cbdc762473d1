#include "KOVMMediaTilePlan.h"

#include "KOVPixelScale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// With a tiny buffer limit the counts could exceed the output size and give tiles of no
// pixels (and a division by zero below); no tile is ever narrower than one pixel. The count
// comes in as a float or double, since a huge scale or buffer factor does not fit an int
// (NaN, from an empty area, counts as one tile).
int AtMost(double count, int pixels) {
    if (!(count >= 1.0) || pixels < 1)
        return 1;
    return count >= static_cast<double>(pixels) ? pixels : static_cast<int>(count);
}

// The whole part of a non-negative float, or the largest int for what lies beyond it.
int WholeOrMax(float value) {
    if (!(value < 2147483648.f))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

void CorrectEdge(int size, int tile, int& count, int& rem) {
    if (rem > tile) {
        count += rem / tile;
        rem = size - tile * count;
    }
    if (rem != 0)
        ++count;
}

} // namespace

KOVMMediaTilePlan KOVMMediaTilePlan::Make(const KOVMMediaTilePlanInput& in) {
    if (!(in.vw > 0.f) || !(in.vh > 0.f) || in.width < 1 || in.height < 1) {
        // An empty area or request has no tiles to plan (grabs refuse it before): one tile
        // of the whole request, no step.
        KOVMMediaTilePlan none;
        none.columns = none.rows = 1;
        none.tileW = std::max(1, in.width);
        none.tileH = std::max(1, in.height);
        none.edgeCorrection = in.edgeCorrection;
        return none;
    }
    const float cw = in.countW > 0.f ? in.countW : in.vw;
    const float ch = in.countH > 0.f ? in.countH : in.vh;
    const float sx = static_cast<float>(in.width) / cw;
    const float sy = static_cast<float>(in.height) / ch;
    // Counts in double: ceil of a huge scale, times the buffer factor, may pass any int.
    double nx = std::ceil(sx);
    double ny = std::ceil(sy);
    const float mw = static_cast<float>(in.maxBufferW);
    const float mh = static_cast<float>(in.maxBufferH);
    if (in.maxBufferW != 0 && in.maxBufferH != 0 && (cw > mw || ch > mh)) {
        const double k = std::max(WholeOrMax(cw / mw), WholeOrMax(ch / mh)) + 1.0;
        nx *= k;
        ny *= k;
    }

    KOVMMediaTilePlan plan;
    plan.edgeCorrection = in.edgeCorrection;
    // AtMost truncates: the fraction of a tile counts for nothing.
    plan.columns = AtMost(static_cast<float>(nx) * in.factorX, in.width);
    plan.rows = AtMost(static_cast<float>(ny) * in.factorY, in.height);
    plan.tileW = in.width / plan.columns;
    plan.tileH = in.height / plan.rows;
    plan.remX = in.width - plan.tileW * plan.columns;
    plan.remY = in.height - plan.tileH * plan.rows;

    if (in.edgeCorrection) {
        CorrectEdge(in.width, plan.tileW, plan.columns, plan.remX);
        CorrectEdge(in.height, plan.tileH, plan.rows, plan.remY);
        // One step is exactly one regular tile of output pixels, so tiles abut without a seam.
        plan.stepX = in.vw / (static_cast<float>(in.width) / plan.tileW);
        plan.stepY = in.vh / (static_cast<float>(in.height) / plan.tileH);
    } else {
        plan.stepX = in.vw / plan.columns;
        plan.stepY = in.vh / plan.rows;
    }
    plan.zoom = in.gh / plan.stepY;
    // tileW / stepX and tileH / stepY, from the sizes rather than the rounded steps, so that a
    // request in the area's own proportions comes out exactly 1 (3000 x 2400 of 1000 x 800 gave
    // 0.99999994 from the steps).
    const double shownW = in.edgeCorrection ? in.width : static_cast<double>(plan.tileW) * plan.columns;
    const double shownH = in.edgeCorrection ? in.height : static_cast<double>(plan.tileH) * plan.rows;
    plan.pixelScale = (shownW * in.vh) / (shownH * in.vw);
    return plan;
}

float KOVMMediaTilePlan::TileSecondProjection(float drawingParameter) const {
    if (pixelScale == 1.)
        return drawingParameter;
    return static_cast<float>(KOVPixelScale(drawingParameter) * pixelScale);
}

int KOVMMediaTilePlan::Progress(int r, int c) const {
    const int64_t done = (static_cast<int64_t>(r) - 1) * columns + c;
    const int64_t count = Count();
    if (count < 1)
        return 0;
    // Exact in 64 bits for any grid a grab can draw; beyond that, close enough for a bar.
    if (done <= std::numeric_limits<int64_t>::max() / 90)
        return static_cast<int>(done * 90 / count);
    return static_cast<int>(static_cast<double>(done) * 90.0 / static_cast<double>(count));
}

int KOVMMediaTilePlan::OutputWidth(int c) const {
    if (c != columns)
        return tileW;
    if (edgeCorrection)
        return remX != 0 ? remX : tileW;
    return tileW + remX;
}

int KOVMMediaTilePlan::OutputHeight(int r) const {
    if (r != rows)
        return tileH;
    if (edgeCorrection)
        return remY != 0 ? remY : tileH;
    return tileH + remY;
}
