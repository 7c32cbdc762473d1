#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Cores this process may run on (its CPU affinity, which containers and taskset narrow), at
// least 1.
int KOVAllowedCores();

// Runs `encode(i)` for i in [0, count) on `threads` worker threads and `consume(i)` on the
// calling thread in increasing order as soon as strip i is done, so a file is written in order
// while later strips are still being encoded. At most `window` strips are encoded ahead of the
// one being consumed, which bounds the memory held by finished, unwritten strips. Returns false
// as soon as `consume` does (the workers then stop taking new strips).
bool KOVRunStripsInOrder(size_t count, int threads, size_t window, const std::function<void(size_t)>& encode,
                         const std::function<bool(size_t)>& consume);
