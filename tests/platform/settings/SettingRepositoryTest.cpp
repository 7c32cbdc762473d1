/*
 * Checks the repository's behaviour as seen from one process: where the file goes, which arguments
 * are refused, how types and counts are matched, and what a save keeps. The usual path is to point
 * the environment at a temporary directory, fetch the writable object, write, save, and read back
 * through the separate read-only object, so that the result has passed through the file. Files
 * written directly with writeWholeFile stand in for other programs. Refusals are checked twice, by
 * the returned status and by start values that must still be in the caller's variables.
 */
#include "ConfigHome.h"
#include "KOVSettingRepository.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sys/stat.h>

namespace {

// Calling this again also fetches again: the object is the same for the same name, and its unsaved
// writes remain.
KOVSettingRepository* writable(const char* name = "Capture") {
    return KOVSettingRepository::GetRepository(name, 0, 1, nullptr);
}

// A second object on the same file, refreshed from the disk: what another process would read.
KOVSettingRepository* reader(const char* name = "Capture") {
    return KOVSettingRepository::GetRepository(name, 0, 0, nullptr);
}

// Only a non-null pointer is needed, since the calls under test must refuse it without using it.
// The static variable keeps the address valid after the return.
KOVSettingController* someController() {
    static int anything;
    return reinterpret_cast<KOVSettingController*>(&anything);
}

} // namespace

TEST(SettingRepositoryLocation, FollowsXdgConfigHomeThenHome) {
    TempDir home;
    TempDir xdg;
    // Stays in force for the whole test, so the first blocks also show that XDG_CONFIG_HOME wins
    // while HOME is usable.
    ScopedEnv homeEnv("HOME", home.path().c_str());
    {
        ScopedEnv xdgEnv("XDG_CONFIG_HOME", xdg.path().c_str());
        ASSERT_NE(writable(), nullptr);
        EXPECT_EQ(writable()->GetFilePath(), xdg.path() + "/KOVVisTiling/Capture.json");
    }
    {
        // Trailing slashes must be trimmed: a directory "/tmp/x//" has to give
        // "/tmp/x/KOVVisTiling/Capture.json", or the string comparison fails.
        const std::string slashed = xdg.path() + "//";
        ScopedEnv xdgEnv("XDG_CONFIG_HOME", slashed.c_str());
        EXPECT_EQ(writable()->GetFilePath(), xdg.path() + "/KOVVisTiling/Capture.json");
    }
    // Unset, empty and relative values of XDG_CONFIG_HOME all fall back to HOME.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        ScopedEnv xdgEnv("XDG_CONFIG_HOME", value);
        ASSERT_NE(writable(), nullptr) << (value ? value : "(unset)");
        EXPECT_EQ(writable()->GetFilePath(), home.path() + "/.config/KOVVisTiling/Capture.json");
    }
}

