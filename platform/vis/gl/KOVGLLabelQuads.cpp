#include "KOVGLLabelQuads.h"

#include "KOVGLVertexFill.h"

#include <cmath>

namespace {
// Pixels of box around the text when blanking is on, at screen sizes.
constexpr float BlankingMargin = 2.f;
// A label moves to the next pixel when its anchor is past this fraction of one. Anchors often
// project onto pixel corners or centres exactly (fractions 0 and 0.5), where the rounding of a
// moved tile camera would decide either way; the threshold sits away from both.
constexpr double SnapThreshold = 0.382;

void AppendQuad(std::vector<KOVGLTextVertex>& out, int x0, int y0, int x1, int y1, float tx0, float ty0,
                float tx1, float ty1, const KOVColor& color, float glyph) {
    unsigned char rgba[4];
    KOVGLStoreColor(color, rgba);
    auto vertex = [&](int x, int y, float tx, float ty) {
        KOVGLTextVertex v{{static_cast<float>(x), static_cast<float>(y)},
                          {tx, ty},
                          {rgba[0], rgba[1], rgba[2], rgba[3]},
                          glyph};
        out.push_back(v);
    };
    vertex(x0, y0, tx0, ty0);
    vertex(x1, y0, tx1, ty0);
    vertex(x1, y1, tx1, ty1);
    vertex(x0, y0, tx0, ty0);
    vertex(x1, y1, tx1, ty1);
    vertex(x0, y1, tx0, ty1);
}
} // namespace

bool KOVGLPlaceLabel(const KOVSceneLabel& label, const KOVGLCamera& camera, int viewportWidth,
                     int viewportHeight, int& x, int& y) {
    const double p[4] = {label.anchor.x, label.anchor.y, label.anchor.z, 1.};
    double clip[4] = {0., 0., 0., 0.};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            clip[row] += camera.modelToClip[column * 4 + row] * p[column];
    if (clip[3] <= 0.)
        return false;
    const double wx = (clip[0] / clip[3] * 0.5 + 0.5) * viewportWidth;
    const double wy = (clip[1] / clip[3] * 0.5 + 0.5) * viewportHeight;
    // Far-off anchors would overflow an int; such labels cannot reach the viewport anyway.
    if (!(std::fabs(wx) < 1e8 && std::fabs(wy) < 1e8))
        return false;
    x = static_cast<int>(std::floor(wx + (1. - SnapThreshold)));
    y = static_cast<int>(std::floor(wy + (1. - SnapThreshold)));
    return true;
}

int KOVGLBlankingMargin(float sizeScale) {
    return static_cast<int>(std::lround(BlankingMargin * sizeScale));
}

void KOVGLAppendLabelQuads(const KOVSceneLabel& label, const KOVGLTextLayout& layout, int x, int y,
                           int blankingMargin, std::vector<KOVGLTextVertex>& out) {
    if (blankingMargin >= 0 && layout.width > 0)
        AppendQuad(out, x - blankingMargin, y - blankingMargin, x + layout.width + blankingMargin,
                   y + layout.height + blankingMargin, 0.f, 0.f, 0.f, 0.f, label.blankingColor, 0.f);
    for (const KOVGLTextLayout::Quad& quad : layout.quads) {
        // The atlas stores rows top first: the quad's top edge reads texel row texelY.
        const float tx0 = static_cast<float>(quad.texelX);
        const float tx1 = tx0 + static_cast<float>(quad.x1 - quad.x0);
        const float tyTop = static_cast<float>(quad.texelY);
        const float tyBottom = tyTop + static_cast<float>(quad.y1 - quad.y0);
        AppendQuad(out, x + quad.x0, y + quad.y0, x + quad.x1, y + quad.y1, tx0, tyBottom, tx1, tyTop,
                   label.color, 1.f);
    }
}
