/*
 * Checks the system calls behind KOVSystem: environment lookup, the private temporary directory,
 * memory figures, cgroup limits and populating pages. Most tests walk a table and build the state
 * they need, either environment variables through ScopedEnv or files below a TempDir, then compare
 * what the call reports. The environment is shared by the whole process, so these tests must not
 * run at the same time on several threads of it.
 */
#include "KOVSystem.h"
#include "ScopedEnv.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(SystemEnv, GetEnvGivesTheTextOrNull) {
    {
        // Each setting lives in its own block, so one ScopedEnv is gone before the next one
        // touches the same variable.
        ScopedEnv set("KOV_TEST_VARIABLE", "some value");
        ASSERT_NE(KOVGetEnv("KOV_TEST_VARIABLE"), nullptr);
        EXPECT_STREQ(KOVGetEnv("KOV_TEST_VARIABLE"), "some value");
    }
    {
        ScopedEnv empty("KOV_TEST_VARIABLE", "");
        ASSERT_NE(KOVGetEnv("KOV_TEST_VARIABLE"), nullptr) << "set but empty is still set";
        EXPECT_STREQ(KOVGetEnv("KOV_TEST_VARIABLE"), "");
    }
    ScopedEnv unset("KOV_TEST_VARIABLE", nullptr);
    EXPECT_EQ(KOVGetEnv("KOV_TEST_VARIABLE"), nullptr);
    EXPECT_EQ(KOVGetEnv(nullptr), nullptr);
}

// Being a void helper, a failed ASSERT here leaves only this function; the calling test carries on
// with its own checks.
void expectPrivateDirectory(const std::string& withSlash) {
    ASSERT_GT(withSlash.size(), 1u);
    ASSERT_EQ(withSlash.back(), '/');
    struct stat info {};
    // The trailing slash has to go first: with it, lstat would follow a symbolic link and describe
    // the target, and the check for a real directory would prove nothing.
    ASSERT_EQ(::lstat(withSlash.substr(0, withSlash.size() - 1).c_str(), &info), 0) << withSlash;
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << withSlash << " is a real directory, not a link";
    // The mask 07777 takes in the setuid, setgid and sticky bits as well, so these must be clear
    // too.
    EXPECT_EQ(info.st_mode & 07777, 0700u) << withSlash;
    EXPECT_EQ(info.st_uid, ::geteuid()) << withSlash;
}

// Named after the effective user, the same id that expectPrivateDirectory compares the owner with.
// For user 1000 it is kovvis-1000.
std::string usualLeaf() {
    return "kovvis-" + std::to_string(::geteuid());
}

// What is at $TMPDIR/kovvis-UID before the call, and whether it may be used.
enum class Prepared { Nothing, OpenDirectory, SymbolicLink, ForeignOwner, RegularFile };

// Where used is false, the call must still return a private directory, only not the prepared one.
const struct {
    const char* name;
    Prepared prepared;
    bool used;
} TempDirCases[] = {
    {"created_when_missing", Prepared::Nothing, true},
    {"own_open_directory_made_private", Prepared::OpenDirectory, true},
    {"symbolic_link_refused", Prepared::SymbolicLink, false},
    {"directory_of_another_user_refused", Prepared::ForeignOwner, false},
    {"regular_file_refused", Prepared::RegularFile, false},
};

