#include "KOVMMediaTilePlan.h"

#include <algorithm>
#include <cmath>

namespace {

// With a tiny buffer limit the counts could exceed the output size and give tiles of no
// pixels (and a division by zero below); no tile is ever narrower than one pixel.
int AtMost(int count, int pixels) {
    return std::max(1, std::min(count, pixels));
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
    const float sx = static_cast<float>(in.width) / in.vw;
    const float sy = static_cast<float>(in.height) / in.vh;
    int nx = static_cast<int>(std::ceil(sx));
    int ny = static_cast<int>(std::ceil(sy));
    const float mw = static_cast<float>(in.maxBufferW);
    const float mh = static_cast<float>(in.maxBufferH);
    if (in.maxBufferW != 0 && in.maxBufferH != 0 && (in.vw > mw || in.vh > mh)) {
        const int k = std::max(static_cast<int>(in.vw / mw), static_cast<int>(in.vh / mh)) + 1;
        nx *= k;
        ny *= k;
    }

    KOVMMediaTilePlan plan;
    plan.edgeCorrection = in.edgeCorrection;
    plan.columns = AtMost(static_cast<int>(static_cast<float>(nx) * in.factorX), in.width);
    plan.rows = AtMost(static_cast<int>(static_cast<float>(ny) * in.factorY), in.height);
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
    return plan;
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
