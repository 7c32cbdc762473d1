#pragma once

#include <cmath>

// A support's second projection parameter is its horizontal pixel scale: how many times wider
// than with square pixels the picture is drawn (1: square pixels). A picture in other
// proportions than the area it shows, such as one tile of a stretched capture, is drawn with
// sx / sy. The 3D and 2D projections and ComputeModelFromPixel all read it through this
// function, so the pixels a camera names are the pixels it draws. No scale set (0), or one
// that is not a finite positive number, counts as square pixels.
inline double KOVPixelScale(float secondProjectionParameter) {
    const double scale = static_cast<double>(secondProjectionParameter);
    return scale > 0. && std::isfinite(scale) ? scale : 1.;
}
