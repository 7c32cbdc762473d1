#pragma once

#include "KOVScene.h"

#include <cstdint>
#include <vector>

// Appends vertices and triangles to a KOVSceneMesh. Triangles are wound counter-clockwise as
// seen from the side their vertex normals point to, whatever order the caller gives, so
// generators only have to get the normals right.
class KOVMeshBuilder {
public:
    explicit KOVMeshBuilder(KOVSceneMesh& mesh) : _mesh(mesh) {}

    uint32_t AddVertex(const KOVMathPointf& position, const KOVMathVectorf& normal);
    // Skips triangles of zero area.
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    void AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // Quads between two closed rings of the same length (a[i], a[i+1], b[i+1], b[i]).
    void AddRingStrip(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);
    // Triangles between two closed rings of any lengths, each given with the increasing angles
    // of its vertices about a common axis (one turn, any start): a watertight seam between two
    // surfaces that were sampled differently.
    void StitchRings(const std::vector<uint32_t>& a, const std::vector<float>& angleA,
                     const std::vector<uint32_t>& b, const std::vector<float>& angleB);

    size_t TriangleCount() const { return _mesh.indices.size() / 3; }

private:
    KOVMathPointf Position(uint32_t i) const;
    KOVMathVectorf Normal(uint32_t i) const;

    KOVSceneMesh& _mesh;
};
