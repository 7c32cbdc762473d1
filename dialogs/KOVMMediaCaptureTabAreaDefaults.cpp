#include "KOVMMediaCaptureTabAreaDefaults.h"

#include "KOVSettingRepository.h"

#include <cmath>

namespace {

constexpr const char* kRepository = "Capture";
constexpr const char* kSaveSettings = "SaveSettings";
constexpr const char* kXResolution = "X-resolution";
constexpr const char* kYResolution = "Y-resolution";
constexpr const char* kXPixelWidth = "XpixelWidth";
constexpr const char* kYPixelHeight = "YpixelHeight";
constexpr const char* kPercentage = "Percentage";

KOVSettingRepository* FetchRepository() {
    return KOVSettingRepository::GetRepository(kRepository, 0, 1, nullptr);
}

// A saved resolution is a divisor of the dialog's lengths: one that is missing, 0 or less or
// not finite is not used. Any other is taken as it is, 0.5 pixels per inch included.
bool ReadResolution(KOVSettingRepository& iRepository, const char* iKey, float& oDpi) {
    float dpi = 0.0f;
    iRepository.ReadSetting(iKey, &dpi, 1);
    if (!(dpi > 0.0f) || !std::isfinite(dpi))
        return false;
    oDpi = dpi;
    return true;
}

bool WriteInt(KOVSettingRepository& iRepository, const char* iKey, int iValue) {
    return iRepository.WriteSetting(iKey, &iValue, 1, 0) == KOVSettingStatus::OK;
}

bool WriteFloat(KOVSettingRepository& iRepository, const char* iKey, float iValue) {
    return iRepository.WriteSetting(iKey, &iValue, 1, 0) == KOVSettingStatus::OK;
}

// Every write is made even when one is refused, so the others still reach the file.
KOVMMediaDefaultsOutcome Save(KOVSettingRepository& iRepository, bool iWritten) {
    const bool saved = iRepository.SaveRepository(nullptr) == KOVSettingStatus::OK;
    return saved && iWritten ? KOVMMediaDefaultsSaved : KOVMMediaDefaultsNotSaved;
}

} // namespace

KOVMMediaCaptureTabAreaDefaults::Loaded KOVMMediaCaptureTabAreaDefaults::Load(int* ioPercent,
                                                                              int iLargestPercent) {
    Loaded loaded;
    KOVSettingRepository* repository = FetchRepository();
    if (!repository)
        return loaded;
    int flag = 0;
    repository->ReadSetting(kSaveSettings, &flag, 1);
    // Only this library writes the flag, and only 0 or 1: anything else is not a request to
    // use saved values.
    if (flag != 1)
        return loaded;
    loaded.inUse = true;
    loaded.hasXDpi = ReadResolution(*repository, kXResolution, loaded.xDpi);
    loaded.hasYDpi = ReadResolution(*repository, kYResolution, loaded.yDpi);
    int percent = 0;
    if (ioPercent && repository->ReadSetting(kPercentage, &percent, 1) == KOVSettingStatus::OK &&
        percent >= 1 && percent <= iLargestPercent)
        *ioPercent = percent;
    return loaded;
}

KOVMMediaDefaultsOutcome KOVMMediaCaptureTabAreaDefaults::StoreOnOK(bool iTicked, float iXDpi, float iYDpi,
                                                                    int iXPixel, int iYPixel, int iPercent) {
    KOVSettingRepository* repository = FetchRepository();
    if (!repository)
        return KOVMMediaDefaultsNoStore;
    bool written = true;
    if (iTicked) {
        written &= WriteFloat(*repository, kXResolution, iXDpi);
        written &= WriteFloat(*repository, kYResolution, iYDpi);
        written &= WriteInt(*repository, kXPixelWidth, iXPixel);
        written &= WriteInt(*repository, kYPixelHeight, iYPixel);
        written &= WriteInt(*repository, kPercentage, iPercent);
        written &= WriteInt(*repository, kSaveSettings, 1);
    } else {
        written &= WriteInt(*repository, kSaveSettings, 0);
    }
    return Save(*repository, written);
}

KOVMMediaDefaultsOutcome KOVMMediaCaptureTabAreaDefaults::StoreOnCancel(bool iTicked) {
    KOVSettingRepository* repository = FetchRepository();
    if (!repository)
        return KOVMMediaDefaultsNoStore;
    const bool written = WriteInt(*repository, kSaveSettings, iTicked ? 1 : 0);
    return Save(*repository, written);
}