TEST(SystemTempDirectory, IsPrivateToTheUserAndRefusesWhatOthersPrepared) {
    for (const auto& c : TempDirCases) {
        SCOPED_TRACE(c.name);
        // Uses continue and not GTEST_SKIP, which would leave the whole test and drop the cases
        // that follow.
        if (c.prepared == Prepared::ForeignOwner && ::geteuid() != 0) {
            std::cout << "skipped " << c.name << ": only root can give a directory to another user\n";
            continue;
        }
        // New directories for every case, so nothing prepared for one case is found by the next.
        TempDir base, elsewhere;
        const std::string usual = base.file(usualLeaf());
        switch (c.prepared) {
        case Prepared::Nothing:
            break;
        case Prepared::OpenDirectory:
            ASSERT_EQ(::mkdir(usual.c_str(), 0700), 0);
            // mkdir's mode is cut down by the umask, so 0777 is set separately to be sure the
            // directory really starts open to everyone.
            ASSERT_EQ(::chmod(usual.c_str(), 0777), 0);
            break;
        case Prepared::SymbolicLink:
            fs::create_directory_symlink(elsewhere.path(), usual);
            break;
        case Prepared::ForeignOwner:
            ASSERT_EQ(::mkdir(usual.c_str(), 0700), 0);
            ASSERT_EQ(::chown(usual.c_str(), 65534, 65534), 0);
            break;
        case Prepared::RegularFile:
            std::ofstream(usual) << "not a directory";
            break;
        }
        // The runtime directory is preferred over TMPDIR, so it has to be unset for the prepared
        // entry to be looked at.
        ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
        ScopedEnv tmp("TMPDIR", (base.path() + "/").c_str()); // a trailing '/' is fine too
        const std::string dir = KOVGetTempDirectory().str();
        expectPrivateDirectory(dir);
        if (c.used) {
            EXPECT_EQ(dir, usual + "/");
            continue;
        }
        EXPECT_NE(dir, usual + "/");
        // rfind with position 0 tests only the start of the string, so this says that dir does not
        // lie below elsewhere.
        EXPECT_NE(dir.rfind(elsewhere.path(), 0), 0u) << "the link was not followed";
        struct stat info {};
        // lstat again, to look at the prepared entry itself: a refused link must still be a link,
        // and a refused directory must keep its owner and mode.
        ASSERT_EQ(::lstat(usual.c_str(), &info), 0);
        if (c.prepared == Prepared::SymbolicLink) {
            EXPECT_TRUE(S_ISLNK(info.st_mode));
            EXPECT_EQ(fs::status(elsewhere.path()).permissions(), fs::perms::owner_all) << "target untouched";
        }
        if (c.prepared == Prepared::ForeignOwner) {
            EXPECT_EQ(info.st_uid, 65534u) << "left to its owner";
            EXPECT_EQ(info.st_mode & 07777, 0700u);
        }
    }
}

TEST(SystemTempDirectory, PrefersTheRuntimeDirectoryAndIsStable) {
    TempDir runtimeBase, tmpBase;
    ScopedEnv runtime("XDG_RUNTIME_DIR", runtimeBase.path().c_str());
    ScopedEnv tmp("TMPDIR", tmpBase.path().c_str());
    const std::string first = KOVGetTempDirectory().str();
    EXPECT_EQ(first, runtimeBase.file(usualLeaf()) + "/");
    EXPECT_EQ(KOVGetTempDirectory().str(), first) << "every grab finds the same directory";
    expectPrivateDirectory(first);
    // Overrides the same variable a second time. It is destroyed before the first override, so the
    // two unwind in reverse order. With the runtime base unusable, TMPDIR is next in line.
    ScopedEnv relative("XDG_RUNTIME_DIR", "relative/path");
    EXPECT_EQ(KOVGetTempDirectory().str(), tmpBase.file(usualLeaf()) + "/") << "a relative base is skipped";
}

// result starts at a value that no test accepts as success.
struct MemoryInfo {
    uint64_t total = 0, free = 0, swap = 0, available = 0, resident = 0, peak = 0;
    int result = -1;
};

MemoryInfo readMemoryInfo() {
    MemoryInfo m;
    m.result = KOVSysGetMemoryInfo(&m.total, &m.free, &m.swap, &m.available, &m.resident, &m.peak);
    return m;
}

