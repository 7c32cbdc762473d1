#pragma once

#include <vector>

// ICC profiles (version 2.1, display class) of the sRGB colour space the renderer draws in: its
// primaries and white adapted to the D50 connection space, its tone curve as a table. For
// `channels` 3 or 4 an RGB profile, for 1 a grey one on the same curve; so TIFF readers that
// manage colour show the pictures as they were drawn. Empty for other channel counts.
std::vector<unsigned char> KOVSrgbIccProfile(int channels);
