// Plays arbitrary user sessions on the two capture size dialogs, built with arbitrary
// constructor arguments. Beyond "no crash, no undefined behaviour", it holds them to their
// promises: after a pixel, percentage or length edit the pixel width shown lies between the
// reference and the maximum (the reference winning), the caller's variables are untouched until
// OK, Cancel or the close, and OK then writes what the controls showed.
#include "KOVDlgCombo.h"
#include "KOVDlgEditor.h"
#include "KOVDlgSlider.h"
#include "KOVFuzzBytes.h"
#include "KOVMMediaCaptureSizeDialog.h"
#include "KOVMMediaCaptureSizeSelectionDialog.h"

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

// Aborting turns a broken promise into a crash, which the fuzzer reports along with the input that
// caused it.
[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "capture_size_dialog_fuzz: %s\n", why);
    std::abort();
}

using Bytes = KOVFuzzBytes;

// These are looked up with FindChild; a name that gives no control of the expected type makes the
// step do nothing. The modulus at each use must match the length of its table.
const char* const kEditors[] = {"XpixelEdt", "YpixelEdt", "percentEdt", "WidthEdt", "HeightEdt", "DpiEdt"};
const char* const kSliders[] = {"XpixelSlider", "YpixelSlider", "percentSlider",
                                "widthSlider",  "heightSlider", "dpiSlider"};
const char* const kCombos[] = {"LengthUnit", "DpiUnit"};

template <class Dialog> void Play(Bytes& in) {
    KOVDialog host(nullptr, "host", 0);
    // The outputs start at values that show whether anything has been written; percent is also an
    // input, so its starting value is kept for comparison instead.
    int oX = INT_MIN, oY = INT_MIN, percent = in.integer();
    float oDpi = NAN;
    const bool hasPercent = in.byte() & 1;
    // Reading into locals fixes the order in which bytes are consumed; calls placed in the
    // argument list could run in any order.
    const int x = in.integer(), y = in.integer(), maxPixel = in.integer();
    const float dpi = in.real();
    const int initialPercent = percent;
    auto* box = new Dialog(&host, x, y, dpi, &oX, &oY, &oDpi, maxPixel, hasPercent ? &percent : nullptr);
    auto* xEdt = dynamic_cast<KOVDlgEditor*>(box->FindChild("XpixelEdt"));
    auto* xSlider = dynamic_cast<KOVDlgSlider*>(box->FindChild("XpixelSlider"));
    // Limits are checked only once this is set, since the arbitrary construction size may lie
    // outside them.
    bool pixelsEdited = false;
    while (!in.empty() && !host.GetChildren().empty()) {
        const uint8_t op = in.byte();
        // The remainder picks the step: 0 to 2 types, 3 to 5 drags, 6 selects a unit, 7 answers.
        // So 13 gives 5, a slider drag.
        if (op % 8 < 3) {
            const char* name = kEditors[in.byte() % 6];
            if (auto* e = dynamic_cast<KOVDlgEditor*>(box->FindChild(name))) {
                const bool accepted = e->UserTypeText(in.typedText());
                pixelsEdited = pixelsEdited || (accepted && std::string(name) != "DpiEdt");
            }
        } else if (op % 8 < 6) {
            const char* name = kSliders[in.byte() % 6];
            if (auto* s = dynamic_cast<KOVDlgSlider*>(box->FindChild(name))) {
                s->UserDragSlider(in.real());
                pixelsEdited = pixelsEdited || std::string(name) != "dpiSlider";
            }
        } else if (op % 8 == 6) {
            if (auto* c = dynamic_cast<KOVDlgCombo*>(box->FindChild(kCombos[in.byte() % 2])))
                c->UserSelectLine(in.byte() % 3);
        } else {
            // Read before the answer, because the box destroys itself and xEdt then dangles;
            // afterwards the pointer is only tested for null.
            const int shownX = xEdt ? xEdt->GetIntegerValue() : 0;
            switch (in.byte() % 3) {
            case 0:
                box->UserPressOK();
                if (xEdt && oX != shownX)
                    fail("OK wrote another width than the one shown");
                break;
            case 1:
                box->UserPressCancel();
                if (oX != x || oY != y)
                    fail("Cancel did not write back the construction size");
                break;
            default:
                box->UserPressClose();
                if (oX != x || oY != y)
                    fail("closing did not write back the construction size");
                break;
            }
            if (!host.GetChildren().empty())
                fail("the box outlived its answer");
            // The session must end here, as box and its controls are gone.
            return;
        }
        if (oX != INT_MIN || oY != INT_MIN || !std::isnan(oDpi) || percent != initialPercent)
            fail("a caller's variable was written before the answer");
        if (xEdt && xSlider && pixelsEdited) {
            // The slider holds the limits as floats, exact up to 2^24 pixels only.
            const double ref = xSlider->GetMinimum(), max = std::max(ref, double(xSlider->GetMaximum()));
            const double shown = xEdt->GetIntegerValue();
            // The slack is a millionth of the limit plus one pixel: with a reference of 1000, 999
            // passes and 998 fails.
            if (shown < ref - std::fabs(ref) * 1e-6 - 1 || shown > max + std::fabs(max) * 1e-6 + 1)
                fail("the pixel width left its limits");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    // The first byte's low bit picks the dialog; empty input reads as 0 and takes the second.
    if (in.byte() & 1)
        Play<KOVMMediaCaptureSizeDialog>(in);
    else
        Play<KOVMMediaCaptureSizeSelectionDialog>(in);
    return 0;
}
