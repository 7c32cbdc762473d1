// The calls the saved defaults make on the settings store, in order and with their arguments,
// heard by a recording stand-in linked instead of the store; and what each answer of the store
// makes of the outcome the box reports.
#include "KOVMMediaCaptureTabAreaDefaults.h"
#include "RecordingSettingRepository.h"

#include <gtest/gtest.h>

namespace {

using Defaults = KOVMMediaCaptureTabAreaDefaults;
using Calls = std::vector<std::string>;

const char* const kFetch = "GetRepository(Capture,0,1,null)";
const char* const kSave = "SaveRepository(null)";

class TabAreaStoreCalls : public ::testing::Test {
protected:
    void SetUp() override { KOVRecordedStore::Get().Reset(); }
    KOVRecordedStore& _store = KOVRecordedStore::Get();
};

TEST_F(TabAreaStoreCalls, LoadReadsTheFlagThenTheResolutionsThenThePercentage) {
    _store.SetInt("SaveSettings", 1);
    _store.SetFloat("X-resolution", 300);
    _store.SetFloat("Y-resolution", 150);
    _store.SetInt("Percentage", 200);
    int percent = 100;
    const Defaults::Loaded loaded = Defaults::Load(&percent, 50000);
    EXPECT_EQ(_store.calls,
              (Calls{kFetch, "ReadSetting(SaveSettings,int,1)", "ReadSetting(X-resolution,float,1)",
                     "ReadSetting(Y-resolution,float,1)", "ReadSetting(Percentage,int,1)"}));
    EXPECT_TRUE(loaded.inUse);
    EXPECT_EQ(loaded.xDpi, 300.0f);
    EXPECT_EQ(loaded.yDpi, 150.0f);
    EXPECT_EQ(percent, 200);
}

TEST_F(TabAreaStoreCalls, LoadWithoutTheFlagReadsNothingElse) {
    const struct {
        const char* what;
        bool present;
        Calls calls;
    } cases[] = {
        {"flag 0", true, {kFetch, "ReadSetting(SaveSettings,int,1)"}},
        {"no repository", false, {kFetch}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        _store.Reset();
        _store.present = c.present;
        _store.SetInt("SaveSettings", 0);
        int percent = 100;
        EXPECT_FALSE(Defaults::Load(&percent, 50000).inUse);
        EXPECT_EQ(_store.calls, c.calls);
        EXPECT_EQ(percent, 100);
    }
}

// OK with the box ticked writes the five values and then the flag, each with one value and
// flags 0, and saves once; unticked, or on Cancel, only the flag.
TEST_F(TabAreaStoreCalls, StoresWriteInTheirOrderAndSaveOnce) {
    const struct {
        const char* what;
        bool ok, ticked;
        Calls calls;
    } cases[] = {
        {"OK ticked",
         true,
         true,
         {kFetch, "WriteSetting(X-resolution,float 300,1,0)", "WriteSetting(Y-resolution,float 72.5,1,0)",
          "WriteSetting(XpixelWidth,int 1500,1,0)", "WriteSetting(YpixelHeight,int 750,1,0)",
          "WriteSetting(Percentage,int 150,1,0)", "WriteSetting(SaveSettings,int 1,1,0)", kSave}},
        {"OK unticked", true, false, {kFetch, "WriteSetting(SaveSettings,int 0,1,0)", kSave}},
        {"Cancel ticked", false, true, {kFetch, "WriteSetting(SaveSettings,int 1,1,0)", kSave}},
        {"Cancel unticked", false, false, {kFetch, "WriteSetting(SaveSettings,int 0,1,0)", kSave}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        _store.Reset();
        const KOVMMediaDefaultsOutcome outcome =
            c.ok ? Defaults::StoreOnOK(c.ticked, 300, 72.5f, 1500, 750, 150)
                 : Defaults::StoreOnCancel(c.ticked);
        EXPECT_EQ(_store.calls, c.calls);
        EXPECT_EQ(outcome, KOVMMediaDefaultsSaved);
    }
}

// A refused write or save is "not saved" (every write is still made, and the save tried); no
// repository at all is "no store", with nothing written.
TEST_F(TabAreaStoreCalls, TheStoresAnswersMakeTheOutcome) {
    const struct {
        const char* what;
        bool present;
        KOVSettingStatus write, save;
        KOVMMediaDefaultsOutcome outcome;
        size_t calls;
    } cases[] = {
        {"saved", true, KOVSettingStatus::OK, KOVSettingStatus::OK, KOVMMediaDefaultsSaved, 8},
        {"save refused", true, KOVSettingStatus::OK, KOVSettingStatus::IOFailure, KOVMMediaDefaultsNotSaved,
         8},
        {"write refused", true, KOVSettingStatus::BadArgument, KOVSettingStatus::OK,
         KOVMMediaDefaultsNotSaved, 8},
        {"no repository", false, KOVSettingStatus::OK, KOVSettingStatus::OK, KOVMMediaDefaultsNoStore, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        _store.Reset();
        _store.present = c.present;
        _store.writeStatus = c.write;
        _store.saveStatus = c.save;
        EXPECT_EQ(Defaults::StoreOnOK(true, 300, 72, 1500, 750, 150), c.outcome);
        EXPECT_EQ(_store.calls.size(), c.calls);
    }
}

} // namespace
