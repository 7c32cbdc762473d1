/*
 * Turns the viewer's present state into a kovcapture command line. KOVViewerCaptureArguments
 * collects unquoted words from the scene's options, its asked viewpoint and the picture settings;
 * KOVShellCommand then quotes them and joins them into one line. Keeping the two steps apart
 * leaves the list usable without a shell, so words must not be quoted before the second step.
 */
#include "KOVViewerCommand.h"

#include "KOV3DViewpoint.h"
#include "KOVCaptureLayout.h"
#include "KOVViewCamera.h"
#include "KOVViewerPictureSettings.h"
#include "KOVViewerScene.h"

#include <charconv>
#include <filesystem>

namespace {

const char* LayoutName(KOVCaptureOptions::Layout iLayout) {
    switch (iLayout) {
    case KOVCaptureOptions::Layout::SideBySide:
        return "2h";
    case KOVCaptureOptions::Layout::Stacked:
        return "2v";
    case KOVCaptureOptions::Layout::TwoByTwo:
        return "2x2";
    case KOVCaptureOptions::Layout::Mixed:
        return "mixed";
    // Single leaves the switch for the return below, which also answers for a value outside the
    // enum.
    case KOVCaptureOptions::Layout::Single:
        break;
    }
    return "single";
}

std::string Size(int iWidth, int iHeight) {
    return std::to_string(iWidth) + "x" + std::to_string(iHeight);
}

// Plain words stay as they are; anything else goes in single quotes.
std::string Quoted(const std::string& iWord) {
    // An empty word is not plain: unquoted, it would vanish from the line instead of remaining an
    // argument.
    const bool plain =
        !iWord.empty() && iWord.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                  "0123456789-_=.,:/+%@") == std::string::npos;
    if (plain)
        return iWord;
    // A single quote can't stand inside single quotes, so each one closes them, adds an escaped
    // quote and reopens them: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (const char c : iWord)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string AbsolutePath(const std::string& iPath) {
    std::error_code failed;
    // The error_code overload reports failure without a filesystem exception, and the path is then
    // kept as given. Normalizing is purely textual: /a/../b becomes /b without looking at the disk
    // or resolving links.
    const std::filesystem::path absolute = std::filesystem::absolute(iPath, failed);
    return failed ? iPath : absolute.lexically_normal().string();
}

} // namespace

std::string KOVDpiText(float iDpi) {
    // The fewest digits that give the value back, never in exponent form: 200, not 2e+02.
    char text[64];
    // Converting the float itself matters: 114.3f gives "114.3", where widening it to double first
    // would bring out digits like 114.300003. The 64 characters hold any float in fixed form.
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, iDpi, std::chars_format::fixed);
    return written.ec == std::errc() ? std::string(text, written.ptr) : std::to_string(iDpi);
}

std::vector<std::string> KOVViewerCaptureArguments(const KOVViewerScene& iScene,
                                                   const KOVViewerPictureSettings& iPicture, int iWidth,
                                                   int iHeight, float iXDpi, float iYDpi,
                                                   const std::string& iOutput) {
    const KOVCaptureOptions& o = iScene.Options();
    std::vector<std::string> args;
    // The command is pasted into another shell, maybe in another folder: the model is named
    // from the root, as the recent files are.
    if (!o.model.empty())
        args.insert(args.end(), {"--model", AbsolutePath(o.model)});
    else if (o.demoMeshTriangles > 0)
        args.insert(args.end(), {"--demo-mesh", std::to_string(o.demoMeshTriangles)});
    args.insert(args.end(), {"--window", Size(o.windowWidth, o.windowHeight)});
    // A single layout, a perspective view, an unset up axis and an edge angle of 30 add no words,
    // so these tests rely on kovcapture assuming the same when the option is absent.
    if (o.layout != KOVCaptureOptions::Layout::Single)
        args.insert(args.end(), {"--layout", LayoutName(o.layout)});
    args.insert(args.end(), {"--view", o.view});
    if (!o.perspective)
        args.insert(args.end(), {"--projection", "parallel"});
    if (o.up)
        args.insert(args.end(), {"--up", std::string(1, o.up)});
    // Zero or a negative angle is written as "off"; 45 is written as "45".
    if (o.edgeAngle != 30.f)
        args.insert(args.end(),
                    {"--edges", o.edgeAngle > 0.f ? KOVDpiText(o.edgeAngle) : std::string("off")});
    if (const KOV3DViewpoint* asked = KOVAskedViewpoint(iScene.Viewpoints()))
        args.insert(args.end(), {"--camera", KOVFormatViewCamera(KOVViewCameraOf(*asked))});
    const std::vector<std::string> picture = iPicture.CommandArguments();
    args.insert(args.end(), picture.begin(), picture.end());
    args.insert(args.end(), {"--size", Size(iWidth, iHeight)});
    // Equal resolutions give one number, such as "200"; 200 and 100 give "200x100".
    args.insert(args.end(),
                {"--dpi", iXDpi == iYDpi ? KOVDpiText(iXDpi) : KOVDpiText(iXDpi) + "x" + KOVDpiText(iYDpi)});
    args.insert(args.end(), {"-o", iOutput});
    return args;
}

std::string KOVShellCommand(const std::vector<std::string>& iArguments) {
    std::string line = "kovcapture";
    for (const std::string& word : iArguments)
        line += " " + Quoted(word);
    return line;
}
