#pragma once

#include "KOVCaptureOptions.h"

#include <string>
#include <vector>

// How a capture of the viewer looks, beyond its size: kept in the settings store beside the
// capture defaults (repository "Capture"), so the next session starts from it. The default is
// the picture the window shows (its gradient background, no boxes behind labels, its samples),
// so a poster looks like the window, only sharper.
struct KOVViewerPictureSettings {
    enum class Background { Screen, White, Custom, Transparent };
    enum class Format { RGB, RGBA, Grey };

    Background background = Background::Screen;
    float custom[3] = {1.f, 1.f, 1.f}; // the custom colour, components 0 to 1
    bool labelBlanking = false;
    int samples = 4; // 1, 2, 4 or 8
    bool scaleScreenSizes = true;
    Format format = Format::RGB;
    int compression = 6; // 0 to 9

    bool operator==(const KOVViewerPictureSettings& iOther) const;
    bool operator!=(const KOVViewerPictureSettings& iOther) const { return !(*this == iOther); }

    // The settings saved last, or the defaults where nothing (valid) was saved.
    static KOVViewerPictureSettings Load();
    // False when the store could not keep them (no config folder, a refused write).
    bool Save() const;

    // A transparent background needs an alpha channel and a file that keeps it (PNG or TIFF).
    bool NeedsAlpha() const { return background == Background::Transparent; }

    // Sets the options' picture fields as kovcapture's options for these settings set them.
    void ApplyTo(KOVCaptureOptions& ioOptions) const;
    // kovcapture's options for these settings, in the order --help lists them.
    std::vector<std::string> CommandArguments() const;
};
