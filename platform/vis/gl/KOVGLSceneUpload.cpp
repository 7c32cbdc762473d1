/*
 * Turns a scene into GL objects that can be drawn repeatedly without touching the scene again. The
 * constructor does everything, with the context current: each mesh becomes a vertex and an index
 * buffer with its chunks, while polylines and points are flattened into two unindexed buffers that
 * share one vertex layout. Labels are only copied, since their quads depend on the camera. Each
 * vertex array records its buffers and attributes here, so a draw has only to bind it.
 */
#include "KOVGLSceneUpload.h"

#include "KOVGLStatistics.h"
#include "KOVGLVertexFill.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Lines and points share one vertex layout: position, colour, size in pixels, and the outward
// normals of the two faces an edge of a solid bounds (zero when it has none), in 1/32767ths.
struct ScreenVertex {
    float position[3];
    unsigned char color[4];
    float size;
    // Three components are used; the fourth keeps each normal at 8 bytes, so that both start on a
    // multiple of four.
    int16_t faceNormals[2][4];
};

ScreenVertex MakeScreenVertex(const KOVMathPointf& p, const KOVColor& color, float size) {
    ScreenVertex vertex{{p.x, p.y, p.z}, {0, 0, 0, 0}, size, {}};
    KOVGLStoreColor(color, vertex.color);
    return vertex;
}

void StoreNormal(const KOVMathPointf& n, int16_t out[4]) {
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Written as a negation so that a NaN length is caught too. The output then keeps the zeros it
    // was created with, which stand for no face.
    if (!(length > 0.f) || !std::isfinite(length))
        return;
    const float c[3] = {n.x / length, n.y / length, n.z / length};
    // A component of 0.5 gives 16383.5, stored as 16384; the normalised GL_SHORT attribute turns
    // it back into about 0.50002.
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<int16_t>(std::lround(std::clamp(c[k], -1.f, 1.f) * 32767.f));
}

ScreenVertex MakeLineVertex(const KOVScenePolyline& line, size_t i) {
    ScreenVertex vertex = MakeScreenVertex(line.points[i], line.color, line.widthPixels);
    // Normals come in pairs per point: point 3 takes entries 6 and 7. With any other count both
    // stay zero and the line is treated as having no faces.
    if (line.faceNormals.size() == 2 * line.points.size()) {
        StoreNormal(line.faceNormals[2 * i], vertex.faceNormals[0]);
        StoreNormal(line.faceNormals[2 * i + 1], vertex.faceNormals[1]);
    }
    return vertex;
}

// Meshes this large have their vertices written on a thread of their own, beside the split.
constexpr size_t kOverlappedSplitTriangles = 1u << 16;

void Attribute(GLuint location, GLint size, GLenum type, GLboolean normalised, GLsizei stride,
               size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, type, normalised, stride, reinterpret_cast<const void*>(offset));
}

void UploadScreenVertices(KOVGLSceneUpload::Primitives& target, const std::vector<ScreenVertex>& vertices) {
    // Set before the early return: a count of zero is what makes the renderer skip the pass, as no
    // vertex array exists then.
    target.count = static_cast<GLsizei>(vertices.size());
    if (vertices.empty())
        return;
    target.vertexArray = KOVGLMakeVertexArray();
    target.vertices = KOVGLMakeBuffer();
    glBindVertexArray(target.vertexArray.Get());
    glBindBuffer(GL_ARRAY_BUFFER, target.vertices.Get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ScreenVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(ScreenVertex);
    Attribute(0, 3, GL_FLOAT, GL_FALSE, stride, offsetof(ScreenVertex, position));
    Attribute(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offsetof(ScreenVertex, color));
    Attribute(2, 1, GL_FLOAT, GL_FALSE, stride, offsetof(ScreenVertex, size));
    Attribute(3, 3, GL_SHORT, GL_TRUE, stride, offsetof(ScreenVertex, faceNormals));
    // The second normal lies 8 bytes after the first in the same vertex.
    Attribute(4, 3, GL_SHORT, GL_TRUE, stride,
              offsetof(ScreenVertex, faceNormals) + sizeof(ScreenVertex::faceNormals[0]));
    glBindVertexArray(0);
}
} // namespace