TEST(SettingRepositoryLocation, NoConfigDirectoryGivesNull) {
    const struct {
        const char* xdg;
        const char* home;
    } cases[] = {{nullptr, nullptr}, {"", ""}, {"relative", "also/relative"}, {nullptr, ""}};
    for (const auto& c : cases) {
        // Both variables are overridden in every case, because a HOME taken from the environment
        // of the test run would supply a directory and hide the null result.
        ScopedEnv xdgEnv("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv homeEnv("HOME", c.home);
        EXPECT_EQ(writable(), nullptr)
            << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
    }
}

TEST(SettingRepositoryLocation, RefusesBadArguments) {
    // Provides a usable directory, so a null result below comes from the arguments and not from a
    // missing location.
    ConfigHome config;
    // Each row spoils one argument of the valid call ("Capture", 0, 1, null), so a failure points
    // at the check for that argument. The dot is refused anywhere in a name, which rules out ".."
    // and names that already carry the extension.
    const struct {
        const char* name;
        int scope;
        int access;
        bool controller;
    } cases[] = {
        {"", 0, 1, false},        {"a/b", 0, 1, false},          {"..", 0, 1, false},
        {".hidden", 0, 1, false}, {"Capture.json", 0, 1, false}, {"sp ace", 0, 1, false},
        {"Capture", 1, 1, false}, {"Capture", 0, 2, false},      {"Capture", 0, -1, false},
        {"Capture", 0, 1, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KOVSettingRepository::GetRepository(c.name, c.scope, c.access,
                                                      c.controller ? someController() : nullptr),
                  nullptr)
            << "name '" << c.name << "' scope " << c.scope << " access " << c.access;
    // The name limit is inclusive: 128 characters pass and 129 do not.
    EXPECT_EQ(KOVSettingRepository::GetRepository(std::string(129, 'a'), 0, 1, nullptr), nullptr);
    EXPECT_NE(KOVSettingRepository::GetRepository(std::string(128, 'a'), 0, 1, nullptr), nullptr);
}

TEST(SettingRepository, SameNameGivesSameObjectAndNoFileUntilSaved) {
    ConfigHome config;
    KOVSettingRepository* first = writable();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(writable(), first);
    // Access is part of what identifies an object. Were the two shared, a reader would show
    // unsaved writes and the other tests would prove nothing about the file.
    EXPECT_NE(reader(), first);
    EXPECT_NE(writable("Other"), first);
    // A fetch must not create even the directory.
    EXPECT_FALSE(std::filesystem::exists(config.settingsDir()));
    int value = 7;
    EXPECT_EQ(first->WriteSetting("SaveSettings", &value, 1, 0), KOVSettingStatus::OK);
    // WriteSetting changes memory only; the file appears with SaveRepository.
    EXPECT_FALSE(std::filesystem::exists(config.file("Capture")));
}

TEST(SettingRepository, ValuesSurviveSaveExactly) {
    ConfigHome config;
    // The limits catch a detour through float, where 2147483647 would become 2147483648.
    const int ints[] = {0, 1, -1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    // Chosen to break careless number printing: 0.1f has no exact binary form, denorm_min is the
    // smallest positive float, and -3.4e38 lies close to the lowest one.
    const float floats[] = {0.1f,  91.366905f, 1e-30f, -3.4e38f, std::numeric_limits<float>::denorm_min(),
                            100.0f};
    KOVSettingRepository* repository = writable();
    ASSERT_NE(repository, nullptr);
    for (size_t i = 0; i < std::size(ints); ++i)
        ASSERT_EQ(repository->WriteSetting("int" + std::to_string(i), &ints[i], 1, 0), KOVSettingStatus::OK);
    for (size_t i = 0; i < std::size(floats); ++i)
        ASSERT_EQ(repository->WriteSetting("float" + std::to_string(i), &floats[i], 1, 0),
                  KOVSettingStatus::OK);
    // A list lives under one key and is read back with the same count, unlike the single values
    // above.
    ASSERT_EQ(repository->WriteSetting("floats", floats, int(std::size(floats)), 0), KOVSettingStatus::OK);
    ASSERT_EQ(repository->SaveRepository(nullptr), KOVSettingStatus::OK);

    KOVSettingRepository* other = reader();
    ASSERT_NE(other, nullptr);
    for (size_t i = 0; i < std::size(ints); ++i) {
        // This start value is not among the expected ones, so a read that reports OK without
        // storing anything still fails.
        int got = 12345;
        EXPECT_EQ(other->ReadSetting("int" + std::to_string(i), &got, 1), KOVSettingStatus::OK);
        EXPECT_EQ(got, ints[i]);
    }
    for (size_t i = 0; i < std::size(floats); ++i) {
        float got = 12345.0f;
        EXPECT_EQ(other->ReadSetting("float" + std::to_string(i), &got, 1), KOVSettingStatus::OK);
        // Compares bit patterns, so a change in the last bit fails and no tolerance can hide it.
        EXPECT_EQ(std::memcmp(&got, &floats[i], sizeof got), 0) << got << " != " << floats[i];
    }
    float all[std::size(floats)] = {};
    EXPECT_EQ(other->ReadSetting("floats", all, int(std::size(floats))), KOVSettingStatus::OK);
    EXPECT_EQ(std::memcmp(all, floats, sizeof all), 0);
}

TEST(SettingRepository, UnreadableKeyLeavesTheVariableAlone) {
    ConfigHome config;
    KOVSettingRepository* repository = writable();
    ASSERT_NE(repository, nullptr);
    const int two[] = {1, 2};
    const float half = 0.5f;
    ASSERT_EQ(repository->WriteSetting("pair", two, 2, 0), KOVSettingStatus::OK);
    ASSERT_EQ(repository->WriteSetting("real", &half, 1, 0), KOVSettingStatus::OK);
    ASSERT_EQ(repository->SaveRepository(nullptr), KOVSettingStatus::OK);

    // The count is part of the type: "pair" holds two ints, so asking for 1 or 3 gives WrongType,
    // as does asking for floats. Bad arguments are reported ahead of the lookup, so "real" with
    // count 0 gives BadArgument although the key exists.
    const struct {
        const char* key;
        bool asFloat;
        int count;
        KOVSettingStatus status;
    } cases[] = {
        {"absent", false, 1, KOVSettingStatus::NotFound}, {"absent", true, 1, KOVSettingStatus::NotFound},
        {"pair", false, 1, KOVSettingStatus::WrongType},  {"pair", false, 3, KOVSettingStatus::WrongType},
        {"pair", true, 2, KOVSettingStatus::WrongType},   {"real", false, 1, KOVSettingStatus::WrongType},
        {"real", true, 0, KOVSettingStatus::BadArgument}, {"", false, 1, KOVSettingStatus::BadArgument},
    };
    // One object holds the values it was given and the other parsed them from the file; both must
    // answer alike.
    for (KOVSettingRepository* r : {repository, reader()}) {
        for (const auto& c : cases) {
            // Three elements cover the largest count asked for, so a read that stores values
            // before checking the count shows up in the array.
            int i[3] = {-9, -9, -9};
            float f[3] = {-9.0f, -9.0f, -9.0f};
            const KOVSettingStatus status =
                c.asFloat ? r->ReadSetting(c.key, f, c.count) : r->ReadSetting(c.key, i, c.count);
            EXPECT_EQ(status, c.status) << c.key << " count " << c.count;
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(i[k], -9) << c.key;
                EXPECT_EQ(f[k], -9.0f) << c.key;
            }
        }
    }
}

TEST(SettingRepository, RefusesWritesItCouldNotReadBack) {
    ConfigHome config;
    KOVSettingRepository* repository = writable();
    ASSERT_NE(repository, nullptr);
    const int one = 1;
    // JSON has no notation for NaN or infinity, so these must be stopped at the write and not at
    // the save.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (float f : bad)
        EXPECT_EQ(repository->WriteSetting("x", &f, 1, 0), KOVSettingStatus::BadArgument) << f;
    // The last argument must be 0; any valid value written with 1 there is refused.
    EXPECT_EQ(repository->WriteSetting("x", &one, 1, 1), KOVSettingStatus::BadArgument);
    // The cast gives the null a type, since WriteSetting accepts both int and float pointers.
    EXPECT_EQ(repository->WriteSetting("x", static_cast<const int*>(nullptr), 1, 0),
              KOVSettingStatus::BadArgument);
    EXPECT_EQ(repository->WriteSetting("x", &one, 0, 0), KOVSettingStatus::BadArgument);
    EXPECT_EQ(repository->WriteSetting("", &one, 1, 0), KOVSettingStatus::BadArgument);
    EXPECT_EQ(repository->SaveRepository(someController()), KOVSettingStatus::BadArgument);
    int got = -9;
    // A refused write must leave no entry behind, not even an empty one.
    EXPECT_EQ(repository->ReadSetting("x", &got, 1), KOVSettingStatus::NotFound);

    KOVSettingRepository* readOnly = reader();
    // The arguments are valid here, so the refusal comes from the access the object was fetched
    // with.
    EXPECT_EQ(readOnly->WriteSetting("x", &one, 1, 0), KOVSettingStatus::ReadOnly);
    EXPECT_EQ(readOnly->SaveRepository(nullptr), KOVSettingStatus::ReadOnly);
    EXPECT_FALSE(std::filesystem::exists(config.file("Capture")));
}

TEST(SettingRepository, AKeyTakesTheTypeLastWritten) {
    ConfigHome config;
    KOVSettingRepository* repository = writable();
    const int n = 3;
    const float f = 2.5f;
    ASSERT_EQ(repository->WriteSetting("k", &n, 1, 0), KOVSettingStatus::OK);
    // The second write replaces type and value together.
    ASSERT_EQ(repository->WriteSetting("k", &f, 1, 0), KOVSettingStatus::OK);
    ASSERT_EQ(repository->SaveRepository(nullptr), KOVSettingStatus::OK);
    int asInt = -1;
    float asFloat = -1.0f;
    // There is no conversion: the stored 2.5 is not cut down to 2 for an int reader.
    EXPECT_EQ(reader()->ReadSetting("k", &asInt, 1), KOVSettingStatus::WrongType);
    EXPECT_EQ(reader()->ReadSetting("k", &asFloat, 1), KOVSettingStatus::OK);
    EXPECT_EQ(asFloat, 2.5f);
}

TEST(SettingRepository, UnsavedWritesOutliveAFetchAndFailedSave) {
    ConfigHome config;
    KOVSettingRepository* repository = writable();
    const int n = 42;
    ASSERT_EQ(repository->WriteSetting("k", &n, 1, 0), KOVSettingStatus::OK);
    // Fetching refreshes from the disk, where "k" does not exist yet, so this is where a pending
    // write could get lost.
    ASSERT_EQ(writable(), repository);
    int got = 0;
    EXPECT_EQ(repository->ReadSetting("k", &got, 1), KOVSettingStatus::OK);
    EXPECT_EQ(got, 42);

    // The settings folder cannot be made: a plain file sits where it should be.
    writeWholeFile(config.settingsDir(), "in the way");
    EXPECT_EQ(repository->SaveRepository(nullptr), KOVSettingStatus::IOFailure);
    // With the obstacle gone the retry can create the folder.
    std::filesystem::remove(config.settingsDir());
    got = 0;
    EXPECT_EQ(writable()->ReadSetting("k", &got, 1), KOVSettingStatus::OK);
    EXPECT_EQ(got, 42);
    // No new WriteSetting comes before this save: the failed one must have left the value pending,
    // or the reader below finds nothing.
    EXPECT_EQ(repository->SaveRepository(nullptr), KOVSettingStatus::OK);
    got = 0;
    EXPECT_EQ(reader()->ReadSetting("k", &got, 1), KOVSettingStatus::OK);
    EXPECT_EQ(got, 42);
}

TEST(SettingRepository, SaveKeepsKeysOtherWritersSavedMeanwhile) {
    ConfigHome config;
    KOVSettingRepository* first = writable();
    const int mine = 1;
    ASSERT_EQ(first->WriteSetting("mine", &mine, 1, 0), KOVSettingStatus::OK);
    // Another process saves after this one fetched the repository.
    writeWholeFile(config.file("Capture"),
                   R"({"version":1,"settings":{"theirs":{"type":"float","values":[2.5]},
                       "mine":{"type":"int","values":[0]}}})");
    // The save merges with what is on the disk now. "theirs" is taken over from the file, while
    // for "mine" the pending 1 beats the 0 stored there.
    ASSERT_EQ(first->SaveRepository(nullptr), KOVSettingStatus::OK);
    int gotMine = 0;
    float gotTheirs = 0;
    EXPECT_EQ(reader()->ReadSetting("mine", &gotMine, 1), KOVSettingStatus::OK);
    EXPECT_EQ(reader()->ReadSetting("theirs", &gotTheirs, 1), KOVSettingStatus::OK);
    EXPECT_EQ(gotMine, 1);
    EXPECT_EQ(gotTheirs, 2.5f);
    // The fetch sees what the others saved; the first repository saw it through its save.
    gotTheirs = 0;
    EXPECT_EQ(first->ReadSetting("theirs", &gotTheirs, 1), KOVSettingStatus::OK);
}

