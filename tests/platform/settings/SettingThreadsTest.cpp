/*
 * Runs four writer threads and one reader thread on the same settings file, then checks the last
 * value of every writer. The writers share one object but use separate keys, so a save by one must
 * not drop what another has stored.
 */
#include "ConfigHome.h"
#include "KOVSettingRepository.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

// Threads of one process sharing a repository: every write is kept and every read is whole.
TEST(SettingThreads, WritersAndReadersOfOneRepository) {
    ConfigHome config;
    constexpr int kWriters = 4;
    constexpr int kSaves = 25;
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w)
        threads.emplace_back([w] {
            const std::string key = "writer" + std::to_string(w);
            for (int i = 1; i <= kSaves; ++i) {
                KOVSettingRepository* repository =
                    KOVSettingRepository::GetRepository("Capture", 0, 1, nullptr);
                ASSERT_NE(repository, nullptr);
                repository->WriteSetting(key, &i, 1, 0);
                repository->SaveRepository(nullptr);
            }
        });
    // Needs no lock: only the reader thread changes it, and the main thread looks at it after the
    // join.
    int unreadable = 0;
    threads.emplace_back([&unreadable] {
        for (int i = 0; i < 100; ++i) {
            KOVSettingRepository* repository = KOVSettingRepository::GetRepository("Capture", 0, 0, nullptr);
            unreadable += repository && repository->HasUnreadableFile() ? 1 : 0;
        }
    });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(unreadable, 0);
    KOVSettingRepository* repository = KOVSettingRepository::GetRepository("Capture", 0, 0, nullptr);
    for (int w = 0; w < kWriters; ++w) {
        int value = 0;
        EXPECT_EQ(repository->ReadSetting("writer" + std::to_string(w), &value, 1), KOVSettingStatus::OK);
        // Each writer counts up to 25, so a smaller number means a later write was lost or
        // overwritten by an older one.
        EXPECT_EQ(value, kSaves) << "writer " << w;
    }
}
