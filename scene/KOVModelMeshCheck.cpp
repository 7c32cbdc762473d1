#include "KOVModelMeshCheck.h"

#include "KOVScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

bool Drawable(float c) {
    return std::isfinite(c) && std::fabs(c) <= kKOVMaxModelCoordinate;
}

bool DrawableVertex(const KOVSceneMesh& mesh, uint32_t v) {
    const size_t at = static_cast<size_t>(v) * 3;
    return Drawable(mesh.positions[at]) && Drawable(mesh.positions[at + 1]) &&
           Drawable(mesh.positions[at + 2]);
}

// Keeps the vertices `keep` marks, in their order, and renumbers the indices.
void CompactVertices(KOVSceneMesh& mesh, const std::vector<bool>& keep) {
    constexpr uint32_t gone = std::numeric_limits<uint32_t>::max();
    std::vector<uint32_t> renumbered(keep.size(), gone);
    const bool normalsPerVertex = mesh.normals.size() == mesh.positions.size();
    const bool coloursPerVertex = mesh.colors.size() == keep.size();
    uint32_t next = 0;
    for (size_t v = 0; v < keep.size(); ++v) {
        if (!keep[v])
            continue;
        renumbered[v] = next;
        for (int k = 0; k < 3; ++k) {
            mesh.positions[3 * size_t(next) + k] = mesh.positions[3 * v + k];
            if (normalsPerVertex)
                mesh.normals[3 * size_t(next) + k] = mesh.normals[3 * v + k];
        }
        if (coloursPerVertex)
            mesh.colors[next] = mesh.colors[v];
        ++next;
    }
    mesh.positions.resize(3 * size_t(next));
    if (normalsPerVertex)
        mesh.normals.resize(3 * size_t(next));
    if (coloursPerVertex)
        mesh.colors.resize(next);
    for (uint32_t& index : mesh.indices)
        index = renumbered[index];
}

// Whether every coordinate is drawable; one pass without branches (NaN and the infinities fail
// the comparison).
bool AllDrawable(const std::vector<float>& positions) {
    bool all = true;
    for (float c : positions)
        all &= std::fabs(c) <= kKOVMaxModelCoordinate;
    return all;
}

// Whether every index names a vertex and every vertex is used: then nothing is dropped or moved.
bool IndicesUseEveryVertex(const KOVSceneMesh& mesh, size_t vertexCount) {
    std::vector<unsigned char> used(vertexCount, 0);
    for (uint32_t index : mesh.indices) {
        if (index >= vertexCount)
            return false;
        used[index] = 1;
    }
    return std::all_of(used.begin(), used.end(), [](unsigned char u) { return u != 0; });
}

std::string Point(double x, double y, double z) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.9g, %.9g, %.9g)", x, y, z);
    return text;
}

} // namespace

void KOVDropUndrawableTriangles(KOVSceneMesh& mesh, KOVDroppedTriangles& dropped) {
    const size_t vertexCount = mesh.positions.size() / 3;
    mesh.positions.resize(vertexCount * 3); // a stray coordinate is no vertex
    // Most meshes have nothing to leave out: two read-only passes tell, before anything is
    // copied.
    if (mesh.indices.size() % 3 == 0 && AllDrawable(mesh.positions) &&
        IndicesUseEveryVertex(mesh, vertexCount))
        return;
    std::vector<bool> used(vertexCount, false);
    std::vector<uint32_t> kept;
    kept.reserve(mesh.indices.size());
    const size_t triangles = mesh.indices.size() / 3;
    for (size_t t = 0; t < triangles; ++t) {
        const uint32_t* corner = &mesh.indices[3 * t];
        if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount) {
            ++dropped.badIndex;
            continue;
        }
        if (!DrawableVertex(mesh, corner[0]) || !DrawableVertex(mesh, corner[1]) ||
            !DrawableVertex(mesh, corner[2])) {
            ++dropped.badCoordinate;
            continue;
        }
        kept.insert(kept.end(), corner, corner + 3);
        used[corner[0]] = used[corner[1]] = used[corner[2]] = true;
    }
    mesh.indices = std::move(kept);
    CompactVertices(mesh, used);
}

bool KOVCheckFrameable(const KOVScene& scene, std::string& why) {
    KOVMathPointf min, max;
    if (!scene.GetBounds(min, max)) {
        why = "it holds nothing to draw";
        return false;
    }
    // In double: the extent of far-apart corners must not overflow while it is measured.
    const double dx = double(max.x) - min.x, dy = double(max.y) - min.y, dz = double(max.z) - min.z;
    const double extent = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double reach =
        std::max({std::fabs(double(min.x)), std::fabs(double(min.y)), std::fabs(double(min.z)),
                  std::fabs(double(max.x)), std::fabs(double(max.y)), std::fabs(double(max.z))});
    // A few hundred steps of single precision across the model, or its picture is noise.
    const double resolvable = reach * 256.0 * std::numeric_limits<float>::epsilon();
    if (!std::isfinite(extent) || extent <= resolvable || extent <= 0.0) {
        why = "its bounds from " + Point(min.x, min.y, min.z) + " to " + Point(max.x, max.y, max.z) +
              " give no view (" + (extent <= 0.0 ? "all of it is one point" : "too small for where it lies") +
              ")";
        return false;
    }
    return true;
}