TEST(SettingRepository, EntriesItCannotReadAreKeptThroughASave) {
    ConfigHome config;
    // Each entry fails in its own way: an unknown type, an int above 2147483647, a float above
    // about 3.4e38, a list without values, and a member that is not an object.
    const char* foreign[] = {R"("note":{"type":"string","values":["hello"]})",
                             R"("big":{"type":"int","values":[99999999999]})",
                             R"("huge":{"type":"float","values":[1e300]})",
                             R"("empty":{"type":"int","values":[]})", R"("bare":5)"};
    std::string text = R"({"version":1,"settings":{)";
    for (size_t i = 0; i < std::size(foreign); ++i)
        text += (i ? "," : "") + std::string(foreign[i]);
    text += "}}";
    writeWholeFile(config.file("Capture"), text);

    KOVSettingRepository* repository = writable();
    // Valid JSON with odd entries is not an unreadable file. Treating it as one would set the
    // whole file aside and lose the good settings with it.
    EXPECT_FALSE(repository->HasUnreadableFile());
    for (const char* key : {"note", "big", "huge", "empty", "bare"}) {
        int i = -9;
        float f = -9;
        // Any status but OK will do, since the test does not fix which reason is given for which
        // entry.
        EXPECT_NE(repository->ReadSetting(key, &i, 1), KOVSettingStatus::OK) << key;
        EXPECT_NE(repository->ReadSetting(key, &f, 1), KOVSettingStatus::OK) << key;
        EXPECT_EQ(i, -9);
        EXPECT_EQ(f, -9);
    }
    const int n = 1;
    ASSERT_EQ(repository->WriteSetting("SaveSettings", &n, 1, 0), KOVSettingStatus::OK);
    ASSERT_EQ(repository->SaveRepository(nullptr), KOVSettingStatus::OK);
    const std::string saved = readWholeFile(config.file("Capture"));
    // Numbers and spacing are searched in the form the writer prints them, so 1e300 comes back as
    // 1e+300 and a colon is followed by a space. A change of output layout breaks these strings
    // without any data being lost.
    for (const char* needle :
         {"\"hello\"", "99999999999", "1e+300", "\"empty\"", "\"bare\": 5", "SaveSettings"})
        EXPECT_NE(saved.find(needle), std::string::npos) << needle << " missing from\n" << saved;
}

