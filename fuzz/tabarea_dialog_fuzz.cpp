// Plays arbitrary user sessions on the capture size box with a resolution per axis, built with
// arbitrary constructor arguments and no settings store. Beyond "no crash, no undefined
// behaviour", it holds the box to its promises: after a pixel or percentage edit both pixel
// counts lie between 1 and their maximum, a typed resolution is at least 1 pixel per inch, the
// caller's variables are untouched until OK, Cancel or the close, which then write what the
// controls show, with finite positive resolutions.
#include "KOVDlgCombo.h"
#include "KOVDlgEditor.h"
#include "KOVDlgSlider.h"
#include "KOVFuzzBytes.h"
#include "KOVMMediaCaptureSizeTabAreaSelectionDialog.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "tabarea_dialog_fuzz: %s\n", why);
    std::abort();
}

using Bytes = KOVFuzzBytes;

const char* const kEditors[] = {"XpixelEdt", "YpixelEdt", "percentEdt", "WidthEdt",
                                "HeightEdt", "XDpiEdt",   "YDpiEdt"};
const char* const kSliders[] = {"XpixelSlider", "YpixelSlider", "percentSlider", "widthSlider",
                                "heightSlider", "XdpiSlider",   "YdpiSlider"};
const char* const kCombos[] = {"LengthUnit", "DpiUnit"};

KOVDlgEditor* EditorNamed(KOVDialog* box, const char* name) {
    return dynamic_cast<KOVDlgEditor*>(box->FindChild(name));
}

KOVDlgSlider* SliderNamed(KOVDialog* box, const char* name) {
    return dynamic_cast<KOVDlgSlider*>(box->FindChild(name));
}

// A count shown in an editor against the maximum its slider holds as a float (exact up to 2^24).
void CheckPixels(KOVDialog* box, const char* editor, const char* slider) {
    const double shown = EditorNamed(box, editor)->GetIntegerValue();
    const double max = std::max(1.0, double(SliderNamed(box, slider)->GetMaximum()));
    if (shown < 1 || shown > max + max * 1e-6 + 1)
        fail("a pixel count left its limits");
}

bool IsPixelControl(const std::string& name) {
    return name.rfind("Xpixel", 0) == 0 || name.rfind("Ypixel", 0) == 0 || name.rfind("percent", 0) == 0;
}

void Play(Bytes& in) {
    KOVDialog host(nullptr, "host", 0);
    int oX = INT_MIN, oY = INT_MIN, percent = in.integer();
    const bool hasPercent = in.byte() & 1;
    const int x = in.integer(), y = in.integer(), maxPixel = in.integer();
    const float defaultDpi = in.real();
    float xDpi = in.real(), yDpi = in.real();
    const float initialXDpi = xDpi, initialYDpi = yDpi;
    const int initialPercent = percent;
    auto* box = new KOVMMediaCaptureSizeTabAreaSelectionDialog(
        &host, x, y, 0, 0, defaultDpi, &oX, &oY, &xDpi, &yDpi, maxPixel, hasPercent ? &percent : nullptr);
    auto* dpiUnit = dynamic_cast<KOVDlgCombo*>(box->FindChild("DpiUnit"));
    bool pixelsEdited = false;
    while (!in.empty() && !host.GetChildren().empty()) {
        const uint8_t op = in.byte();
        if (op % 8 < 3) {
            const char* name = kEditors[in.byte() % 7];
            const bool accepted = EditorNamed(box, name)->UserTypeText(in.typedText());
            pixelsEdited = pixelsEdited || (accepted && IsPixelControl(name));
            if (accepted && (std::string(name) == "XDpiEdt" || std::string(name) == "YDpiEdt")) {
                const double low = dpiUnit->GetSelect() != 0 ? 1 / 2.54 : 1.0;
                if (!(EditorNamed(box, name)->GetFloatValue() >= float(low) * 0.999f))
                    fail("a typed resolution came out below 1 pixel per inch");
            }
        } else if (op % 8 < 6) {
            const char* name = kSliders[in.byte() % 7];
            SliderNamed(box, name)->UserDragSlider(in.real());
            pixelsEdited = pixelsEdited || IsPixelControl(name);
        } else if (op % 8 == 6) {
            dynamic_cast<KOVDlgCombo*>(box->FindChild(kCombos[in.byte() % 2]))->UserSelectLine(in.byte() % 3);
        } else {
            const int shownX = EditorNamed(box, "XpixelEdt")->GetIntegerValue();
            const int shownY = EditorNamed(box, "YpixelEdt")->GetIntegerValue();
            const float sliderPercent = SliderNamed(box, "percentSlider")->GetCurrentValue();
            switch (in.byte() % 3) {
            case 0:
                box->UserPressOK();
                break;
            case 1:
                box->UserPressCancel();
                break;
            default:
                box->UserPressClose();
                break;
            }
            if (!host.GetChildren().empty())
                fail("the box outlived its answer");
            if (oX != shownX || oY != shownY)
                fail("the answer wrote another size than the one shown");
            if (!(xDpi > 0) || !(yDpi > 0) || !std::isfinite(xDpi) || !std::isfinite(yDpi))
                fail("the answer wrote a resolution that is no usable divisor");
            const int expectedPercent = sliderPercent >= 2147483647.0f    ? INT_MAX
                                        : sliderPercent <= -2147483648.0f ? INT_MIN
                                                                          : static_cast<int>(sliderPercent);
            if (hasPercent && percent != expectedPercent)
                fail("the answer wrote another percentage than the slider's");
            if (!hasPercent && percent != initialPercent)
                fail("a null percentage was written");
            return;
        }
        if (oX != INT_MIN || oY != INT_MIN || percent != initialPercent ||
            std::memcmp(&xDpi, &initialXDpi, sizeof xDpi) != 0 ||
            std::memcmp(&yDpi, &initialYDpi, sizeof yDpi) != 0)
            fail("a caller's variable was written before the answer");
        if (pixelsEdited) {
            CheckPixels(box, "XpixelEdt", "XpixelSlider");
            CheckPixels(box, "YpixelEdt", "YpixelSlider");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No settings store: every session starts from its own arguments and writes no file.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    Play(in);
    return 0;
}
