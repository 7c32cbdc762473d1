/*
 * Turns the visible part of a chunked mesh into as few draw calls as its index order allows. Visit
 * walks the split tree, Take gathers neighbouring nodes into a pending index run, and Flush sends
 * that run to GL.
 */
#include "KOVGLChunkDrawer.h"

#include "KOVGLHeaders.h"
#include "KOVGLStatistics.h"

size_t KOVGLChunkDrawer::Draw() {
    if (!_mesh.nodes.empty()) {
        if (_frustum)
            Visit(0);
        else
            Take(_mesh.nodes[0]);
    }
    // The last run is still pending after the walk and would be lost without this call.
    Flush();
    KOVGLStatistics::CountChunks(_drawnChunks, _culledChunks);
    return _indices;
}

void KOVGLChunkDrawer::Visit(int index) {
    const KOVGLChunkNode& node = _mesh.nodes[static_cast<size_t>(index)];
    const KOVGLFrustum::Side side = _frustum->Classify(node.min, node.max);
    if (side == KOVGLFrustum::Side::Outside) {
        _culledChunks += node.chunkCount;
    } else if (side == KOVGLFrustum::Side::Inside || node.left < 0) {
        Take(node);
    } else {
        Visit(node.left);
        Visit(node.right);
    }
}

void KOVGLChunkDrawer::Take(const KOVGLChunkNode& node) {
    const KOVGLMeshChunk& first = _mesh.chunks[node.firstChunk];
    const KOVGLMeshChunk& last = _mesh.chunks[node.firstChunk + node.chunkCount - 1];
    // With a pending run 0..300, a node starting at index 300 and ending at 450 extends it to
    // 0..450; a node starting at 600 instead first draws the pending run, then begins its own.
    if (_runEnd != first.firstIndex || _runEnd == _runStart) {
        Flush();
        _runStart = first.firstIndex;
    }
    _runEnd = last.firstIndex + last.indexCount;
    _drawnChunks += node.chunkCount;
}

void KOVGLChunkDrawer::Flush() {
    if (_runEnd > _runStart) {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_runEnd - _runStart), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(_runStart * sizeof(uint32_t)));
        _indices += _runEnd - _runStart;
    }
    _runStart = _runEnd = 0;
}
