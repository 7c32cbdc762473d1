#pragma once

#include "KOVGLHeaders.h"
#include "KOVScene.h"

#include <cstddef>
#include <thread>

// A mesh vertex as the vertex buffer holds it.
struct KOVGLMeshVertex {
    float position[3];
    float normal[3];
    unsigned char color[4];
};

// A colour as the vertex buffers hold it: four bytes, 0 to 255.
void KOVGLStoreColor(const KOVColor& color, unsigned char out[4]);

// Fills the bound GL_ARRAY_BUFFER with a mesh's vertices, written straight into the driver's
// memory where it can be mapped (no interleaved copy of the mesh on our side), on a thread of
// its own when `threaded`, so that the caller can do other work meanwhile; GL is called on the
// constructing thread only. Finish() completes the buffer; a fill never finished (an exception
// on the way) is still waited for and unmapped, so nothing writes after it is gone.
class KOVGLVertexFill {
public:
    KOVGLVertexFill(const KOVSceneMesh& source, bool perVertexColor, bool threaded);
    ~KOVGLVertexFill();
    KOVGLVertexFill(const KOVGLVertexFill&) = delete;
    KOVGLVertexFill& operator=(const KOVGLVertexFill&) = delete;

    void Finish();

private:
    // Vertices [first, first + count) of the mesh as the buffer holds them, into `out`.
    void Interleave(size_t first, size_t count, KOVGLMeshVertex* out) const;
    // Where the buffer could not be mapped, or lost its store: block by block through a
    // small buffer.
    void FillStaged() const;
    void Unmap();

    const KOVSceneMesh& _source;
    const bool _perVertexColor;
    const bool _hasNormals;
    const size_t _count;
    KOVGLMeshVertex* _mapped = nullptr;
    std::thread _writer;
};
