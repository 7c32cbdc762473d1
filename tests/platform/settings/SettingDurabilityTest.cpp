/*
 * Checks that the settings file stays whole when writers are killed or compete, and that a file
 * nobody can parse is kept instead of overwritten. Forked children play the other programs, while
 * the parent reads through a read-only repository and inspects the directory entries by name. A
 * ConfigHome is made before any fetch or fork, so parent and children work on the same directory.
 * Generation numbers tie the helpers together: saveGeneration stamps one number on every key, and
 * generationOnDisk accepts the file only if all of them agree.
 */
#include "ConfigHome.h"
#include "KOVSettingRepository.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Access 1 gives the object that may write and save. Within one process the same arguments return
// the same object, so repeated calls share pending writes.
KOVSettingRepository* writable() {
    return KOVSettingRepository::GetRepository("Capture", 0, 1, nullptr);
}

// Access 0 gives a separate object, refreshed from the disk on each fetch, so what it returns
// comes from the file and not from the writer's memory.
KOVSettingRepository* reader() {
    return KOVSettingRepository::GetRepository("Capture", 0, 0, nullptr);
}

// A name shorter than the prefix compares unequal, so no length check is needed. The order of
// names is kept.
std::vector<std::string> withPrefix(const std::vector<std::string>& names, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& name : names)
        if (name.compare(0, prefix.size(), prefix) == 0)
            found.push_back(name);
    return found;
}

// A child process running body; returns its id. The child never returns into the test runner.
template <typename Body> pid_t spawn(Body body) {
    // Only the calling thread exists in the child, so call this while the test has no other
    // threads: a lock held by one of them would stay locked in the child.
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(60); // a stuck child must not outlive a broken test
        body();
        // Skips exit handlers and the flushing of stdio buffers copied from the parent, which
        // would otherwise print the parent's pending output twice.
        _exit(0);
    }
    return pid;
}

// Gives the exit code, or 128 plus the signal number: SIGKILL is 9 and gives 137, the SIGALRM from
// spawn is 14 and gives 142. A failed wait gives -1.
int waitExitCode(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// One generation of the file: every key holds the generation number, and a long list makes
// a save take long enough to be caught in the middle.
constexpr int kKeys = 8;
constexpr int kBulk = 40000;

void saveGeneration(KOVSettingRepository* repository, int generation) {
    // A float holds whole numbers exactly up to 16,777,216. The last round starts at 4,000,000, so
    // the exact comparison in generationOnDisk works.
    std::vector<float> bulk(kBulk, float(generation));
    for (int k = 0; k < kKeys; ++k)
        repository->WriteSetting("key" + std::to_string(k), &generation, 1, 0);
    repository->WriteSetting("bulk", bulk.data(), kBulk, 0);
    repository->SaveRepository(nullptr);
}

// The generation the file holds, or -1 when it is not one whole generation.
int generationOnDisk() {
    KOVSettingRepository* repository = reader();
    if (!repository || repository->HasUnreadableFile())
        return -1;
    // key0 supplies the reference value that the other keys and the bulk list must match.
    int generation = -1;
    if (repository->ReadSetting("key0", &generation, 1) != KOVSettingStatus::OK)
        return -1;
    for (int k = 1; k < kKeys; ++k) {
        int value = -1;
        if (repository->ReadSetting("key" + std::to_string(k), &value, 1) != KOVSettingStatus::OK ||
            value != generation)
            return -1;
    }
    // Generations start at 0, so an element left at -1 counts as a mismatch.
    std::vector<float> bulk(kBulk, -1.0f);
    if (repository->ReadSetting("bulk", bulk.data(), kBulk) != KOVSettingStatus::OK)
        return -1;
    for (float f : bulk)
        if (f != float(generation))
            return -1;
    return generation;
}

} // namespace

