#pragma once

#include <cstddef>
#include <vector>

class KOVPixelImage;

// Stores an RGBA picture (bottom line first, the image's size) into an image of code 0, 2 or
// 3, mirrored left to right when asked. False when the image has another format or size.
bool KOVGLStorePicture(const std::vector<unsigned char>& rgba, bool mirrored, KOVPixelImage& image);

// Sub-pixel offsets (in (-0.5, 0.5)) of the n passes of an anti-aliased picture: a Halton
// sequence, so that any n spreads evenly and the same n always gives the same picture.
void KOVGLJitterOffset(int pass, double& x, double& y);

// Turns premultiplied RGBA into straight alpha, as image files hold it: colour / alpha, and
// black where nothing was drawn (alpha 0).
void KOVGLUnpremultiply(std::vector<unsigned char>& rgba);
void KOVGLUnpremultiply(unsigned char* rgba, size_t bytes);