// A member nested as deep as a file may be is read and kept through a save like any other.
TEST(SettingRepository, MemberNestedToTheLimitIsKeptThroughASave) {
    ConfigHome config;
    // The file's object and its settings object add two levels to these 62, which makes 64. One
    // array more and the file is refused.
    const std::string nested = std::string(62, '[') + std::string(62, ']');
    writeWholeFile(config.file("Capture"),
                   R"({"version":1,"settings":{"SaveSettings":{"type":"int","values":[1]},"extra":)" +
                       nested + "}}");
    KOVSettingRepository* repository = writable();
    ASSERT_FALSE(repository->HasUnreadableFile());
    int flag = 0;
    EXPECT_EQ(repository->ReadSetting("SaveSettings", &flag, 1), KOVSettingStatus::OK);
    EXPECT_EQ(flag, 1);
    // Writing a different key makes the save print the whole file again, nested member included.
    const int two = 2;
    ASSERT_EQ(repository->WriteSetting("Percentage", &two, 1, 0), KOVSettingStatus::OK);
    ASSERT_EQ(repository->SaveRepository(nullptr), KOVSettingStatus::OK);
    std::string text = readWholeFile(config.file("Capture"));
    // The writer may spread the brackets over indented lines, so white space is removed before
    // searching for them as one run.
    text.erase(std::remove_if(text.begin(), text.end(), [](char ch) { return std::isspace(ch) != 0; }),
               text.end());
    // The match needs exactly 62 opening brackets after the key, so a lost or added level fails.
    EXPECT_NE(text.find("\"extra\":" + nested), std::string::npos) << text;
}

TEST(SettingRepository, FilesArePrivateToTheUser) {
    ConfigHome config;
    const int n = 1;
    KOVSettingRepository* repository = writable();
    ASSERT_EQ(repository->WriteSetting("k", &n, 1, 0), KOVSettingStatus::OK);
    ASSERT_EQ(repository->SaveRepository(nullptr), KOVSettingStatus::OK);
    // The keyword struct is required because a function has the same name.
    struct stat info {};
    ASSERT_EQ(stat(config.settingsDir().c_str(), &info), 0);
    // The mask drops the file type bits. Default modes under a common umask of 022 would give 0755
    // here and 0644 for the file, so both must be restricted on purpose.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(config.file("Capture").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Only the file and the writers' lock remain: no temporary file.
    EXPECT_EQ(config.entries(), (std::vector<std::string>{".Capture.lock", "Capture.json"}));
}
