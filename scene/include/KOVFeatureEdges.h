#pragma once

#include <cstddef>

class KOVScene;

// Adds the feature edges of the scene's meshes as 1-pixel polylines, as CAD viewers outline a
// solid: edges where the faces on either side meet at more than `creaseDegrees`, edges with
// one face only (open borders) and edges shared by more than two. Vertices are matched by
// position, so faceted files (a vertex per triangle corner) get their edges too. Returns the
// number of edges added.
size_t KOVAddFeatureEdges(KOVScene& scene, float creaseDegrees);
