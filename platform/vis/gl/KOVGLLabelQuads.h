#pragma once

#include "KOVGLCamera.h"
#include "KOVGLFont.h"
#include "KOVScene.h"

#include <vector>

// Vertex of a label quad, in pixels of the viewport (y up).
struct KOVGLTextVertex {
    float pixel[2];
    float texel[2];
    unsigned char color[4];
    float glyph; // 1: read coverage from the atlas, 0: solid (the blanking box)
};

// Window position of a label's lower-left corner: its anchor projected with the camera and
// snapped to a whole pixel, so that the glyph bitmaps land on the same pixels in a tile as in
// the full picture. False when the anchor is behind the eye.
bool KOVGLPlaceLabel(const KOVSceneLabel& label, const KOVGLCamera& camera, int viewportWidth,
                     int viewportHeight, int& x, int& y);

// Pixels of box around the text when blanking is on, at a screen size scale.
int KOVGLBlankingMargin(float sizeScale);

// Two triangles per quad: the blanking box first (when blankingMargin >= 0, that many pixels
// round the text), then one quad per glyph.
void KOVGLAppendLabelQuads(const KOVSceneLabel& label, const KOVGLTextLayout& layout, int x, int y,
                           int blankingMargin, std::vector<KOVGLTextVertex>& out);
