/*
 * Runs jobs on worker threads fed from one bounded first-in, first-out queue. One mutex guards the
 * queue, the running count and the stop flag, and one condition variable signals their changes, so
 * each waiter rechecks its own condition. The destructor lets the queue drain before it stops and
 * joins the workers.
 */
#include "KOVTaskPool.h"

#include <algorithm>
#include <new>
#include <system_error>

KOVTaskPool::KOVTaskPool(int threads, size_t maxPending) : _maxPending(std::max<size_t>(1, maxPending)) {
    // A thread the system cannot start (no room for its stack under an address-space limit,
    // a limit on processes) leaves the pool with those it got; with none, Submit runs each
    // job itself.
    try {
        _threads.reserve(static_cast<size_t>(std::max(1, threads)));
        for (int t = 0; t < std::max(1, threads); ++t)
            _threads.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
}

KOVTaskPool::~KOVTaskPool() {
    Wait();
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    for (std::thread& thread : _threads)
        thread.join();
}

void KOVTaskPool::Submit(std::function<void()> job) {
    if (_threads.empty()) {
        job();
        return;
    }
    std::unique_lock<std::mutex> lock(_mutex);
    // Holds the caller back while the queue is full, which bounds the memory that waiting jobs
    // keep.
    _changed.wait(lock, [this] { return _jobs.size() < _maxPending; });
    _jobs.push_back(std::move(job));
    lock.unlock();
    _changed.notify_all();
}

void KOVTaskPool::Wait() {
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait(lock, [this] { return _jobs.empty() && _running == 0; });
}

void KOVTaskPool::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _changed.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            // Stopping alone does not end a worker: it leaves only once the queue is empty.
            if (_jobs.empty())
                return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
            // Counted under the lock that popped the job, so Wait cannot take it for finished.
            ++_running;
        }
        _changed.notify_all();
        job();
        {
            std::lock_guard<std::mutex> lock(_mutex);
            --_running;
        }
        _changed.notify_all();
    }
}
