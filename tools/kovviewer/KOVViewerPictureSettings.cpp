/*
 * Holds the look of a captured picture and carries it between three forms: the user's setting
 * store, the capture library's options and kovcapture's arguments. Load starts from the defaults
 * and replaces only what the store holds in a valid form, while Save writes every value and
 * reports whether all of it succeeded. ApplyTo and CommandArguments express the same choices
 * twice, so a change to one needs its counterpart in the other, or the copied command would give a
 * different picture.
 */
#include "KOVViewerPictureSettings.h"

#include "KOVSettingRepository.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kRepository = "Capture";

// One setting a line: the key holds the enum's index or the number.
constexpr const char* kBackgroundKey = "PictureBackground";
constexpr const char* kCustomKey = "PictureCustomColour";
constexpr const char* kBlankingKey = "PictureLabelBlanking";
constexpr const char* kSamplesKey = "PictureSamples";
constexpr const char* kScreenSizesKey = "PictureScaleScreenSizes";
constexpr const char* kFormatKey = "PictureFormat";
constexpr const char* kCompressionKey = "PictureCompression";

// A setting that can't be read and one outside iMin to iMax both give the default, so a damaged
// store can't put a value beyond an enum's range into the casts in Load.
int ReadInt(KOVSettingRepository& iStore, const char* iKey, int iDefault, int iMin, int iMax) {
    int value = iDefault;
    if (iStore.ReadSetting(iKey, &value, 1) != KOVSettingStatus::OK || value < iMin || value > iMax)
        return iDefault;
    return value;
}

// Nine significant digits are enough to give back the same float: 0.1f becomes "0.100000001",
// while 0.5f stays "0.5".
std::string Component(float iValue) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(iValue));
    return text;
}

} // namespace

// Compares exactly, and counts the custom colour even when another background is chosen, so two
// sets that give the same picture can still differ.
bool KOVViewerPictureSettings::operator==(const KOVViewerPictureSettings& o) const {
    return background == o.background && custom[0] == o.custom[0] && custom[1] == o.custom[1] &&
           custom[2] == o.custom[2] && labelBlanking == o.labelBlanking && samples == o.samples &&
           scaleScreenSizes == o.scaleScreenSizes && format == o.format && compression == o.compression;
}

KOVViewerPictureSettings KOVViewerPictureSettings::Load() {
    KOVViewerPictureSettings settings;
    KOVSettingRepository* store = KOVSettingRepository::GetRepository(
        kRepository, KOVSettingRepository::UserScope, KOVSettingRepository::ReadOnlyAccess, nullptr);
    // Without a store the defaults stand; the caller is not told.
    if (!store)
        return settings;
    settings.background = static_cast<Background>(ReadInt(*store, kBackgroundKey, 0, 0, 3));
    float custom[3] = {0.f, 0.f, 0.f};
    // The colour is taken whole or not at all: one component outside 0 to 1 keeps the default for
    // all three. A NaN fails both comparisons and is refused too.
    if (store->ReadSetting(kCustomKey, custom, 3) == KOVSettingStatus::OK) {
        bool valid = true;
        for (const float c : custom)
            valid = valid && c >= 0.f && c <= 1.f;
        if (valid)
            for (int i = 0; i < 3; ++i)
                settings.custom[i] = custom[i];
    }
    settings.labelBlanking = ReadInt(*store, kBlankingKey, 0, 0, 1) == 1;
    const int samples = ReadInt(*store, kSamplesKey, settings.samples, 1, 8);
    // The range check alone would let 3, 5, 6 and 7 through; these leave the default count in
    // place.
    if (samples == 1 || samples == 2 || samples == 4 || samples == 8)
        settings.samples = samples;
    settings.scaleScreenSizes = ReadInt(*store, kScreenSizesKey, 1, 0, 1) == 1;
    settings.format = static_cast<Format>(ReadInt(*store, kFormatKey, 0, 0, 2));
    settings.compression = ReadInt(*store, kCompressionKey, settings.compression, 0, 9);
    return settings;
}

