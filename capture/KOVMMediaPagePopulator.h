#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

// Backs a fresh composition's pages with memory on threads of its own, from its first line
// on, while the tiles are drawn. The kernel clears every page it hands out: left to the first
// write, that clearing and a fault per page fall on the thread that places the tiles, and
// cost it more than the copying itself. The bytes are never written here, so the tile loop
// may place tiles in any page at any time. Stops and joins when it goes.
class KOVMMediaPagePopulator {
public:
    KOVMMediaPagePopulator(unsigned char* pixels, size_t bytes);
    ~KOVMMediaPagePopulator();
    KOVMMediaPagePopulator(const KOVMMediaPagePopulator&) = delete;
    KOVMMediaPagePopulator& operator=(const KOVMMediaPagePopulator&) = delete;

private:
    void Populate(size_t first);

    unsigned char* _pixels;
    size_t _bytes;
    std::atomic<bool> _stop{false};
    std::vector<std::thread> _threads;
};
