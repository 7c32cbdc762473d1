#include "KOVGLSceneUpload.h"

#include "KOVGLStatistics.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {
struct MeshVertex {
    float position[3];
    float normal[3];
    unsigned char color[4];
};

// Lines and points share one vertex layout: position, colour, size in pixels.
struct ScreenVertex {
    float position[3];
    unsigned char color[4];
    float size;
};

unsigned char ToByte(float value) {
    return static_cast<unsigned char>(std::clamp(value, 0.f, 1.f) * 255.f + 0.5f);
}

void StoreColor(const KOVColor& color, unsigned char out[4]) {
    out[0] = ToByte(color.r);
    out[1] = ToByte(color.g);
    out[2] = ToByte(color.b);
    out[3] = ToByte(color.a);
}

ScreenVertex MakeScreenVertex(const KOVMathPointf& p, const KOVColor& color, float size) {
    ScreenVertex vertex{{p.x, p.y, p.z}, {0, 0, 0, 0}, size};
    StoreColor(color, vertex.color);
    return vertex;
}

void Attribute(GLuint location, GLint size, GLenum type, GLboolean normalised, GLsizei stride, size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, type, normalised, stride, reinterpret_cast<const void*>(offset));
}

void UploadScreenVertices(KOVGLSceneUpload::Primitives& target, const std::vector<ScreenVertex>& vertices) {
    target.count = static_cast<GLsizei>(vertices.size());
    if (vertices.empty())
        return;
    target.vertexArray = KOVGLMakeVertexArray();
    target.vertices = KOVGLMakeBuffer();
    glBindVertexArray(target.vertexArray.Get());
    glBindBuffer(GL_ARRAY_BUFFER, target.vertices.Get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ScreenVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = sizeof(ScreenVertex);
    Attribute(0, 3, GL_FLOAT, GL_FALSE, stride, offsetof(ScreenVertex, position));
    Attribute(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offsetof(ScreenVertex, color));
    Attribute(2, 1, GL_FLOAT, GL_FALSE, stride, offsetof(ScreenVertex, size));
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
    return std::clamp(triangles / TargetChunks, MinChunkTriangles, MaxChunkTriangles);
}

void KOVGLSceneUpload::UploadMesh(const KOVSceneMesh& source) {
    const size_t vertexCount = source.positions.size() / 3;
    std::vector<uint32_t> indices = source.indices;
    Mesh mesh;
    mesh.chunks = KOVGLSplitMesh(source.positions, indices, ChunkTrianglesFor(indices.size() / 3));
    mesh.lit = source.lit;
    mesh.color = source.color;
    mesh.perVertexColor = source.colors.size() >= vertexCount && vertexCount > 0;
    std::vector<MeshVertex> vertices(vertexCount);
    const bool hasNormals = source.normals.size() >= vertexCount * 3;
    for (size_t i = 0; i < vertexCount; ++i) {
        MeshVertex& vertex = vertices[i];
        std::memcpy(vertex.position, &source.positions[i * 3], sizeof(vertex.position));
        if (hasNormals)
            std::memcpy(vertex.normal, &source.normals[i * 3], sizeof(vertex.normal));
        else
            vertex.normal[0] = vertex.normal[1] = vertex.normal[2] = 0.f; // shaded as facing the light
        StoreColor(mesh.perVertexColor ? source.colors[i] : source.color, vertex.color);
    }
    if (mesh.chunks.chunks.empty())
        return;
    mesh.vertexArray = KOVGLMakeVertexArray();
    mesh.vertices = KOVGLMakeBuffer();
    mesh.indices = KOVGLMakeBuffer();
    glBindVertexArray(mesh.vertexArray.Get());
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices.Get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.Get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    Attribute(0, 3, GL_FLOAT, GL_FALSE, stride, offsetof(MeshVertex, position));
    Attribute(1, 3, GL_FLOAT, GL_FALSE, stride, offsetof(MeshVertex, normal));
    Attribute(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offsetof(MeshVertex, color));
    glBindVertexArray(0);
    _meshes.push_back(std::move(mesh));
}

void KOVGLSceneUpload::UploadLines(const KOVScene& scene) {
    std::vector<ScreenVertex> vertices;
    for (const KOVScenePolyline& line : scene.polylines) {
        const size_t n = line.points.size();
        const size_t segments = n < 2 ? 0 : (line.closed && n > 2 ? n : n - 1);
        for (size_t i = 0; i < segments; ++i) {
            vertices.push_back(MakeScreenVertex(line.points[i], line.color, line.widthPixels));
            vertices.push_back(MakeScreenVertex(line.points[(i + 1) % n], line.color, line.widthPixels));
        }
    }
    UploadScreenVertices(_lines, vertices);
}

void KOVGLSceneUpload::UploadPoints(const KOVScene& scene) {
    std::vector<ScreenVertex> vertices;
    for (const KOVScenePoint& point : scene.points)
        vertices.push_back(MakeScreenVertex(point.position, point.color, point.sizePixels));
    UploadScreenVertices(_points, vertices);
}
