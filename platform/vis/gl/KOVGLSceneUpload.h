#pragma once

#include "KOVGLCamera.h"
#include "KOVGLHandle.h"
#include "KOVGLMeshChunker.h"
#include "KOVScene.h"

#include <vector>

// A scene's geometry in GL memory: one vertex and index buffer per mesh, split into culled
// chunks; all polylines as one list of segments, all points as one list. Labels stay on the
// CPU side (a copy): they are laid out in pixels for every draw.
class KOVGLSceneUpload {
public:
    // Triangles per chunk: a mesh is cut into about TargetChunks pieces, so that a tile of a
    // finely tiled capture draws little more than its share. The split tree lets a camera take
    // or skip whole subtrees, and visible chunks next to each other are drawn in one call, so a
    // whole frame still costs a handful of tests and calls.
    static constexpr size_t TargetChunks = 16384;
    static constexpr size_t MinChunkTriangles = 48;
    static constexpr size_t MaxChunkTriangles = 16384;
    static size_t ChunkTrianglesFor(size_t triangles);

    explicit KOVGLSceneUpload(const KOVScene& scene);

    struct Mesh {
        KOVGLVertexArray vertexArray;
        KOVGLBuffer vertices;
        KOVGLBuffer indices;
        KOVGLMeshChunks chunks;
        bool lit = true;
        bool perVertexColor = false;
        KOVColor color;
    };
    struct Primitives {
        KOVGLVertexArray vertexArray;
        KOVGLBuffer vertices;
        GLsizei count = 0;
    };

    const std::vector<Mesh>& Meshes() const { return _meshes; }
    const Primitives& Lines() const { return _lines; }
    const Primitives& Points() const { return _points; }
    const std::vector<KOVSceneLabel>& Labels() const { return _labels; }
    const KOVGLSceneBounds& Bounds() const { return _bounds; }

private:
    void UploadMesh(const KOVSceneMesh& source);
    void UploadLines(const KOVScene& scene);
    void UploadPoints(const KOVScene& scene);

    std::vector<Mesh> _meshes;
    Primitives _lines;
    Primitives _points;
    std::vector<KOVSceneLabel> _labels;
    KOVGLSceneBounds _bounds;
};
