#pragma once

#include <cstdint>

class KOVPixelImage;

// The one way a capture moves pixels between pictures: a block copy a line.
// Copies `lines` lines of `lineBytes` bytes; source and target lines lie `sourceStride` and
// `targetStride` bytes apart.
void KOVMMediaCopyLines(const unsigned char* source, int64_t sourceStride, unsigned char* target,
                        int64_t targetStride, int64_t lineBytes, int64_t lines);

// Copies the lower-left width x height pixels of picture (no more than it has) into target
// with their lower-left corner at (column, line), lines counted from the bottom, clipped to
// the target on every side. Pictures of another pixel size are left out.
void KOVMMediaPlacePicture(const KOVPixelImage& picture, int width, int height, KOVPixelImage& target,
                           int column, int line);
