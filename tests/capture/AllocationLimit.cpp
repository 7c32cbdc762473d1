/*
 * Replaces the global operator new and delete of the program it is linked into, so that large
 * requests can be made to fail on demand. Each form of new goes through Allocate, which holds the
 * size against one limit shared by the whole process; the throwing forms turn its null into
 * std::bad_alloc. A KOVScopedAllocationLimit only sets that limit and reads the count of refusals,
 * so it acts on all threads.
 */
#include "AllocationLimit.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// SIZE_MAX stands for no limit, as no size_t is greater. Both atomics are constant-initialised, so
// allocations made before main already find them set.
std::atomic<size_t> g_largest{SIZE_MAX};
std::atomic<long> g_refused{0};

void* Allocate(size_t size, size_t alignment) {
    // A request of exactly the limit still passes.
    if (size > g_largest.load(std::memory_order_relaxed)) {
        g_refused.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    // malloc(0) may return null, which would be taken for a failure.
    if (size == 0)
        size = 1;
    // The forms without an alignment pass 0 and end here.
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    void* memory = nullptr;
    return ::posix_memalign(&memory, alignment, size) == 0 ? memory : nullptr;
}

void* AllocateOrThrow(size_t size, size_t alignment) {
    if (void* memory = Allocate(size, alignment))
        return memory;
    throw std::bad_alloc();
}

} // namespace

KOVScopedAllocationLimit::KOVScopedAllocationLimit(size_t largest) : _refusedBefore(g_refused.load()) {
    g_largest.store(largest);
}

KOVScopedAllocationLimit::~KOVScopedAllocationLimit() {
    // Lifts the limit altogether instead of restoring an earlier one, so use one object at a time.
    g_largest.store(SIZE_MAX);
}

long KOVScopedAllocationLimit::Refused() const {
    return g_refused.load() - _refusedBefore;
}

// The replaceable global allocation functions, all through the C allocator so that every
// form of delete matches every form of new.
void* operator new(size_t size) {
    return AllocateOrThrow(size, 0);
}
void* operator new[](size_t size) {
    return AllocateOrThrow(size, 0);
}
void* operator new(size_t size, std::align_val_t alignment) {
    return AllocateOrThrow(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment) {
    return AllocateOrThrow(size, static_cast<size_t>(alignment));
}
// Refused requests come back as null here and are counted all the same.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, 0);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, 0);
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<size_t>(alignment));
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, size_t) noexcept {
    std::free(memory);
}
// Memory from posix_memalign is released with free too.
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