TEST(SettingDurability, WriterKilledMidSaveLeavesOldOrNewFile) {
    ConfigHome config;
    // A complete file must exist before the first kill: a child may die before its first save, and
    // the round would then find nothing to read.
    saveGeneration(writable(), 0);
    ASSERT_EQ(generationOnDisk(), 0);

    // The fixed seed repeats the same delays on each run, though scheduling still shifts where a
    // kill lands.
    std::mt19937 random(20261222);
    int lastSeen = 0;
    int killsWithTemporaryLeft = 0;
    constexpr int kRounds = 40;
    for (int round = 0; round < kRounds; ++round) {
        // Round 0 counts from 100000, round 1 from 200000 and so on, so a later child writes
        // higher numbers than an earlier one and an old file coming back shows as a drop.
        const int first = (round + 1) * 100000;
        const pid_t child = spawn([first] {
            KOVSettingRepository* repository = writable();
            for (int generation = first;; ++generation)
                saveGeneration(repository, generation);
        });
        // Must come before the kill: fork returns -1 on failure, and kill(-1, SIGKILL) would hit
        // every process this user may signal.
        ASSERT_GT(child, 0);
        if (round % 2 == 0) {
            // Kill it wherever it is after a few saves...
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<int>(15000, 40000)(random)));
        } else {
            // ...or as soon as it is seen writing a new file.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            // The leading and trailing dots of the prefix leave out both Capture.json and
            // .Capture.lock, so only temporary files match.
            while (withPrefix(config.entries(), ".Capture.json.").empty() &&
                   std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
        }
        kill(child, SIGKILL);
        // Code 137 shows the child was still running when killed. A crash or the alarm would give
        // another number.
        ASSERT_EQ(waitExitCode(child), 128 + SIGKILL);

        if (!withPrefix(config.entries(), ".Capture.json.").empty())
            ++killsWithTemporaryLeft;
        const int generation = generationOnDisk();
        // Equal is allowed, since a child killed before finishing a save leaves the previous
        // generation. A torn file gives -1 and fails.
        ASSERT_GE(generation, lastSeen) << "round " << round << ": the file is torn or went back in time";
        lastSeen = generation;
    }
    // The test only proves something if kills landed while a new file was being written.
    EXPECT_GT(killsWithTemporaryLeft, 0) << "no kill caught a save in the middle";
    RecordProperty("kills_mid_write", killsWithTemporaryLeft);

    // The next save clears what the killed writers left, and no file was set aside.
    saveGeneration(writable(), lastSeen + 1);
    EXPECT_EQ(generationOnDisk(), lastSeen + 1);
    EXPECT_EQ(config.entries(), (std::vector<std::string>{".Capture.lock", "Capture.json"}));
}

TEST(SettingDurability, TwoProcessesSavingAtOnceKeepBothKeys) {
    ConfigHome config;
    constexpr int kSaves = 60;
    // The inner lambda copies only the pointer, which stays valid because the keys are string
    // literals.
    auto writer = [](const char* key) {
        return [key] {
            KOVSettingRepository* repository = writable();
            for (int i = 1; i <= kSaves; ++i) {
                // Each process fetches anew, as the dialog does: its view may be stale by the
                // time it saves.
                repository = writable();
                repository->WriteSetting(key, &i, 1, 0);
                // Both processes end on 60, so whichever saves last, the final value is 60. The
                // keys "a" and "b" survive only if each save carries over what the other process
                // stored.
                repository->WriteSetting("shared", &i, 1, 0);
                // Code 3 carries a failed save to the parent, which expects 0.
                if (repository->SaveRepository(nullptr) != KOVSettingStatus::OK)
                    _exit(3);
            }
        };
    };
    const pid_t a = spawn(writer("a"));
    const pid_t b = spawn(writer("b"));
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    // Meanwhile every read sees a whole file.
    int unreadableReads = 0;
    // These reads may start before either child has saved, so a file that does not exist yet must
    // not count as unreadable.
    for (int i = 0; i < 200; ++i) {
        KOVSettingRepository* repository = reader();
        unreadableReads += repository->HasUnreadableFile() ? 1 : 0;
    }
    EXPECT_EQ(waitExitCode(a), 0);
    EXPECT_EQ(waitExitCode(b), 0);
    EXPECT_EQ(unreadableReads, 0);

    KOVSettingRepository* repository = reader();
    ASSERT_FALSE(repository->HasUnreadableFile());
    for (const char* key : {"a", "b", "shared"}) {
        int value = -1;
        EXPECT_EQ(repository->ReadSetting(key, &value, 1), KOVSettingStatus::OK) << key;
        EXPECT_EQ(value, kSaves) << key;
    }
    EXPECT_EQ(config.entries(), (std::vector<std::string>{".Capture.lock", "Capture.json"}));
}

// A repository file with a member of `depth` nested arrays besides a readable setting.
std::string withNestedMember(int depth) {
    // The two enclosing objects add two levels: depth 63 makes 65 and is refused, while 62 makes
    // 64 and is still read.
    return R"({"version":1,"settings":{"SaveSettings":{"type":"int","values":[1]},"extra":)" +
           std::string(size_t(depth), '[') + std::string(size_t(depth), ']') + "}}";
}

