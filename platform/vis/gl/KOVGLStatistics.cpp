/*
 * Keeps process-wide atomic tallies that start at zero and only grow, so a caller measures a piece
 * of work by the difference between two readings.
 */
#include "KOVGLStatistics.h"

#include <atomic>

namespace {
std::atomic<uint64_t> uploads{0};
std::atomic<uint64_t> drawnChunks{0};
std::atomic<uint64_t> culledChunks{0};
std::atomic<uint64_t> draws{0};
std::atomic<uint64_t> triangles{0};
} // namespace

uint64_t KOVGLStatistics::GetUploadCount() {
    return uploads.load();
}
uint64_t KOVGLStatistics::GetDrawnChunkCount() {
    return drawnChunks.load();
}
uint64_t KOVGLStatistics::GetCulledChunkCount() {
    return culledChunks.load();
}
uint64_t KOVGLStatistics::GetDrawCount() {
    return draws.load();
}
void KOVGLStatistics::CountUpload() {
    uploads.fetch_add(1);
}
// The two additions are separate: a reader on another thread can see the new drawn count with the
// old culled one.
void KOVGLStatistics::CountChunks(uint64_t drawn, uint64_t culled) {
    drawnChunks.fetch_add(drawn);
    culledChunks.fetch_add(culled);
}
void KOVGLStatistics::CountDraw() {
    draws.fetch_add(1);
}
uint64_t KOVGLStatistics::GetDrawnTriangleCount() {
    return triangles.load();
}
void KOVGLStatistics::CountTriangles(uint64_t count) {
    triangles.fetch_add(count);
}
