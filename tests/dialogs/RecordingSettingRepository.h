#pragma once

#include "KOVSettingRepository.h"

#include <string>
#include <vector>

// What the stand-in store of RecordingSettingRepository.cpp holds and heard.
struct KOVRecordedStore {
    static KOVRecordedStore& Get();
    // Forgets the calls and the values; the repository is there and takes everything.
    void Reset();
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);

    std::vector<std::string> calls; // e.g. "WriteSetting(Percentage,int 150,1,0)", in order
    bool present = true;            // false: GetRepository gives null
    KOVSettingStatus writeStatus = KOVSettingStatus::OK;
    KOVSettingStatus saveStatus = KOVSettingStatus::OK;
};
