#pragma once

#include <string>
#include <vector>

class KOVViewerScene;
struct KOVViewerPictureSettings;

// What the Capture menu would make of the view as it is now, as kovcapture's command line: the
// model, the window in device pixels, the layout, the camera of the asked view (after any orbit,
// pan or zoom, in --camera's words, which give back the very same camera), the up axis, the
// picture settings, the size, the resolution and the file. The other cells of a layout keep
// their preset cameras, as kovcapture's do.
std::vector<std::string> KOVViewerCaptureArguments(const KOVViewerScene& iScene,
                                                   const KOVViewerPictureSettings& iPicture, int iWidth,
                                                   int iHeight, float iXDpi, float iYDpi,
                                                   const std::string& iOutput);

// The arguments as one line a POSIX shell reads back as the same words, led by "kovcapture".
std::string KOVShellCommand(const std::vector<std::string>& iArguments);

// A resolution with the digits that matter, in plain decimals: 96, 114.3, 200.
std::string KOVDpiText(float iDpi);
