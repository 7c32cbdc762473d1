#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Worker threads that run submitted jobs in any order. Submit waits while `maxPending` jobs
// are queued, so a producer faster than the workers holds a bounded amount of their input;
// Wait returns when every job submitted so far has run. The destructor waits, then joins.
// Threads the system refuses to start are done without: the pool runs on those it got, and
// with none Submit runs the job on the caller's thread.
class KOVTaskPool {
public:
    KOVTaskPool(int threads, size_t maxPending);
    ~KOVTaskPool();
    KOVTaskPool(const KOVTaskPool&) = delete;
    KOVTaskPool& operator=(const KOVTaskPool&) = delete;

    void Submit(std::function<void()> job);
    void Wait();
    size_t Threads() const { return _threads.size(); }

private:
    void Work();

    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<std::function<void()>> _jobs;
    size_t _running = 0;
    size_t _maxPending;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};
