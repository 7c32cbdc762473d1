/*
 * Grows one indexed triangle mesh. Vertices go in first, as flat xyz triples, and the calls that
 * make faces refer to them by the index AddVertex returned. Quads, ring strips and stitched rings
 * all end in AddTriangle, which drops empty triangles and takes the winding from the vertex
 * normals, so those normals must point to the side meant as the front.
 */
#include "KOVMeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Index of the smallest angle, so that a stitch walks both rings from the same side.
size_t FirstByAngle(const std::vector<float>& angles) {
    return static_cast<size_t>(std::min_element(angles.begin(), angles.end()) - angles.begin());
}

// Angle of ring element k counted from the ring's smallest angle, unwrapped to one turn.
float Unwrapped(const std::vector<float>& angles, size_t start, size_t k) {
    const size_t n = angles.size();
    float a = angles[(start + k) % n] - angles[start];
    while (a < 0.f)
        a += kTwoPi;
    // Element n is the start again and its difference is 0; a full turn makes it close the ring.
    // Angles 1, 3, 5 from start 0 give 1, 3, 5 and then 7.28.
    if (k == n)
        a = kTwoPi;
    return a + angles[start];
}

} // namespace

uint32_t KOVMeshBuilder::AddVertex(const KOVMathPointf& p, const KOVMathVectorf& n) {
    const uint32_t index = static_cast<uint32_t>(_mesh.positions.size() / 3);
    _mesh.positions.insert(_mesh.positions.end(), {p.x, p.y, p.z});
    const float length = n.Norm();
    // A zero normal stays zero instead of dividing by zero; it then has no say in AddTriangle's
    // winding.
    const float s = length > 0.f ? 1.f / length : 0.f;
    _mesh.normals.insert(_mesh.normals.end(), {n.x * s, n.y * s, n.z * s});
    return index;
}

KOVMathPointf KOVMeshBuilder::Position(uint32_t i) const {
    return {_mesh.positions[3 * i], _mesh.positions[3 * i + 1], _mesh.positions[3 * i + 2]};
}

KOVMathVectorf KOVMeshBuilder::Normal(uint32_t i) const {
    return {_mesh.normals[3 * i], _mesh.normals[3 * i + 1], _mesh.normals[3 * i + 2]};
}

void KOVMeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    const KOVMathVectorf face = (Position(b) - Position(a)) ^ (Position(c) - Position(a));
    // The cross product's length is twice the area, so repeated or collinear corners, as where a
    // ring shrinks to a point, add nothing.
    if (face.Norm() <= 1e-12f)
        return;
    const KOVMathVectorf normals = Normal(a) + Normal(b) + Normal(c);
    // Swapping two corners reverses the winding. Normals that cancel out give 0 and keep the
    // caller's order.
    if (face * normals < 0.f)
        std::swap(b, c);
    _mesh.indices.insert(_mesh.indices.end(), {a, b, c});
}

void KOVMeshBuilder::AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // The corners must follow the outline, since the quad is cut along a to c.
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

void KOVMeshBuilder::AddRingStrip(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Wraps from the last element to the first, which closes the strip.
        const size_t j = (i + 1) % n;
        AddQuad(a[i], a[j], b[j], b[i]);
    }
}

// Fills the band between rings of different counts by merging them in angle order: each step
// spends one edge of one ring and joins it to the other's current vertex, na + nb triangles at
// most. Each angle array must be as long as its ring and rise around it from its smallest value.
void KOVMeshBuilder::StitchRings(const std::vector<uint32_t>& a, const std::vector<float>& angleA,
                                 const std::vector<uint32_t>& b, const std::vector<float>& angleB) {
    const size_t na = a.size(), nb = b.size();
    if (na == 0 || nb == 0)
        return;
    const size_t sa = FirstByAngle(angleA), sb = FirstByAngle(angleB);
    size_t i = 0, j = 0;
    while (i < na || j < nb) {
        // The ring whose next vertex comes first moves on, a on a tie, and a finished ring leaves
        // the rest to the other. With a at 0, 3.14 and b at 0, 1.57, 3.14, 4.71, b steps to 1.57
        // first, then a to 3.14.
        const bool advanceA =
            j >= nb || (i < na && Unwrapped(angleA, sa, i + 1) <= Unwrapped(angleB, sb, j + 1));
        const uint32_t ai = a[(sa + i) % na], bj = b[(sb + j) % nb];
        if (advanceA) {
            AddTriangle(ai, a[(sa + i + 1) % na], bj);
            ++i;
        } else {
            AddTriangle(ai, b[(sb + j + 1) % nb], bj);
            ++j;
        }
    }
}
