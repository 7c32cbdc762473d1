/*
 * Fills the buffer bound to GL_ARRAY_BUFFER with interleaved mesh vertices, if possible on a
 * second thread while the caller goes on. The constructor allocates and maps the store and may
 * start the writer; Finish waits for it, unmaps, and falls back to staged copies. All GL calls
 * stay on the caller's thread, and the same buffer must be bound again whenever Finish or the
 * destructor runs.
 */
#include "KOVGLVertexFill.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <vector>

namespace {
// Vertices staged at a time where the buffer cannot be mapped (about 2 MiB).
constexpr size_t kStagingVertices = 1u << 16;

unsigned char ToByte(float value) {
    // Clamping comes first, as converting a float outside the byte's range is undefined; adding
    // 0.5 rounds, so 0.5 becomes 128.
    return static_cast<unsigned char>(std::clamp(value, 0.f, 1.f) * 255.f + 0.5f);
}
} // namespace

void KOVGLStoreColor(const KOVColor& color, unsigned char out[4]) {
    out[0] = ToByte(color.r);
    out[1] = ToByte(color.g);
    out[2] = ToByte(color.b);
    out[3] = ToByte(color.a);
}

// Whole vertices only: 10 position floats make 3 vertices, and 9 normal floats are then enough.
KOVGLVertexFill::KOVGLVertexFill(const KOVSceneMesh& source, bool perVertexColor, bool threaded)
    : _source(source), _perVertexColor(perVertexColor),
      _hasNormals(source.normals.size() >= source.positions.size() / 3 * 3),
      _count(source.positions.size() / 3) {
    const size_t bytes = _count * sizeof(KOVGLMeshVertex);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STATIC_DRAW);
    if (_count == 0)
        return;
    _mapped = static_cast<KOVGLMeshVertex*>(glMapBufferRange(
        GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
    if (!_mapped || !threaded)
        return;
    try {
        _writer = std::thread([this] { Interleave(0, _count, _mapped); });
    } catch (const std::system_error&) {
        // No thread to be had: Finish writes the vertices itself.
    }
}

KOVGLVertexFill::~KOVGLVertexFill() {
    // The writer must end before the unmapping takes its memory away, and destroying a joinable
    // std::thread would end the program.
    if (_writer.joinable())
        _writer.join();
    Unmap();
}

void KOVGLVertexFill::Finish() {
    bool written = false;
    if (_writer.joinable()) {
        _writer.join();
        written = true;
    }
    if (_mapped) {
        if (!written)
            Interleave(0, _count, _mapped);
        // GL may say on unmapping that the store was lost meanwhile: then it is written again.
        _mapped = nullptr;
        if (glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE)
            return;
    }
    FillStaged();
}

void KOVGLVertexFill::Unmap() {
    if (!_mapped)
        return;
    _mapped = nullptr;
    glUnmapBuffer(GL_ARRAY_BUFFER);
}

void KOVGLVertexFill::FillStaged() const {
    if (_count == 0)
        return;
    std::vector<KOVGLMeshVertex> block(std::min(_count, kStagingVertices));
    // The last block may be shorter: 150000 vertices go as 65536, 65536 and 18928.
    for (size_t first = 0; first < _count; first += block.size()) {
        const size_t count = std::min(block.size(), _count - first);
        Interleave(first, count, block.data());
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * sizeof(KOVGLMeshVertex)),
                        static_cast<GLsizeiptr>(count * sizeof(KOVGLMeshVertex)), block.data());
    }
}

void KOVGLVertexFill::Interleave(size_t first, size_t count, KOVGLMeshVertex* out) const {
    unsigned char uniform[4];
    KOVGLStoreColor(_source.color, uniform);
    for (size_t k = 0; k < count; ++k) {
        const size_t i = first + k;
        // Put together locally and stored in one go, since out may be memory mapped for writing
        // only.
        KOVGLMeshVertex vertex;
        std::memcpy(vertex.position, &_source.positions[i * 3], sizeof(vertex.position));
        if (_hasNormals)
            std::memcpy(vertex.normal, &_source.normals[i * 3], sizeof(vertex.normal));
        else
            vertex.normal[0] = vertex.normal[1] = vertex.normal[2] = 0.f; // shaded as facing the light
        if (_perVertexColor)
            KOVGLStoreColor(_source.colors[i], vertex.color);
        else
            std::memcpy(vertex.color, uniform, sizeof(uniform));
        out[k] = vertex;
    }
}
