#pragma once

#include <cstddef>
#include <string>

struct KOVSceneMesh;
class KOVScene;

// Beyond this magnitude a coordinate is not drawn: framing squares distances and the
// projection multiplies them again, which overflows single precision from about 1e19 on.
constexpr float kKOVMaxModelCoordinate = 1e15f;

// Why triangles of a model were left out.
struct KOVDroppedTriangles {
    size_t badIndex = 0;      // an index past the mesh's vertices
    size_t badCoordinate = 0; // a corner that is NaN, infinite or beyond kKOVMaxModelCoordinate
};

// Removes the triangles that cannot be drawn, and the vertices no triangle uses any more, so
// that neither reaches the bounds that frame the model. Adds what it removed to `dropped`.
void KOVDropUndrawableTriangles(KOVSceneMesh& mesh, KOVDroppedTriangles& dropped);

// Whether the scene's bounds give a view: false when they are one point, or so small against
// their distance from the origin that single precision cannot tell their corners apart.
// `why` then describes the bounds.
bool KOVCheckFrameable(const KOVScene& scene, std::string& why);
