/*
 * Runs KOVThreads in its two forms, a subclass that overrides Work and a plain function set with
 * SetFunction, and checks what reaches the thread and what comes back. The order is to construct,
 * Run once, Join, and only then read the results. Data is shared without locks: a worker writes to
 * an object owned by the test, and Join makes those writes visible to the reader.
 */
#include "KOVThreads.h"

#include <gtest/gtest.h>

#include <memory>
#include <pthread.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// What a Work call saw, written on the worker thread and read after Join.
struct Seen {
    void* data = nullptr;
    std::string systemName;
    long systemThreadId = 0;
    int calls = 0;
};

class RecordingThread : public KOVThreads {
public:
    // Keeps only a reference to seen, so the Seen object must be declared before the thread and
    // outlive it.
    RecordingThread(const char* name, void* data, Seen& seen)
        : KOVThreads(name, data, -1, 0, 0), _seen(seen) {}
    ~RecordingThread() override { Join(); } // Work uses this object's members

    int Work(void* data) override {
        // Room for the 15 characters Linux keeps, plus the terminating zero.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        _seen.data = data;
        _seen.systemName = name;
        // The kernel's thread id, which is not the same thing as the pthread_t from pthread_self.
        _seen.systemThreadId = static_cast<long>(::syscall(SYS_gettid));
        ++_seen.calls;
        return 42;
    }

private:
    Seen& _seen;
};

// Only the system's copy of a name is cut; GetName must still return all of it.
const struct {
    const char* name;
    const char* systemName; // Linux keeps 15 characters
} NameCases[] = {
    {"tile copy", "tile copy"},
    {"exactly15chars!", "exactly15chars!"},
    {"a tile copy thread with a long name", "a tile copy thr"},
};

TEST(Threads, RunCallsWorkWithTheDataOnANamedThreadAndJoinWaits) {
    for (const auto& c : NameCases) {
        SCOPED_TRACE(c.name);
        int payload = 7;
        Seen seen;
        RecordingThread thread(c.name, &payload, seen);
        EXPECT_STREQ(thread.GetName().CastToCharPtr(), c.name);
        ASSERT_EQ(thread.Run(0), 0);
        // The refused second start must not run Work again either, which the count of 1 after Join
        // confirms.
        EXPECT_EQ(thread.Run(0), -1) << "a thread starts once";
        ASSERT_EQ(thread.Join(), 0);
        EXPECT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.data, &payload);
        EXPECT_EQ(seen.systemName, c.systemName);
        EXPECT_NE(seen.systemThreadId, static_cast<long>(::syscall(SYS_gettid)))
            << "Work ran on its own thread";
        EXPECT_EQ(static_cast<long>(thread.GetThreadId()), seen.systemThreadId);
        EXPECT_EQ(thread.GetThreadReturnCode(), 42);
        EXPECT_EQ(thread.IsRunning(), 0);
        EXPECT_EQ(thread.Join(), 0) << "joining again is harmless";
    }
}

TEST(Threads, JoinWithoutRunReturnsAtOnceAndWorkIsNeverCalled) {
    Seen seen;
    {
        // The inner block also runs the destructor, which joins a thread that was never started,
        // before the count is read.
        RecordingThread thread("idle", nullptr, seen);
        EXPECT_EQ(thread.Join(), 0);
        EXPECT_EQ(thread.GetStatus(), 0);
    }
    EXPECT_EQ(seen.calls, 0);
}

// As the tile copy threads do: many threads at once, each writing only its own slice of one
// buffer with no lock, all joined before the buffer is read.
class SliceThread : public KOVThreads {
public:
    // Covers the half-open range from first to first + count, so slices starting at 0, 1000, 2000
    // touch without overlapping. The buffer is held by reference and must not be resized while
    // threads run, as that could move its elements.
    SliceThread(std::vector<int>& buffer, size_t first, size_t count)
        : KOVThreads("slice", nullptr, -1, 0, 0), _buffer(buffer), _first(first), _count(count) {}
    ~SliceThread() override { Join(); }
    int Work(void*) override {
        for (size_t i = _first; i < _first + _count; ++i)
            _buffer[i] = static_cast<int>(i) * 3;
        return 0;
    }

private:
    std::vector<int>& _buffer;
    size_t _first, _count;
};

TEST(Threads, ConcurrentThreadsWritingDisjointSlicesNeedNoLock) {
    constexpr size_t threads = 12, slice = 1000;
    // Declared before the pool, so if an ASSERT leaves the test early, the threads are joined
    // before the buffer is freed. The filler -1 is never a result, so an element nobody wrote is
    // noticed.
    std::vector<int> buffer(threads * slice, -1);
    std::vector<std::unique_ptr<SliceThread>> pool;
    for (size_t t = 0; t < threads; ++t) {
        pool.push_back(std::make_unique<SliceThread>(buffer, t * slice, slice));
        ASSERT_EQ(pool.back()->Run(0), 0);
    }
    for (auto& thread : pool)
        ASSERT_EQ(thread->Join(), 0);
    for (size_t i = 0; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], static_cast<int>(i) * 3) << i;
}

TEST(Threads, SetFunctionRunsAPlainFunctionInsteadOfWork) {
    int value = 0;
    KOVThreads thread("function", nullptr);
    // The pointer given here, not the constructor's null, reaches the function. It raises value
    // from 0 to 1 and returns 1 + 100, which must come back as the return code 101.
    thread.SetFunction([](void* data) { return ++*static_cast<int*>(data) + 100; }, &value);
    ASSERT_EQ(thread.Run(0), 0);
    ASSERT_EQ(thread.Join(), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(thread.GetThreadReturnCode(), 101);
}

} // namespace
