#include "KOVMMediaPagePopulator.h"

#include "KOVSystem.h"

#include <algorithm>
#include <system_error>

namespace {
// Two threads keep ahead of the tile loop (one clears about 2 GB/s, a grab of a poster places
// 1 to 1.5 GB/s); more would only queue up on the kernel's page allocator.
constexpr size_t PopulatingThreads = 2;
// Small enough that the first lines are ready almost at once and that a stop is soon seen.
constexpr size_t ChunkBytes = size_t(4) << 20;
// Below this a picture's pages are few: the threads would cost more than they save.
constexpr size_t SmallestPopulated = size_t(64) << 20;
} // namespace

KOVMMediaPagePopulator::KOVMMediaPagePopulator(unsigned char* pixels, size_t bytes)
    : _pixels(pixels), _bytes(bytes) {
    if (!pixels || bytes < SmallestPopulated)
        return;
    try {
        for (size_t t = 0; t < PopulatingThreads; ++t)
            _threads.emplace_back([this, t] { Populate(t); });
    } catch (const std::system_error&) {
        // Fewer threads, or none: the pages left come on first write, as without them.
    }
}

KOVMMediaPagePopulator::~KOVMMediaPagePopulator() {
    _stop.store(true, std::memory_order_relaxed);
    for (std::thread& thread : _threads)
        thread.join();
}

// Chunks first, first + n, first + 2n, ... of the n threads: together they advance from the
// first line, the order in which the tile loop places its rows. A page on the border of two
// chunks is left to its first write.
void KOVMMediaPagePopulator::Populate(size_t first) {
    for (size_t offset = first * ChunkBytes; offset < _bytes; offset += PopulatingThreads * ChunkBytes) {
        if (_stop.load(std::memory_order_relaxed))
            return;
        if (!KOVSysPopulatePages(_pixels + offset, std::min(ChunkBytes, _bytes - offset)))
            return; // the system cannot, or memory ran short: first writes fault as before
    }
}
