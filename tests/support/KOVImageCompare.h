#pragma once

#include "KOVPixelImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// How two pictures of the same size differ. A pixel differs when any channel differs by more
// than the tolerance. A seam is a whole row or column where most pixels differ: the mark of a
// tile placed one pixel off, which a small overall fraction would hide.
struct KOVImageDifference {
    bool sameShape = false; // same width, height and format
    int64_t differingPixels = 0;
    int64_t totalPixels = 0;
    int maxChannelDelta = 0;
    int seamRows = 0;
    int seamColumns = 0;

    double Fraction() const { return totalPixels ? double(differingPixels) / double(totalPixels) : 0.0; }
};

KOVImageDifference KOVCompareImages(const KOVPixelImage& a, const KOVPixelImage& b, int channelTolerance);

// A picture that shows where two images differ: matching pixels dimmed to a quarter of their
// grey value, differing ones in red. Null when the shapes differ.
KOVPixelImage* KOVCreateDiffImage(const KOVPixelImage& a, const KOVPixelImage& b, int channelTolerance);

// Where failing tests leave their pictures: $KOV_TEST_OUTPUT_DIR, else ./test-output.
std::string KOVTestOutputDirectory();

// Passes when the shapes agree, no row or column is a seam and at most maxFraction of the
// pixels differ. On failure writes <output dir>/<diffName>-{actual,expected,diff}.bmp and names
// them in the message.
::testing::AssertionResult KOVImagesMatch(const KOVPixelImage& actual, const KOVPixelImage& expected,
                                          double maxFraction, int channelTolerance,
                                          const std::string& diffName);

// Only the seam test, for pictures that may legitimately differ by up to a pixel everywhere
// (stretched placements) but must not show a tile border.
::testing::AssertionResult KOVImageHasNoSeamAgainst(const KOVPixelImage& actual,
                                                    const KOVPixelImage& expected, int channelTolerance,
                                                    const std::string& diffName);