TEST(SettingDurability, UnreadableFileReadsEmptyAndIsSetAsideNotOverwritten) {
    // The text is a std::string with an explicit length because the binary case starts with a zero
    // byte; as a C string it would look empty.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"not JSON", "SaveSettings=1\n"},
        {"truncated", R"({"version":1,"settings":{"SaveSettings":{"type":"int","values":[1)"},
        {"array", "[1,2,3]"},
        {"newer format", R"({"version":2,"settings":{}})"},
        {"no version", R"({"settings":{"SaveSettings":{"type":"int","values":[1]}}})"},
        {"settings not an object", R"({"version":1,"settings":[]})"},
        {"empty", ""},
        {"binary", std::string("\0\xff\xfe{\x01", 5)},
        {"bad UTF-8", "{\"version\":1,\"settings\":{\"\xc3\x28\":{\"type\":\"int\",\"values\":[1]}}}"},
        // Writing such a file back would recurse 200,000 deep.
        {"member nested without bound", withNestedMember(200000)},
        {"member nested one level too deep", withNestedMember(63)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case keeps the count of set-aside copies below at exactly one.
        ConfigHome config;
        writeWholeFile(config.file("Capture"), c.text);
        KOVSettingRepository* repository = writable();
        ASSERT_NE(repository, nullptr);
        EXPECT_TRUE(repository->HasUnreadableFile());
        // The odd start value shows whether a failed read touched the variable.
        int flag = -9;
        EXPECT_EQ(repository->ReadSetting("SaveSettings", &flag, 1), KOVSettingStatus::NotFound);
        EXPECT_EQ(flag, -9);
        EXPECT_EQ(readWholeFile(config.file("Capture")), c.text) << "reading changed the file";

        const int one = 1;
        // Nothing has moved so far; the save is what renames the bad file and puts a new one in
        // its place.
        ASSERT_EQ(repository->WriteSetting("SaveSettings", &one, 1, 0), KOVSettingStatus::OK);
        ASSERT_EQ(repository->SaveRepository(nullptr), KOVSettingStatus::OK);
        const std::string aside = repository->GetSetAsidePath();
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(readWholeFile(aside), c.text) << "the unreadable file was not kept as it was";
        EXPECT_EQ(withPrefix(config.entries(), "Capture.json.corrupt-").size(), 1u);
        EXPECT_FALSE(repository->HasUnreadableFile());
        flag = -9;
        EXPECT_EQ(reader()->ReadSetting("SaveSettings", &flag, 1), KOVSettingStatus::OK);
        EXPECT_EQ(flag, 1);
    }
}

TEST(SettingDurability, SettingAsideNeverReplacesAnEarlierCopy) {
    ConfigHome config;
    const int one = 1;
    std::vector<std::string> contents = {"first bad", "second bad", "third bad"};
    for (const auto& text : contents) {
        writeWholeFile(config.file("Capture"), text);
        // This is the same object in each pass, so it must notice that the file it saved last time
        // has been replaced by bad text.
        KOVSettingRepository* repository = writable();
        ASSERT_EQ(repository->WriteSetting("k", &one, 1, 0), KOVSettingStatus::OK);
        ASSERT_EQ(repository->SaveRepository(nullptr), KOVSettingStatus::OK);
    }
    std::vector<std::string> kept;
    for (const auto& name : withPrefix(config.entries(), "Capture.json.corrupt-"))
        kept.push_back(readWholeFile(config.settingsDir() + "/" + name));
    // The order of the copies' names need not follow their contents, so both sides are compared in
    // alphabetical order.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first bad", "second bad", "third bad"}));
}

TEST(SettingDurability, UnreadableEntryPathIsSetAsideToo) {
    ConfigHome config;
    // A folder where the file belongs cannot be read as one; it must not be deleted either.
    std::filesystem::create_directories(config.file("Capture"));
    writeWholeFile(config.file("Capture") + "/inside", "keep me");
    KOVSettingRepository* repository = writable();
    EXPECT_TRUE(repository->HasUnreadableFile());
    const int one = 1;
    ASSERT_EQ(repository->WriteSetting("k", &one, 1, 0), KOVSettingStatus::OK);
    ASSERT_EQ(repository->SaveRepository(nullptr), KOVSettingStatus::OK);
    // Finding the inner file under the new path shows that the folder was moved with its contents.
    EXPECT_EQ(readWholeFile(repository->GetSetAsidePath() + "/inside"), "keep me");
    int got = 0;
    EXPECT_EQ(reader()->ReadSetting("k", &got, 1), KOVSettingStatus::OK);
    EXPECT_EQ(got, 1);
}