KOVGLSceneUpload::KOVGLSceneUpload(const KOVScene& scene) {
    for (const KOVSceneMesh& mesh : scene.meshes)
        UploadMesh(mesh);
    UploadLines(scene);
    UploadPoints(scene);
    _labels = scene.labels;
    _bounds.valid = scene.GetBounds(_bounds.min, _bounds.max);
    KOVGLStatistics::CountUpload();
}

size_t KOVGLSceneUpload::ChunkTrianglesFor(size_t triangles) {
    // The quotient aims at TargetChunks chunks; the limits take over for very small and very large
    // meshes.
    return std::clamp(triangles / TargetChunks, MinChunkTriangles, MaxChunkTriangles);
}

void KOVGLSceneUpload::UploadMesh(const KOVSceneMesh& source) {
    const size_t vertexCount = source.positions.size() / 3;
    Mesh mesh;
    mesh.lit = source.lit;
    mesh.color = source.color;
    // A colour list shorter than the vertices does not count as per-vertex colour; a longer one
    // does.
    mesh.perVertexColor = source.colors.size() >= vertexCount && vertexCount > 0;
    mesh.vertexArray = KOVGLMakeVertexArray();
    mesh.vertices = KOVGLMakeBuffer();
    mesh.indices = KOVGLMakeBuffer();
    glBindVertexArray(mesh.vertexArray.Get());
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices.Get());
    // The scene is const, so the split gets a copy, and this same copy is uploaded once the split
    // has returned.
    std::vector<uint32_t> indices = source.indices;
    {
        // The vertices are written into the driver's memory on a thread of their own while
        // this one builds the split tree: both only read the scene. The split stays on this
        // thread, so that its large temporary goes back where it came from.
        KOVGLVertexFill fill(source, mesh.perVertexColor, indices.size() / 3 >= kOverlappedSplitTriangles);
        mesh.chunks = KOVGLSplitMesh(source.positions, indices, ChunkTrianglesFor(indices.size() / 3));
        // The vertices must be complete before the buffer is used, and the array buffer binding
        // made above has to stay in place until then.
        fill.Finish();
    }
    // A mesh without chunks is not listed; its GL objects go with the local variable.
    if (mesh.chunks.chunks.empty()) {
        glBindVertexArray(0);
        return;
    }
    // The vertex array stores this binding, so it must be made while that array is bound: the draw
    // binds nothing else.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.Get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(KOVGLMeshVertex);
    Attribute(0, 3, GL_FLOAT, GL_FALSE, stride, offsetof(KOVGLMeshVertex, position));
    Attribute(1, 3, GL_FLOAT, GL_FALSE, stride, offsetof(KOVGLMeshVertex, normal));
    Attribute(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offsetof(KOVGLMeshVertex, color));
    glBindVertexArray(0);
    _meshes.push_back(std::move(mesh));
}

void KOVGLSceneUpload::UploadLines(const KOVScene& scene) {
    std::vector<ScreenVertex> vertices;
    for (const KOVScenePolyline& line : scene.polylines) {
        const size_t n = line.points.size();
        // Four points give three segments, or four when closed. Two points give one even when
        // closed, as the way back would cover the same line.
        const size_t segments = n < 2 ? 0 : (line.closed && n > 2 ? n : n - 1);
        for (size_t i = 0; i < segments; ++i) {
            vertices.push_back(MakeLineVertex(line, i));
            // The remainder leads the closing segment back to the start: with four points, i = 3
            // ends at point 0. Inner points are stored twice, because GL_LINES shares no vertices
            // between segments.
            vertices.push_back(MakeLineVertex(line, (i + 1) % n));
        }
    }
    UploadScreenVertices(_lines, vertices);
}

void KOVGLSceneUpload::UploadPoints(const KOVScene& scene) {
    std::vector<ScreenVertex> vertices;
    // Points leave both face normals at zero.
    for (const KOVScenePoint& point : scene.points)
        vertices.push_back(MakeScreenVertex(point.position, point.color, point.sizePixels));
    UploadScreenVertices(_points, vertices);
}