TEST(SystemMemory, ReportsPlausibleFiguresAndTakesNullOutputs) {
    // An override left in the environment would replace the available figure and could break the
    // comparison with total.
    ScopedEnv unset("KOV_FREE_MEMORY_BYTES", nullptr);
    const MemoryInfo m = readMemoryInfo();
    ASSERT_EQ(m.result, 0);
    EXPECT_GT(m.total, 0u);
    EXPECT_LE(m.free, m.total);
    EXPECT_GT(m.available, 0u);
    EXPECT_LE(m.available, m.total);
    EXPECT_GT(m.resident, 0u);
    EXPECT_GE(m.peak, m.resident);
    EXPECT_EQ(KOVSysGetMemoryInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

// The text must be digits only and fit 64 bits. A bare strtoull would be too lenient: it skips the
// blank in " 12", wraps "-5" to a huge number and stops quietly at the k of "12kB".
const struct {
    const char* text;
    std::optional<uint64_t> reported; // none: ignored, the real figure is reported
} OverrideCases[] = {
    {"12345", 12345},
    {"0", 0},
    {"18446744073709551615", UINT64_MAX},
    {"", std::nullopt},
    {"abc", std::nullopt},
    {"-5", std::nullopt},
    {"12kB", std::nullopt},
    {" 12", std::nullopt},
    {"18446744073709551616", std::nullopt}, // one past the largest
};

TEST(SystemMemory, FreeMemoryOverrideIsHonouredAndGarbageIgnored) {
    for (const auto& c : OverrideCases) {
        SCOPED_TRACE(std::string("KOV_FREE_MEMORY_BYTES=\"") + c.text + "\"");
        ScopedEnv set("KOV_FREE_MEMORY_BYTES", c.text);
        const MemoryInfo m = readMemoryInfo();
        ASSERT_EQ(m.result, 0);
        // Tests whether a figure is expected at all, not whether it is nonzero: the case "0" holds
        // a value and must be reported as 0.
        if (c.reported) {
            EXPECT_EQ(m.available, *c.reported);
        } else {
            // The real figure changes from call to call, so an ignored override can only be
            // checked against a range.
            EXPECT_GT(m.available, 0u);
            EXPECT_LE(m.available, m.total);
        }
    }
}

// Room is the limit minus the usage, where inactive file cache does not count as usage: 1000 -
// (900 - 500) = 600. With several levels the smallest room wins: 10000 - 2000 = 8000 in the leaf,
// 5000 - 4000 = 1000 in the parent, so 1000. Usage above the limit gives 0 and must not wrap
// round.
const struct {
    const char* name;
    // Lines in the form of /proc/self/cgroup: hierarchy id, controllers, path. An empty controller
    // list marks version 2; version 1 has to be found by "memory" in the list, also when it shares
    // a line with others.
    const char* selfCgroup;
    // For version 1 the stat file holds two similar keys and the total_ one counts: 2000 - (500 -
    // 100) = 1600. For a version 2 path that does not exist, the files at the mount itself are
    // used: 800 - 100 = 700.
    std::vector<std::pair<const char*, const char*>> files; // under the mount
    // UINT64_MAX means that no usable limit was found, as with "max", an unreadable number or a
    // missing usage file.
    uint64_t room;
} CgroupCases[] = {
    {"v2_leaf_limit", "0::/a/b\n", {{"a/b/memory.max", "1000\n"}, {"a/b/memory.current", "300\n"}}, 700},
    {"v2_parent_limit_binds",
     "0::/a/b\n",
     {{"a/b/memory.max", "max\n"},
      {"a/b/memory.current", "10\n"},
      {"a/memory.max", "5000\n"},
      {"a/memory.current", "1000\n"}},
     4000},
    {"v2_smallest_room_wins",
     "0::/a/b/\n",
     {{"a/b/memory.max", "10000"},
      {"a/b/memory.current", "2000"},
      {"a/memory.max", "5000"},
      {"a/memory.current", "4000"}},
     1000},
    {"v2_unlimited", "0::/a\n", {{"a/memory.max", "max\n"}, {"a/memory.current", "123\n"}}, UINT64_MAX},
    {"v2_usage_over_limit", "0::/a\n", {{"a/memory.max", "100\n"}, {"a/memory.current", "150\n"}}, 0},
    {"v2_inactive_file_cache_is_room",
     "0::/a\n",
     {{"a/memory.max", "1000"},
      {"a/memory.current", "900"},
      {"a/memory.stat", "anon 100\ninactive_file 500\n"}},
     600},
    {"v2_group_missing_under_namespace_mount",
     "0::/not/here\n",
     {{"memory.max", "800\n"}, {"memory.current", "100\n"}},
     700},
    {"v1_memory_controller",
     "9:name=systemd:/\n4:memory:/grp\n1:cpu:/\n0::/\n",
     {{"memory/grp/memory.limit_in_bytes", "2000\n"},
      {"memory/grp/memory.usage_in_bytes", "500\n"},
      {"memory/grp/memory.stat", "inactive_file 999\ntotal_inactive_file 100\n"}},
     1600},
    {"v1_combined_controllers",
     "3:cpu,memory:/grp\n",
     {{"memory/grp/memory.limit_in_bytes", "4096"}, {"memory/grp/memory.usage_in_bytes", "96"}},
     4000},
    {"v1_unlimited_is_a_huge_number",
     "4:memory:/\n",
     {{"memory/memory.limit_in_bytes", "9223372036854771712"}, {"memory/memory.usage_in_bytes", "100"}},
     9223372036854771612ull},
    {"garbage_limit_ignored",
     "0::/a\n",
     {{"a/memory.max", "12abc\n"}, {"a/memory.current", "1\n"}},
     UINT64_MAX},
    {"no_usage_file_ignored", "0::/a\n", {{"a/memory.max", "100\n"}}, UINT64_MAX},
    {"no_memory_lines", "2:cpu:/x\nnonsense\n", {{"memory/x/memory.limit_in_bytes", "1"}}, UINT64_MAX},
};

TEST(SystemMemory, CgroupRoomIsTheSmallestLimitLeftUnderUsage) {
    for (const auto& c : CgroupCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string mount = dir.file("cgroup");
        for (const auto& [path, text] : c.files) {
            // The parent directories must exist before writing, since ofstream does not create
            // them and would fail without a word.
            const fs::path file = fs::path(mount) / path;
            fs::create_directories(file.parent_path());
            // The temporary stream is closed at the end of the statement, so the text is on disk
            // before the call reads it.
            std::ofstream(file) << text;
        }
        std::ofstream(dir.file("self_cgroup")) << c.selfCgroup;
        EXPECT_EQ(KOVCgroupMemoryRoom(dir.file("self_cgroup").c_str(), mount.c_str()), c.room);
    }
    // Paths that cannot be read, and null paths, count as "no limit" and not as "no memory".
    EXPECT_EQ(KOVCgroupMemoryRoom("/nonexistent/cgroup", "/nonexistent"), UINT64_MAX);
    EXPECT_EQ(KOVCgroupMemoryRoom(nullptr, nullptr), UINT64_MAX);
}

// Pages of a fresh mapping made resident without a byte changed; a range that starts and ends
// inside pages only takes the whole pages within it, and the bytes around it stay as written.
TEST(SystemMemory, PopulatedPagesAreResidentAndKeepTheirBytes) {
    // Asked from the system because pages are not 4096 bytes everywhere; all offsets below are
    // multiples or fractions of it.
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t pages = 8;
    // A private anonymous mapping reads as zeros and gets physical pages only when touched, which
    // is what makes residency observable here.
    void* mapping = ::mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(mapping);
    std::memset(bytes, 0x5a, 10); // the first page written; the others untouched
    // mincore fills one byte per page, and its lowest bit says whether the page is resident. The
    // check inside is an EXPECT because ASSERT cannot be used in a function that returns a value.
    auto resident = [&] {
        std::vector<unsigned char> in(pages);
        EXPECT_EQ(::mincore(mapping, pages * page, in.data()), 0);
        std::vector<bool> flags(pages);
        for (size_t i = 0; i < pages; ++i)
            flags[i] = (in[i] & 1) != 0;
        return flags;
    };
    ASSERT_FALSE(resident()[3]);
    // From inside page 0 to inside page 6: pages 1 to 5 are whole.
    if (!KOVSysPopulatePages(bytes + 5, 6 * page - 5 + page / 2)) {
        ::munmap(mapping, pages * page);
        // GTEST_SKIP returns from the test, so the mapping has to be released before it.
        GTEST_SKIP() << "this kernel cannot populate pages (before Linux 5.14)";
    }
    // The range ended 6.5 pages into the mapping. With pages of 4096 bytes that is byte 26624, in
    // the middle of page 6, which starts at 24576.
    const std::vector<bool> after = resident();
    for (size_t i = 1; i <= 5; ++i)
        EXPECT_TRUE(after[i]) << "page " << i;
    EXPECT_FALSE(after[6]) << "a page only partly in the range is left to its first write";
    EXPECT_FALSE(after[7]);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(bytes[i], 0x5a) << i;
    // Must come after the residency checks: reading the untouched pages faults them in, and pages
    // 6 and 7 would then look populated.
    for (size_t i = 10; i < pages * page; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_TRUE(KOVSysPopulatePages(bytes + 1, 10)) << "no whole page in the range: nothing to do";
    EXPECT_FALSE(KOVSysPopulatePages(nullptr, page));
    ::munmap(mapping, pages * page);
}

} // namespace
