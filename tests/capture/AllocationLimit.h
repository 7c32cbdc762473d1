#pragma once

#include <cstddef>

// While an object of this class lives, every operator new of more than `largest` bytes in this
// program throws std::bad_alloc, as it would under a memory limit. The C allocator is left
// alone (the pixel images and the GL driver use it), and so are smaller requests, so that the
// failure lands on the large buffers: a GL read-back, a mesh upload. The test program that
// links AllocationLimit.cpp has its global operator new replaced; no other program is touched.
class KOVScopedAllocationLimit {
public:
    explicit KOVScopedAllocationLimit(size_t largest);
    ~KOVScopedAllocationLimit();
    KOVScopedAllocationLimit(const KOVScopedAllocationLimit&) = delete;
    KOVScopedAllocationLimit& operator=(const KOVScopedAllocationLimit&) = delete;

    // Requests refused since this object was made.
    long Refused() const;

private:
    long _refusedBefore;
};
