#include "KOVFeatureEdges.h"

#include "KOVDenseIds.h"
#include "KOVScene.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Dark grey rather than black: the edge reads as the solid's outline, not as a drawn line.
const KOVColor EdgeColour{0.12f, 0.12f, 0.14f, 1.f};

// Keys looked ahead of the one inserted, so that their table slots are on their way.
constexpr size_t kPrefetchAhead = 32;

struct PositionKey {
    uint32_t bits[3];
};

struct PositionEqual {
    bool operator()(const PositionKey& a, const PositionKey& b) const {
        return a.bits[0] == b.bits[0] && a.bits[1] == b.bits[1] && a.bits[2] == b.bits[2];
    }
};

struct PositionHash {
    size_t operator()(const PositionKey& key) const {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t b : key.bits)
            h = (h ^ b) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};

PositionKey KeyOf(const float* p) {
    PositionKey key{};
    for (int i = 0; i < 3; ++i) {
        const float value = p[i] == 0.f ? 0.f : p[i]; // -0 and +0 are one position
        std::memcpy(&key.bits[i], &value, sizeof value);
    }
    return key;
}

// One welded id per distinct position of the mesh's vertices.
std::vector<uint32_t> WeldVertices(const KOVSceneMesh& mesh) {
    const size_t count = mesh.positions.size() / 3;
    // Faceted files name each position about six times: a quarter of the vertices is a fair
    // first guess, the table grows past it.
    KOVDenseIds<PositionKey, PositionHash, PositionEqual> ids(count / 4);
    std::vector<uint32_t> welded(count);
    for (size_t v = 0; v < count; ++v) {
        if (v + kPrefetchAhead < count)
            ids.Prefetch(KeyOf(&mesh.positions[(v + kPrefetchAhead) * 3]));
        welded[v] = ids.Insert(KeyOf(&mesh.positions[v * 3])).first;
    }
    return welded;
}

struct EdgeHash {
    size_t operator()(uint64_t key) const { return static_cast<size_t>(key ^ (key >> 29)); }
};

struct EdgeUse {
    uint32_t firstFace;
    uint32_t firstVertex; // a vertex of the edge, its place in the mesh (for the line's points)
    uint32_t secondVertex;
    int faces;
    bool feature;
    bool forward; // the first face runs along the edge from the lower welded id
};

void FaceNormal(const KOVSceneMesh& mesh, const uint32_t* corner, float n[3]) {
    const float* a = &mesh.positions[corner[0] * 3];
    const float* b = &mesh.positions[corner[1] * 3];
    const float* c = &mesh.positions[corner[2] * 3];
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    n[0] = u[1] * w[2] - u[2] * w[1];
    n[1] = u[2] * w[0] - u[0] * w[2];
    n[2] = u[0] * w[1] - u[1] * w[0];
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i)
        n[i] = length > 0.f ? n[i] / length : 0.f;
}

size_t AddMeshEdges(const KOVSceneMesh& mesh, float cosCrease, std::vector<KOVScenePolyline>& out) {
    const size_t vertices = mesh.positions.size() / 3;
    const size_t faces = mesh.indices.size() / 3;
    for (uint32_t index : mesh.indices)
        if (index >= vertices)
            return 0; // a malformed mesh is drawn as it is, without edges
    const std::vector<uint32_t> welded = WeldVertices(mesh);
    std::vector<float> normals(faces * 3);
    // Edges in the order they first come, found through their welded ends.
    KOVDenseIds<uint64_t, EdgeHash, std::equal_to<uint64_t>> edgeIds(faces * 3 / 2);
    std::vector<EdgeUse> edges;
    edges.reserve(faces * 3 / 2);
    // The edges of a face ahead, looked up early so that their cache misses overlap.
    auto keyOfEnds = [](uint32_t wa, uint32_t wb) {
        return wa < wb ? (static_cast<uint64_t>(wa) << 32) | wb : (static_cast<uint64_t>(wb) << 32) | wa;
    };
    auto keyOf = [&](size_t face, int k) {
        return keyOfEnds(welded[mesh.indices[face * 3 + static_cast<size_t>(k)]],
                         welded[mesh.indices[face * 3 + static_cast<size_t>((k + 1) % 3)]]);
    };
    for (size_t f = 0; f < faces; ++f) {
        if (f + kPrefetchAhead < faces)
            for (int k = 0; k < 3; ++k)
                edgeIds.Prefetch(keyOf(f + kPrefetchAhead, k));
        const uint32_t* corner = &mesh.indices[f * 3];
        FaceNormal(mesh, corner, &normals[f * 3]);
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = corner[k], b = corner[(k + 1) % 3];
            const uint32_t wa = welded[a], wb = welded[b];
            if (wa == wb)
                continue;
            const bool forward = wa < wb;
            const auto [id, inserted] = edgeIds.Insert(keyOfEnds(wa, wb));
            if (inserted)
                edges.push_back(EdgeUse{static_cast<uint32_t>(f), a, b, 0, false, forward});
            EdgeUse& use = edges[id];
            ++use.faces;
            if (inserted)
                continue;
            const float* n0 = &normals[use.firstFace * 3];
            const float* n1 = &normals[f * 3];
            float cosine = n0[0] * n1[0] + n0[1] * n1[1] + n0[2] * n1[2];
            // Neighbours of one orientation run along their shared edge in opposite senses;
            // files that mix orientations get the second normal turned round to match.
            if (use.forward == forward)
                cosine = -cosine;
            if (use.faces > 2 || cosine < cosCrease)
                use.feature = true;
        }
    }
    size_t added = 0;
    for (const EdgeUse& use : edges) {
        if (!use.feature && use.faces != 1)
            continue;
        KOVScenePolyline line;
        line.color = EdgeColour;
        line.widthPixels = 1.f;
        for (uint32_t v : {use.firstVertex, use.secondVertex})
            line.points.emplace_back(mesh.positions[v * 3], mesh.positions[v * 3 + 1],
                                     mesh.positions[v * 3 + 2]);
        out.push_back(std::move(line));
        ++added;
    }
    return added;
}

} // namespace

size_t KOVAddFeatureEdges(KOVScene& scene, float creaseDegrees) {
    if (!(creaseDegrees > 0.f))
        return 0;
    const float cosCrease = std::cos(creaseDegrees * 3.14159265f / 180.f);
    std::vector<KOVScenePolyline> lines;
    size_t added = 0;
    for (const KOVSceneMesh& mesh : scene.meshes)
        added += AddMeshEdges(mesh, cosCrease, lines);
    scene.polylines.insert(scene.polylines.end(), std::make_move_iterator(lines.begin()),
                           std::make_move_iterator(lines.end()));
    return added;
}
