#pragma once

#include "KOVRef.h"
#include "KOVViewpoint.h"

#include <vector>

// How finely a model must be meshed so that no facet shows in a given picture: what one
// output pixel measures in model units, for each 3D view of the picture. A part is meshed
// with a chordal deflection of half a pixel where it comes nearest to an eye.
struct KOVViewResolution {
    bool perspective = false;
    double eye[3] = {0.0, 0.0, 0.0};     // perspective: the eye
    double forward[3] = {0.0, 0.0, 1.0}; // the sight, unit length
    // Model units per output pixel: parallel, everywhere; perspective, at unit depth (a point
    // at depth d gets d times as much).
    double pixelSize = 1.0;
};

class KOVMeshResolution {
public:
    void AddView(const KOVViewResolution& view) { _views.push_back(view); }
    bool IsEmpty() const { return _views.empty(); }
    const std::vector<KOVViewResolution>& Views() const { return _views; }

    // Model units of one output pixel at the point of the box [min, max] nearest to an eye,
    // the smallest over the views; 0 when there is no view.
    double PixelSizeFor(const double min[3], const double max[3]) const;
    // The chordal deflection of a part within the box: half that pixel.
    double DeflectionFor(const double min[3], const double max[3]) const {
        return 0.5 * PixelSizeFor(min, max);
    }

    // A resolution of one parallel view whose pixel is `pixelSize`: a mesh for a given size
    // of pixel, wherever it is seen from.
    static KOVMeshResolution Uniform(double pixelSize);

private:
    std::vector<KOVViewResolution> _views;
};

// The angular deflection of every mesh: the most one facet may turn. It bounds only how
// coarse a mesh may get (a small part seen from far keeps its round faces round): the chordal
// deflection alone keeps every outline within half a pixel whatever the radius, and the
// normals at the nodes are the surface's own, interpolated and normalised per pixel, so finer
// facets on small fillets and holes would cost triangles and show nothing more. Below the
// default feature angle (30 degrees), so that a curved face's facets do not read as edges.
constexpr double kKOVMeshAngularDeflection = 0.5; // radians

// The resolution of a picture drawn from `viewpoints` (their 3D ones; 2D viewpoints draw
// drawings, not meshes) at `magnification` output pixels per drawing-area pixel, each
// viewpoint's pixels counted in its GL viewport.
KOVMeshResolution KOVMeshResolutionOf(const std::vector<KOVRef<KOVViewpoint>>& viewpoints,
                                      double magnification);