// Returns true only if every value was recorded and the repository itself was saved. After a
// failed write the others are still attempted, so a false result can leave part of the settings
// stored.
bool KOVViewerPictureSettings::Save() const {
    KOVSettingRepository* store = KOVSettingRepository::GetRepository(
        kRepository, KOVSettingRepository::UserScope, KOVSettingRepository::ReadWriteAccess, nullptr);
    if (!store)
        return false;
    struct Setting {
        const char* key;
        int value;
    };
    // clang-format off
    const Setting settings[] = {
        {kBackgroundKey,  static_cast<int>(background)},
        {kBlankingKey,    labelBlanking ? 1 : 0},
        {kSamplesKey,     samples},
        {kScreenSizesKey, scaleScreenSizes ? 1 : 0},
        {kFormatKey,      static_cast<int>(format)},
        {kCompressionKey, compression},
    };
    // clang-format on
    bool recorded = store->WriteSetting(kCustomKey, custom, 3, 0) == KOVSettingStatus::OK;
    // The write stands before the && on purpose: with recorded first, one failure would
    // short-circuit and skip all later writes. The return below puts SaveRepository first for the
    // same reason.
    for (const auto& setting : settings)
        recorded = store->WriteSetting(setting.key, &setting.value, 1, 0) == KOVSettingStatus::OK && recorded;
    return store->SaveRepository(nullptr) == KOVSettingStatus::OK && recorded;
}

void KOVViewerPictureSettings::ApplyTo(KOVCaptureOptions& o) const {
    // Transparent counts as a uniform background too; only Screen keeps the viewer's own.
    o.uniformBackground = background != Background::Screen;
    o.transparentBackground = background == Background::Transparent;
    const float white[3] = {1.f, 1.f, 1.f};
    // Every background but Custom passes white, so the options never keep a colour from an earlier
    // call.
    const float* colour = background == Background::Custom ? custom : white;
    for (int i = 0; i < 3; ++i)
        o.background[i] = colour[i];
    o.textBlanking = labelBlanking ? 1 : 0;
    o.samples = samples;
    o.scaleScreenSizes = scaleScreenSizes;
    // The library's codes: 1 rgba, 2 rgb, 0 grey.
    o.imageFormat = NeedsAlpha() || format == Format::RGBA ? 1 : (format == Format::RGB ? 2 : 0);
    // Alpha takes precedence in the format chosen above: when NeedsAlpha() holds, a Grey setting
    // still gives code 1, not 0.
    o.compression = compression;
}

std::vector<std::string> KOVViewerPictureSettings::CommandArguments() const {
    std::vector<std::string> args;
    // The same test as in ApplyTo, so the command names "rgba" exactly where the options get code
    // 1.
    const bool alpha = NeedsAlpha() || format == Format::RGBA;
    args.insert(args.end(), {"--format", alpha ? "rgba" : (format == Format::RGB ? "rgb" : "grey")});
    // Each background adds its own words, Screen included, so the command doesn't lean on
    // kovcapture's default. A custom colour of 0.1, 0.5, 1 is written as "0.100000001,0.5,1".
    switch (background) {
    case Background::Screen:
        args.emplace_back("--no-uniform-background");
        break;
    case Background::White:
        args.insert(args.end(), {"--background", "1,1,1"});
        break;
    case Background::Custom:
        args.insert(args.end(), {"--background", Component(custom[0]) + "," + Component(custom[1]) + "," +
                                                     Component(custom[2])});
        break;
    case Background::Transparent:
        args.insert(args.end(), {"--background", "none"});
        break;
    }
    // These options are written whatever their value, so the command spells out the whole look.
    args.insert(args.end(), {"--text-blanking", labelBlanking ? "1" : "0"});
    args.insert(args.end(), {"--screen-sizes", scaleScreenSizes ? "scale" : "keep"});
    args.insert(args.end(), {"--samples", std::to_string(samples)});
    args.insert(args.end(), {"--compression", std::to_string(compression)});
    return args;
}
