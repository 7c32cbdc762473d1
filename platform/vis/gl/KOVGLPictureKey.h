#pragma once

#include "KOVGLCamera.h"

#include <cstdint>
#include <vector>

// Everything a picture's pixels follow from: the target's size and samples, what the support
// asks beyond its viewpoints, and per view its place, its scene (drawn unchanged once made)
// and its camera as the GL layer derives it. Two draws of equal keys give the same pixels, so
// a framebuffer still holding the first is read again instead of drawn again (an offscreen
// support's own picture and the single pass of the same view, one after the other).
struct KOVGLPictureKey {
    struct View {
        int x = 0, y = 0, width = 0, height = 0;
        uint64_t sceneId = 0; // 0: no scene
        KOVGLCamera camera;
    };
    int width = 0, height = 0, samples = 0;
    // KOVGLDrawOptions, field by field (doubles and floats compared exactly).
    bool uniformBackground = false;
    float background[4] = {};
    bool blanking = false;
    bool culling = false;
    double pixelScale = 0., jitterX = 0., jitterY = 0.;
    float sizeScale = 0.f;
    std::vector<View> views;
    bool valid = false; // a framebuffer drawn by other means holds no known picture
};

bool operator==(const KOVGLPictureKey& a, const KOVGLPictureKey& b);
