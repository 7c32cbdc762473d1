/*
 * Encodes numbered strips on worker threads while the calling thread hands them to `consume`
 * strictly in index order. Workers claim indices from a shared counter, encode outside the lock
 * and flag the strip done. The caller waits for each flag in turn, consumes the strip and so moves
 * the window on. A false from `consume` stops further claims and becomes the result.
 */
#include "KOVStripPool.h"

#include <sched.h>

#include <algorithm>
#include <system_error>

int KOVAllowedCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    // The standard lets hardware_concurrency() return 0 when the count is unknown, hence the floor
    // of 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

bool KOVRunStripsInOrder(size_t count, int threads, size_t window, const std::function<void(size_t)>& encode,
                         const std::function<bool(size_t)>& consume) {
    window = std::max<size_t>(window, 1);
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<char> done(count, 0);
    size_t next = 0;     // the next strip a worker takes
    size_t consumed = 0; // strips handed to `consume`
    bool stop = false;

    auto work = [&] {
        for (;;) {
            size_t i;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // Bounds the strips encoded but not yet consumed: with window 4 and consumed 2,
                // strips 2 to 5 may start and strip 6 waits until strip 2 is consumed.
                changed.wait(lock, [&] { return stop || next >= count || next < consumed + window; });
                if (stop || next >= count)
                    return;
                i = next++;
            }
            encode(i);
            {
                std::lock_guard<std::mutex> lock(mutex);
                done[i] = 1;
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    const size_t workerCount = std::min<size_t>(static_cast<size_t>(std::max(1, threads)), count);
    // Short of memory or of threads the system may start fewer workers than asked, even none:
    // the strips are then encoded by those that started, or here.
    try {
        for (size_t t = 0; t < workerCount; ++t)
            workers.emplace_back(work);
    } catch (const std::system_error&) {
    }

    bool ok = true;
    for (size_t i = 0; i < count && ok; ++i) {
        // With no worker started nobody else would set done[i], and the wait below would never
        // end.
        if (workers.empty()) {
            encode(i);
            done[i] = 1;
        }
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return done[i] != 0; });
        }
        ok = consume(i);
        {
            std::lock_guard<std::mutex> lock(mutex);
            consumed = i + 1;
            stop = !ok;
        }
        changed.notify_all();
    }
    for (std::thread& worker : workers)
        worker.join();
    return ok;
}
