// A stand-in for the settings store, linked instead of it into the test of the saved defaults'
// calls: it keeps one repository in memory and records every call with its arguments, so the
// test can read the order of the calls the dialog makes.
#include "RecordingSettingRepository.h"

#include <cstdio>
#include <map>
#include <string>

// Makes the repository on the first call and gives the same pointer on every later one. It is made
// with new and not deleted here, so a pointer the dialog keeps stays valid from one test to the
// next.
struct KOVSettingRegistry {
    static KOVSettingRepository* Make() {
        // The name is fixed whatever GetRepository was asked for, so a test has to look for the
        // requested name in the recorded call.
        static KOVSettingRepository* repository = new KOVSettingRepository("Capture", "", true);
        return repository;
    }
};

namespace {

// What the int ReadSetting answers with. Only SetInt fills it: WriteSetting records its value
// without putting it here, so a read after a write still gives the seeded value.
std::map<std::string, int> g_ints;
// Kept apart from the ints, so a key seeded with SetInt is not found by the float overload, nor
// the other way round.
std::map<std::string, float> g_floats;

// Gives up to six significant digits without trailing zeros: 300.0f is recorded as "300", where
// std::to_string would give "300.000000".
std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

KOVRecordedStore& KOVRecordedStore::Get() {
    static KOVRecordedStore store;
    return store;
}

// The store lives as long as the process, so what one test leaves reaches the next unless this is
// called. The two value maps are not members and have to be cleared by name.
void KOVRecordedStore::Reset() {
    calls.clear();
    g_ints.clear();
    g_floats.clear();
    present = true;
    writeStatus = KOVSettingStatus::OK;
    saveStatus = KOVSettingStatus::OK;
}

void KOVRecordedStore::SetInt(const std::string& key, int value) {
    g_ints[key] = value;
}

void KOVRecordedStore::SetFloat(const std::string& key, float value) {
    g_floats[key] = value;
}

KOVSettingRepository::KOVSettingRepository(KOVString name, std::string directory, bool writable)
    : _name(std::move(name)), _directory(std::move(directory)), _writable(writable) {}

KOVSettingRepository::~KOVSettingRepository() = default;

KOVSettingRepository* KOVSettingRepository::GetRepository(const KOVString& iName, int iScope, int iAccessType,
                                                          KOVSettingController* iController) {
    KOVRecordedStore& store = KOVRecordedStore::Get();
    // Recorded before the presence is looked at, so a request answered with null is in the list
    // too. The controller is noted only as given or not.
    store.calls.push_back("GetRepository(" + iName.str() + "," + std::to_string(iScope) + "," +
                          std::to_string(iAccessType) + "," + (iController ? "controller" : "null") + ")");
    return store.present ? KOVSettingRegistry::Make() : nullptr;
}

// On NotFound *oValues stays as it was, so the caller's own starting value stands.
KOVSettingStatus KOVSettingRepository::ReadSetting(const KOVString& iKey, int* oValues, int iCount) {
    KOVRecordedStore::Get().calls.push_back("ReadSetting(" + iKey.str() + ",int," + std::to_string(iCount) +
                                            ")");
    const auto it = g_ints.find(iKey.str());
    // A key has one value here, so any count other than 1 is refused even for a known key.
    if (it == g_ints.end() || iCount != 1)
        return KOVSettingStatus::NotFound;
    *oValues = it->second;
    return KOVSettingStatus::OK;
}

KOVSettingStatus KOVSettingRepository::ReadSetting(const KOVString& iKey, float* oValues, int iCount) {
    KOVRecordedStore::Get().calls.push_back("ReadSetting(" + iKey.str() + ",float," + std::to_string(iCount) +
                                            ")");
    const auto it = g_floats.find(iKey.str());
    if (it == g_floats.end() || iCount != 1)
        return KOVSettingStatus::NotFound;
    *oValues = it->second;
    return KOVSettingStatus::OK;
}

KOVSettingStatus KOVSettingRepository::WriteSetting(const KOVString& iKey, const int* iValues, int iCount,
                                                    int iFlags) {
    KOVRecordedStore& store = KOVRecordedStore::Get();
    // Notes the first value alone, whatever iCount is, so iValues must point to at least one int.
    store.calls.push_back("WriteSetting(" + iKey.str() + ",int " + std::to_string(*iValues) + "," +
                          std::to_string(iCount) + "," + std::to_string(iFlags) + ")");
    return store.writeStatus;
}

KOVSettingStatus KOVSettingRepository::WriteSetting(const KOVString& iKey, const float* iValues, int iCount,
                                                    int iFlags) {
    KOVRecordedStore& store = KOVRecordedStore::Get();
    store.calls.push_back("WriteSetting(" + iKey.str() + ",float " + Number(*iValues) + "," +
                          std::to_string(iCount) + "," + std::to_string(iFlags) + ")");
    return store.writeStatus;
}

// Has a status apart from writeStatus, so a test can let the writes succeed and the save fail.
KOVSettingStatus KOVSettingRepository::SaveRepository(KOVSettingController* iController) {
    KOVRecordedStore& store = KOVRecordedStore::Get();
    // Starts from a std::string because two plain character pointers cannot be joined with +.
    store.calls.push_back(std::string("SaveRepository(") + (iController ? "controller" : "null") + ")");
    return store.saveStatus;
}
