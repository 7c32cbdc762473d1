// The task pool runs every job it is given, on the threads the system let it start: under an
// address-space limit that leaves room for a few thread stacks, or for none, it once ended the
// process through std::terminate.
#include "KOVTaskPool.h"
#include "AddressSpace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace {

// Runs in the death test's child: limits the address space to what is mapped and `room`
// more, then gives a pool of 32 threads 1000 jobs. Exits 0 when every job ran and fewer
// threads than asked started (the limit did bite), 1 otherwise.
[[noreturn]] void RunPoolWithRoomFor(uint64_t room) {
    if (!KOVLimitAddressSpaceToRoomFor(room))
        std::_Exit(2);
    std::atomic<int> ran{0};
    size_t threads = 0;
    {
        KOVTaskPool pool(32, 8);
        threads = pool.Threads();
        for (int i = 0; i < 1000; ++i)
            pool.Submit([&ran] { ++ran; });
        pool.Wait();
    }
    std::_Exit(ran == 1000 && threads < 32 ? 0 : 1);
}

TEST(TaskPoolDeathTest, RunsEveryJobOnTheThreadsItGot) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve far more address space than the limit leaves";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr uint64_t kMiB = 1 << 20;
    // Room for a few default thread stacks (8 MiB each), and for none.
    EXPECT_EXIT(RunPoolWithRoomFor(40 * kMiB), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(RunPoolWithRoomFor(2 * kMiB), ::testing::ExitedWithCode(0), "");
}

} // namespace
