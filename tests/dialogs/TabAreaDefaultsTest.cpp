/*
 * Plays the size dialog against a settings repository on the disk and checks what it takes from
 * there and what it leaves. Store puts values in place, a TabAreaHarness then opens the dialog,
 * which reads them while it is constructed, Play and Act act as the user, and ReadStored opens the
 * repository afresh to see the result. A ConfigHome must exist before either of them, since it
 * decides where the files lie. The flag "SaveSettings" rules the rest: only when it is 1 do the
 * stored resolutions and percentage replace the caller's.
 */
#include "TabAreaHarness.h"

#include "ConfigHome.h"
#include "KOVSettingRepository.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <map>
#include <optional>

namespace {

using A = TabAreaAction;

// What the repository "Capture" holds on the disk, read as another process would.
struct Stored {
    // A key that is absent, or cannot be read as an int, has no entry. Comparing the whole map
    // therefore also proves that nothing else among the int keys asked for was written.
    std::map<std::string, int> ints;
    std::map<std::string, float> floats;
};

// Asks for the six keys by name, so a value stored under another key would not be noticed.
Stored ReadStored() {
    Stored stored;
    // The access type is 0 here and 1 in Store, which writes.
    KOVSettingRepository* repository = KOVSettingRepository::GetRepository("Capture", 0, 0, nullptr);
    // An ASSERT cannot be used in a function that returns a value, so the failure is noted here
    // and the empty result returned by hand.
    EXPECT_NE(repository, nullptr);
    if (!repository)
        return stored;
    // These four are read as ints and the next two as floats. The type is part of the request: a
    // flag stored as a float is not found by an int read.
    for (const char* key : {"SaveSettings", "XpixelWidth", "YpixelHeight", "Percentage"}) {
        int value = 0;
        if (repository->ReadSetting(key, &value, 1) == KOVSettingStatus::OK)
            stored.ints[key] = value;
    }
    for (const char* key : {"X-resolution", "Y-resolution"}) {
        float value = 0;
        if (repository->ReadSetting(key, &value, 1) == KOVSettingStatus::OK)
            stored.floats[key] = value;
    }
    return stored;
}

// Prepares the disk for a dialog that is opened afterwards; one opened earlier has already read
// its values. An ASSERT that fails in here leaves only this function, and the calling test goes
// on.
void Store(const std::map<std::string, int>& ints, const std::map<std::string, float>& floats) {
    KOVSettingRepository* repository = KOVSettingRepository::GetRepository("Capture", 0, 1, nullptr);
    ASSERT_NE(repository, nullptr);
    // The type of the map's value picks the overload of WriteSetting, so an entry must stand in
    // the map of the type it is to be stored as.
    for (const auto& [key, value] : ints)
        repository->WriteSetting(key, &value, 1, 0);
    for (const auto& [key, value] : floats)
        repository->WriteSetting(key, &value, 1, 0);
    // One save after both loops covers the ints and the floats.
    ASSERT_EQ(repository->SaveRepository(nullptr), KOVSettingStatus::OK);
}

// The box's state is 0 when unticked and 0x40000 when ticked, not 1.
int State(TabAreaHarness& h) {
    return h.SaveBox()->GetState();
}

class TabAreaDefaults : public ::testing::Test {
protected:
    // As a member it is set up before the test's body runs and outlives each harness made there.
    ConfigHome _config;
};

TEST_F(TabAreaDefaults, FirstUseShowsTheCallersValuesAndOKWithTheBoxStoresAllSixKeys) {
    TabAreaHarness h(TabAreaArgs{});
    EXPECT_EQ(State(h), 0);
    EXPECT_FLOAT_EQ(h.Editor("XDpiEdt")->GetFloatValue(), 100);
    EXPECT_FLOAT_EQ(h.Editor("YDpiEdt")->GetFloatValue(), 72);
    // Looked at before any action: opening the dialog may read the store but must not create it.
    EXPECT_FALSE(std::filesystem::exists(_config.file("Capture"))) << "construction wrote the store";
    // 150 percent of 1000 x 500 is 1500 x 750. The resolution typed next leaves the pixels alone,
    // so these are the sizes stored.
    h.Play({A::TypeInto("percentEdt", "150"), A::TypeInto("XDpiEdt", "300"), A::Tick(true), A::OK()});
    EXPECT_EQ(h.percent, 150);
    const Stored stored = ReadStored();
    EXPECT_EQ(stored.ints,
              (std::map<std::string, int>{
                  {"SaveSettings", 1}, {"XpixelWidth", 1500}, {"YpixelHeight", 750}, {"Percentage", 150}}));
    // The vertical 72 was never typed. The caller's value is 0, the default 72 takes its place,
    // and OK stores what the dialog holds.
    EXPECT_EQ(stored.floats,
              (std::map<std::string, float>{{"X-resolution", 300.0f}, {"Y-resolution", 72.0f}}));
}

TEST_F(TabAreaDefaults, TheNextDialogStartsFromTheStoredValues) {
    // Closed with OK and the box ticked, so it fills the store for the second dialog.
    TabAreaHarness first(TabAreaArgs{});
    first.Play({A::TypeInto("XDpiEdt", "300"), A::TypeInto("YDpiEdt", "150"),
                A::TypeInto("percentEdt", "200"), A::Tick(true), A::OK()});

    // The caller's resolutions and percentage are ignored now.
    TabAreaHarness second(TabAreaArgs{1000, 500, 72, 50, 60, 4096, 100});
    EXPECT_EQ(State(second), 0x40000);
    // No action has been played yet, so the variable was written during construction.
    EXPECT_EQ(second.percent, 200) << "the caller's variable holds the stored percentage on return";
    EXPECT_FLOAT_EQ(second.Editor("XDpiEdt")->GetFloatValue(), 300);
    EXPECT_FLOAT_EQ(second.Editor("YDpiEdt")->GetFloatValue(), 150);
    EXPECT_EQ(second.Editor("percentEdt")->GetIntegerValue(), 200);
    // 1000 pixels at the stored 300 per inch are about 8.47 cm; the caller's 50 per inch would
    // give 50.8.
    EXPECT_FLOAT_EQ(second.Editor("WidthEdt")->GetFloatValue(), 1000 * 2.54 / 300);
    // The stored percentage changes the reference: 1000 x 500 at 200 percent is 500 x 250.
    second.Act(A::TypeInto("percentEdt", "100"));
    EXPECT_EQ(second.Editor("XpixelEdt")->GetIntegerValue(), 500);
    EXPECT_EQ(second.Editor("YpixelEdt")->GetIntegerValue(), 250);
    second.Act(A::Cancel());
    // Cancel hands back the resolutions in use too, so the caller's 50 and 60 have become the
    // stored ones.
    EXPECT_FLOAT_EQ(second.ioXDpi, 300);
    EXPECT_FLOAT_EQ(second.ioYDpi, 150);
    // Cancel stores the flag as the box shows it, and the box was still ticked.
    EXPECT_EQ(ReadStored().ints.at("SaveSettings"), 1);
}

TEST_F(TabAreaDefaults, TheStoredPercentageReachesTheCallerEvenIfCancelled) {
    Store({{"SaveSettings", 1}, {"Percentage", 200}}, {{"X-resolution", 300}, {"Y-resolution", 150}});
    TabAreaHarness h(TabAreaArgs{});
    EXPECT_EQ(h.percent, 200);
    // The maximum in pixels is the caller's and does not depend on the stored percentage.
    EXPECT_EQ(h.Slider("XpixelSlider")->GetMaximum(), 4096.0f);
    // 1000 pixels at 200 percent make a reference of 500, so the slider ends at 4096 * 100 / 500 =
    // 819.2 and not at 409.6.
    EXPECT_EQ(h.Slider("percentSlider")->GetMaximum(), 4096 * 100 / 500.0f);
    h.Act(A::CloseWindow());
    EXPECT_EQ(h.percent, 200);
}

TEST_F(TabAreaDefaults, UntickingAndCancellingReturnsToTheCallersValuesButKeepsTheStoredOnes) {
    // The size 7 x 8 matches nothing this dialog shows, so a cancel that rewrote the pixels could
    // not go unnoticed.
    Store({{"SaveSettings", 1}, {"Percentage", 200}, {"XpixelWidth", 7}, {"YpixelHeight", 8}},
          {{"X-resolution", 300}, {"Y-resolution", 150}});
    TabAreaHarness first(TabAreaArgs{});
    first.Play({A::Tick(false), A::Cancel()});
    Stored stored = ReadStored();
    // Only the flag follows the box on Cancel; the other values wait in the store for the next
    // time it is ticked and OK pressed.
    EXPECT_EQ(stored.ints.at("SaveSettings"), 0);
    EXPECT_EQ(stored.ints.at("Percentage"), 200);
    EXPECT_EQ(stored.ints.at("XpixelWidth"), 7);
    EXPECT_EQ(stored.floats.at("X-resolution"), 300.0f);

    // With the flag at 0 the stored 200 percent and 300 per inch are passed over, though they are
    // still there.
    TabAreaHarness second(TabAreaArgs{});
    EXPECT_EQ(State(second), 0);
    EXPECT_EQ(second.percent, 100);
    EXPECT_FLOAT_EQ(second.Editor("XDpiEdt")->GetFloatValue(), 100);
    EXPECT_FLOAT_EQ(second.Editor("YDpiEdt")->GetFloatValue(), 72);
}

TEST_F(TabAreaDefaults, OKWithoutTheBoxStoresOnlyTheFlag) {
    Store({{"SaveSettings", 1}, {"Percentage", 200}}, {{"X-resolution", 300}, {"Y-resolution", 150}});
    TabAreaHarness h(TabAreaArgs{});
    h.Play({A::Tick(false), A::TypeInto("XDpiEdt", "99"), A::OK()});
    const Stored stored = ReadStored();
    // The full comparison shows that OK wrote no pixel sizes either, as neither key appears.
    EXPECT_EQ(stored.ints, (std::map<std::string, int>{{"SaveSettings", 0}, {"Percentage", 200}}));
    // The typed 99 did not replace the stored 300, because the box was unticked when OK was
    // pressed.
    EXPECT_EQ(stored.floats,
              (std::map<std::string, float>{{"X-resolution", 300.0f}, {"Y-resolution", 150.0f}}));
}

TEST_F(TabAreaDefaults, CancelWithTheBoxTickedStoresOnlyTheFlag) {
    TabAreaHarness first(TabAreaArgs{});
    first.Play({A::TypeInto("XDpiEdt", "300"), A::Tick(true), A::Cancel()});
    const Stored stored = ReadStored();
    // The typed 300 is missing from the store: ticking the box is remembered on Cancel, the values
    // are not.
    EXPECT_EQ(stored.ints, (std::map<std::string, int>{{"SaveSettings", 1}}));
    EXPECT_TRUE(stored.floats.empty());

    // Saved defaults in use but no resolution saved: each axis takes the caller's, 0 meaning
    // iDefaultDpi, as without saved defaults; the percentage stays the caller's.
    TabAreaHarness second(TabAreaArgs{1000, 500, 96, 0, 200, 4096, 50});
    EXPECT_EQ(State(second), 0x40000);
    EXPECT_FLOAT_EQ(second.Editor("XDpiEdt")->GetFloatValue(), 96);
    EXPECT_FLOAT_EQ(second.Editor("YDpiEdt")->GetFloatValue(), 200);
    EXPECT_EQ(second.percent, 50);
    EXPECT_EQ(second.Editor("percentEdt")->GetIntegerValue(), 50);
}

TEST_F(TabAreaDefaults, OneSavedResolutionIsUsedAndTheOtherAxisTakesTheCallers) {
    // The two axes are decided one by one. With only the vertical value stored, the horizontal one
    // stays at the caller's 100.
    Store({{"SaveSettings", 1}}, {{"Y-resolution", 150}});
    TabAreaHarness h(TabAreaArgs{});
    EXPECT_FLOAT_EQ(h.Editor("XDpiEdt")->GetFloatValue(), 100);
    EXPECT_FLOAT_EQ(h.Editor("YDpiEdt")->GetFloatValue(), 150);
}

// Values this library never writes: each counts as the nearest one it does.
TEST_F(TabAreaDefaults, UnusableStoredValuesCountAsAbsent) {
    // clang-format off
    const struct {
        const char* what;
        // What Store puts in before the dialog opens; the test's name for these values is
        // "unusable", but the repository itself takes them.
        std::map<std::string, int> ints;
        std::map<std::string, float> floats;
        // The flag is judged alone: 2 and -1 leave the box unticked, while a bad resolution or
        // percentage beside a flag of 1 leaves it ticked.
        int state;
        // Each row expects the caller's 100 across, the default 72 down and 100 percent, as if the
        // bad value had not been stored.
        float xDpi;
        float yDpi;
        int percentShown;
    } cases[] = {
        // what                                                 stored ints                                        stored floats                                 state    x dpi y dpi percent
        {"a flag of 2 is no flag",                              {{"SaveSettings", 2}, {"Percentage", 200}},        {{"X-resolution", 300}},                      0,       100,  72,   100},
        {"a flag of -1 is no flag",                             {{"SaveSettings", -1}},                            {{"X-resolution", 300}},                      0,       100,  72,   100},
        {"a resolution of 0 is none",                           {{"SaveSettings", 1}},                             {{"X-resolution", 0}, {"Y-resolution", -5}},  0x40000, 100,  72,   100},
        {"a percentage of 0 counts as 100",                     {{"SaveSettings", 1}, {"Percentage", 0}},          {},                                           0x40000, 100,  72,   100},
        {"the flag stored as a float is unreadable",            {},                                                {{"SaveSettings", 1}, {"X-resolution", 300}}, 0,       100,  72,   100},
        {"a resolution that is not finite is none",             {{"SaveSettings", 1}},                             {{"X-resolution", std::numeric_limits<float>::infinity()}, {"Y-resolution", std::numeric_limits<float>::quiet_NaN()}}, 0x40000, 100,  72,   100},
        {"a negative percentage is none",                       {{"SaveSettings", 1}, {"Percentage", -50}},        {},                                           0x40000, 100,  72,   100},
        {"a percentage that leaves no reference pixel is none", {{"SaveSettings", 1}, {"Percentage", 2147483647}}, {},                                           0x40000, 100,  72,   100},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A directory for each row, so that no key stored by one row is left for the next. It has
        // to come before Store and the harness.
        ConfigHome config;
        Store(c.ints, c.floats);
        TabAreaHarness h(TabAreaArgs{});
        EXPECT_EQ(State(h), c.state);
        EXPECT_FLOAT_EQ(h.Editor("XDpiEdt")->GetFloatValue(), c.xDpi);
        EXPECT_FLOAT_EQ(h.Editor("YDpiEdt")->GetFloatValue(), c.yDpi);
        EXPECT_EQ(h.Editor("percentEdt")->GetIntegerValue(), c.percentShown);
        // 4096 * 100 / 1000: the reference is still the caller's 1000 pixels. The editor's 100
        // alone would not show that. With a percentage of 2147483647 the reference would round to
        // 0 pixels, which is why that row counts as having none.
        EXPECT_EQ(h.Slider("percentSlider")->GetMaximum(), 409.6f);
    }
}

// Saved values no edit of the box gives, but from which it can start, are read as they are.
TEST_F(TabAreaDefaults, ResolutionsBelowOneAndLargePercentagesAreReadAsTheyAre) {
    const struct {
        const char* what;
        // Typed values below 1 per inch are raised to 1, but stored ones are taken as they are,
        // hence 0.5 and 0.25.
        float xDpi, yDpi;
        int percent;
        // Rounded, not cut: at 90000 percent 500 pixels give 0.56 and at 100000 percent 0.5, and
        // both become 1. Anything larger would leave the shorter side without a pixel.
        int refX, refY; // 1000 x 500 pixels at that percentage
    } cases[] = {
        {"half a pixel per inch", 0.5f, 0.25f, 100, 1000, 500},
        {"a percentage above 100 times the shorter side", 300, 150, 90000, 1, 1},
        {"the largest percentage that leaves the shorter side a pixel", 300, 150, 100000, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigHome config;
        Store({{"SaveSettings", 1}, {"Percentage", c.percent}},
              {{"X-resolution", c.xDpi}, {"Y-resolution", c.yDpi}});
        TabAreaHarness h(TabAreaArgs{});
        EXPECT_EQ(State(h), 0x40000);
        EXPECT_FLOAT_EQ(h.Editor("XDpiEdt")->GetFloatValue(), c.xDpi);
        EXPECT_FLOAT_EQ(h.Editor("YDpiEdt")->GetFloatValue(), c.yDpi);
        // At 0.5 pixels per inch 1000 pixels are 5080 cm wide, far beyond what the default
        // resolution gives.
        EXPECT_FLOAT_EQ(h.Editor("WidthEdt")->GetFloatValue(), static_cast<float>(1000 * 2.54 / c.xDpi));
        EXPECT_EQ(h.percent, c.percent);
        EXPECT_EQ(h.Editor("percentEdt")->GetIntegerValue(), c.percent);
        // The reference size the percentage gives: the box's percentage slider ends where the
        // maximum of 4096 pixels is, over the reference's longer side.
        EXPECT_FLOAT_EQ(h.Slider("percentSlider")->GetMaximum(),
                        static_cast<float>(4096 * 100.0 / std::max(c.refX, c.refY)));
    }
}

TEST_F(TabAreaDefaults, WithoutAPercentVariableTheSavedPercentageIsNotApplied) {
    Store({{"SaveSettings", 1}, {"Percentage", 200}}, {{"X-resolution", 300}, {"Y-resolution", 150}});
    TabAreaArgs args;
    // The dialog now gets no variable for the percentage and starts from 100, while the stored
    // resolutions still apply.
    args.ioPercent.reset();
    TabAreaHarness h(args);
    EXPECT_EQ(h.Editor("percentEdt")->GetIntegerValue(), 100);
    EXPECT_FLOAT_EQ(h.Editor("XDpiEdt")->GetFloatValue(), 300);
    h.Play({A::TypeInto("percentEdt", "120"), A::OK()});
    // The harness's own variable keeps its marker, since the dialog was never told of it.
    EXPECT_EQ(h.percent, TabAreaHarness::kUnwrittenInt);
    // The box was ticked by the saved flag: what the slider shows is stored.
    EXPECT_EQ(ReadStored().ints.at("Percentage"), 120);
}

TEST_F(TabAreaDefaults, WithoutAConfigDirectoryNothingIsReadOrWritten) {
    // Both have to go: without XDG_CONFIG_HOME the configuration directory is looked for below
    // HOME. They are declared after the fixture's member and so are put back before it is taken
    // down.
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    TabAreaHarness h(TabAreaArgs{});
    EXPECT_EQ(State(h), 0);
    // The missing store must not hinder the dialog itself: OK still returns the typed width.
    h.Play({A::Tick(true), A::TypeInto("XpixelEdt", "2000"), A::OK()});
    EXPECT_EQ(h.oXPixel, 2000);
    EXPECT_FLOAT_EQ(h.ioXDpi, 100);
    EXPECT_FALSE(std::filesystem::exists(_config.settingsDir()));
}

TEST_F(TabAreaDefaults, ACorruptStoreIsReadAsEmptyAndKeptAside) {
    // JSON broken off in the middle of a value, so it cannot be parsed although its beginning
    // looks right.
    const std::string garbage =
        "{\"version\":1,\"settings\":{\"SaveSettings\":{\"type\":\"int\",\"values\":[1";
    writeWholeFile(_config.file("Capture"), garbage);
    {
        TabAreaHarness h(TabAreaArgs{});
        EXPECT_EQ(State(h), 0);
        EXPECT_FLOAT_EQ(h.Editor("XDpiEdt")->GetFloatValue(), 100);
        // Reading treats the file as empty but leaves its bytes alone. It is moved aside only when
        // OK saves new values.
        EXPECT_EQ(readWholeFile(_config.file("Capture")), garbage) << "opening the dialog changed the file";
        h.Play({A::Tick(true), A::OK()});
    }
    EXPECT_EQ(ReadStored().ints.at("SaveSettings"), 1);
    bool kept = false;
    // Comparing rfind at position 0 with 0 tests whether the name starts with the prefix; what
    // follows the prefix is left open.
    for (const std::string& name : _config.entries())
        if (name.rfind("Capture.json.corrupt-", 0) == 0)
            kept = readWholeFile(_config.settingsDir() + "/" + name) == garbage;
    EXPECT_TRUE(kept) << "the unreadable file was not kept";
    // The fresh file is complete enough for the next dialog to find its flag.
    TabAreaHarness next(TabAreaArgs{});
    EXPECT_EQ(State(next), 0x40000);
}

// What became of the defaults reaches a host that asks: saved, no store at all, or refused by
// the store (which used to go unnoticed).
TEST_F(TabAreaDefaults, TheOutcomeOfSavingReachesTheHost) {
    // What is done to the directory before the dialog opens. Three of them get in the way of the
    // lock or the folder, the last takes away the place for a store altogether.
    enum class Spoil { Nothing, FolderAtTheLock, LinkAtTheLock, FileAsTheSettingsFolder, NoConfigDirectory };
    const struct {
        const char* what;
        Spoil spoil;
        // True closes with OK, false with Cancel. Both store at least the flag, so both have an
        // outcome to report.
        bool ok;
        KOVMMediaDefaultsOutcome outcome;
    } cases[] = {
        {"saved on OK", Spoil::Nothing, true, KOVMMediaDefaultsSaved},
        {"saved on Cancel", Spoil::Nothing, false, KOVMMediaDefaultsSaved},
        {"a folder at the lock", Spoil::FolderAtTheLock, true, KOVMMediaDefaultsNotSaved},
        {"a link at the lock", Spoil::LinkAtTheLock, false, KOVMMediaDefaultsNotSaved},
        {"a file where the settings folder belongs", Spoil::FileAsTheSettingsFolder, true,
         KOVMMediaDefaultsNotSaved},
        {"no config directory", Spoil::NoConfigDirectory, true, KOVMMediaDefaultsNoStore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigHome config;
        const std::string lock = config.settingsDir() + "/.Capture.lock";
        // Filled by one row only. Declared after config, so the environment is put back before
        // config goes.
        std::optional<ScopedEnv> xdg, home;
        switch (c.spoil) {
        case Spoil::Nothing:
            break;
        case Spoil::FolderAtTheLock:
            // Makes a directory of that name, and the settings folder above it on the way.
            std::filesystem::create_directories(lock);
            break;
        case Spoil::LinkAtTheLock:
            std::filesystem::create_directories(config.settingsDir());
            // The link's target does not exist, so opening the lock through the link would create
            // it; the last check looks for that.
            std::filesystem::create_symlink(config.path() + "/elsewhere", lock);
            break;
        case Spoil::FileAsTheSettingsFolder:
            // A plain file takes the folder's name, so nothing can be created inside it.
            writeWholeFile(config.settingsDir(), "not a folder");
            break;
        case Spoil::NoConfigDirectory:
            xdg.emplace("XDG_CONFIG_HOME", nullptr);
            home.emplace("HOME", nullptr);
            break;
        }
        // A value no row expects, so a dialog that never wrote the outcome fails the comparison.
        auto outcome = static_cast<KOVMMediaDefaultsOutcome>(-1);
        TabAreaHarness h(TabAreaArgs{});
        // Must be set before the box is closed, because closing is what stores and reports.
        h.dialog->SetDefaultsOutcomeVariable(&outcome);
        h.Play({A::Tick(true), c.ok ? A::OK() : A::Cancel()});
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_FALSE(std::filesystem::exists(config.path() + "/elsewhere")) << "the link was followed";
    }
}

} // namespace
