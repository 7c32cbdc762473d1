/*
 * Runs the reduced size box, which offers a percentage and a resolution, each with an editor and a
 * slider. The constructor fills the shared size model, builds the controls, sets their values and
 * subscribes last. A slider change is written into its editor with notification, and the editor's
 * handler then updates the model and writes the accepted value back to both controls silently. The
 * pixel counts follow the percentage, while the resolution is held within what the physical size
 * and the pixel maxima allow. OK and Cancel hand the result to the caller through the model.
 */
#include "KOVMMediaCaptureSizeSelectionDialog.h"

#include "KOVAssert.h"
#include "KOVDlgCombo.h"
#include "KOVDlgEditor.h"
#include "KOVDlgFrame.h"
#include "KOVDlgLabel.h"
#include "KOVDlgSlider.h"
#include "KOVMMediaCaptureSizeGroup.h"
#include "KOVMMediaCaptureSizeRules.h"

#include <cstdint>

using Rules = KOVMMediaCaptureSizeRules;

namespace {

constexpr int kBoxStyle = 0xC0E00;
constexpr int kNestedFrameStyle = KOVDlgFrame::Nested;
constexpr int kSliderStyle = 0x40000;

constexpr KOVDlgAttachment kLeading = KOVDlgAttachLeading;
constexpr KOVDlgAttachment kTrailing = KOVDlgAttachTrailing;

// Slider numbers handed to cb_sliderModified as its data; the same as in the full box.
constexpr std::intptr_t kPercentSlider = 3;
constexpr std::intptr_t kDpiSlider = 6;

// Children side by side (leading and trailing tab lines each), all spanning one row.
void AttachRow(KOVDialog* iFrame) {
    const auto& c = iFrame->GetChildren();
    int tabLine = 1;
    for (KOVDialog* child : c) {
        iFrame->SetHorizontalAttachment(tabLine++, kLeading, child, nullptr);
        iFrame->SetHorizontalAttachment(tabLine++, kTrailing, child, nullptr);
    }
    // With two children both are tied to the row's edges, otherwise the first alone. The frame
    // must therefore hold at least one child, so the controls have to exist before this runs.
    if (c.size() == 2) {
        iFrame->SetVerticalAttachment(1, kLeading, c[0], c[1], nullptr);
        iFrame->SetVerticalAttachment(2, kTrailing, c[0], c[1], nullptr);
    } else {
        iFrame->SetVerticalAttachment(1, kLeading, c[0], nullptr);
        iFrame->SetVerticalAttachment(2, kTrailing, c[0], nullptr);
    }
}

// A label and its editor on one line.
void AttachLabelAndEditor(KOVDialog* iFrame) {
    const auto& c = iFrame->GetChildren();
    // Relies on the label being the first child and the editor the second, the order in which
    // CreateControls makes them.
    iFrame->SetHorizontalAttachment(1, kLeading, c[0], c[1], nullptr);
    iFrame->SetHorizontalAttachment(2, kTrailing, c[0], c[1], nullptr);
    iFrame->SetVerticalAttachment(1, kLeading, c[0], nullptr);
    iFrame->SetVerticalAttachment(2, kTrailing, c[1], nullptr);
}

} // namespace

KOVMMediaCaptureSizeSelectionDialog::KOVMMediaCaptureSizeSelectionDialog(KOVDialog* iParent, int iXPixel,
                                                                         int iYPixel, float iDpi,
                                                                         int* oXPixel, int* oYPixel,
                                                                         float* oDpi, int iMaxPixel,
                                                                         int* ioPercent)
    : KOVDlgDialog(iParent, "PixelOption", kBoxStyle),
      KOVMMediaCaptureSizeModel(iXPixel, iYPixel, iDpi, oXPixel, oYPixel, oDpi, iMaxPixel, ioPercent) {
    // The model base is complete by now; the controls created next take their values from its
    // members.
    SetDefaultButton(0);
    CreateControlsAndLayout();
}

KOVMMediaCaptureSizeSelectionDialog::~KOVMMediaCaptureSizeSelectionDialog() = default;

const char* KOVMMediaCaptureSizeSelectionDialog::GetResourceFilename(int iLevel) const {
    if (iLevel > 0)
        return KOVDialog::GetResourceFilename(iLevel - 1);
    return "KOVMMediaCaptureSizeSelectionDialog";
}

void KOVMMediaCaptureSizeSelectionDialog::CreateControlsAndLayout() {
    CreateControls();
    // Truncated to a whole percent: 1999 pixels over a reference of 1000 show as 199.
    const int percent = Rules::FirstPercentage(_nbXPixel, _refXPixel);
    _dpiEdt->SetFloatValue(_dpi, 0);
    _percentEdt->SetIntegerValue(percent, 0);

    // Both maxima held iMaxPixel so far; the shorter reference side now gets its share of it.
    Rules::MaximumSize(_refXPixel, _refYPixel, _refXPixel > _refYPixel ? _maxXPixel : _maxYPixel, _maxXPixel,
                       _maxYPixel);
    // Needs the maxima just computed, because the range ends where the longer side reaches its
    // own.
    _percentSlider->SetRange(100.0f, Rules::PercentSliderMax(_maxXPixel, _maxYPixel, _refXPixel, _refYPixel),
                             Rules::SliderSteps);
    // Unit 0 is pixels per inch, the unit the box opens with.
    _dpiSlider->SetRange(Rules::DpiSliderMin(0), Rules::DpiSliderMax(0), Rules::SliderSteps);

    _percentSlider->SetCurrentValue(static_cast<float>(percent), 0);
    _dpiSlider->SetCurrentValue(_dpi, 1); // nothing is subscribed yet

    SetAttachments();
    // Comes last, so that setting the first values above runs none of the handlers.
    Subscribe();
}

void KOVMMediaCaptureSizeSelectionDialog::CreateControls() {
    // SetAttachments looks these frames up by the same names, so a name changed here has to change
    // there too.
    auto* frame1 = new KOVDlgFrame(this, "Frame1", 0);
    auto* frame11 = new KOVDlgFrame(frame1, "Frame11", kNestedFrameStyle);
    new KOVDlgLabel(frame11, "Percent", 0);
    _percentEdt = KOVMMediaNewEditor(frame11, "percentEdt", KOVDlgEditor::IntegerStyle, 6, 0);
    auto* frame12 = new KOVDlgFrame(frame1, "Frame12", kNestedFrameStyle);
    _percentSlider = new KOVDlgSlider(frame12, "percentSlider", kSliderStyle);

    auto* frame2 = new KOVDlgFrame(this, "Frame2", 0);
    auto* frame21 = new KOVDlgFrame(frame2, "Frame21", kNestedFrameStyle);
    new KOVDlgLabel(frame21, "Dpi", 0);
    _dpiEdt = KOVMMediaNewEditor(frame21, "DpiEdt", KOVDlgEditor::DecimalStyle, 6, 4);
    auto* frame22 = new KOVDlgFrame(frame2, "Frame22", kNestedFrameStyle);
    _dpiSlider = new KOVDlgSlider(frame22, "dpiSlider", kSliderStyle);
    _dpiUnitCombo = KOVMMediaNewUnitCombo(frame22, "DpiUnit", "Pixels / inch", "Pixels / cm");
}

void KOVMMediaCaptureSizeSelectionDialog::SetAttachments() {
    // The box and both group frames hold two children side by side.
    AttachRow(this);
    AttachRow(FindChild("Frame1"));
    AttachRow(FindChild("Frame2"));
    AttachLabelAndEditor(FindChild("Frame11"));
    AttachRow(FindChild("Frame12"));
    AttachLabelAndEditor(FindChild("Frame21"));
    AttachRow(FindChild("Frame22"));
}

void KOVMMediaCaptureSizeSelectionDialog::Subscribe() {
    using D = KOVMMediaCaptureSizeSelectionDialog;
    // Each editor has a handler of its own, while both sliders share one and are told apart by the
    // number passed with the subscription.
    KOVMMediaSubscribeAnswers(this, &D::cb_OK, &D::cb_CANCEL);
    KOVMMediaSubscribeEditor(this, _percentEdt, &D::cb_nbPercentChanged);
    KOVMMediaSubscribeSlider(this, _percentSlider, &D::cb_sliderModified, kPercentSlider);
    KOVMMediaSubscribeEditor(this, _dpiEdt, &D::cb_dpiChanged);
    KOVMMediaSubscribeSlider(this, _dpiSlider, &D::cb_sliderModified, kDpiSlider);
    KOVMMediaSubscribeCombo(this, _dpiUnitCombo, &D::cb_dpiUnitChanged);
}

void KOVMMediaCaptureSizeSelectionDialog::cb_OK(KOVCommand*, KOVNotification*, void*) {
    // The percentage comes from the slider, not the editor, because the slider keeps the fraction
    // that the editor drops.
    KOVMMediaAnswerOnce(*this, [this] { WriteChosenValues(_percentSlider->GetCurrentValue()); });
}

void KOVMMediaCaptureSizeSelectionDialog::cb_CANCEL(KOVCommand*, KOVNotification*, void*) {
    KOVMMediaAnswerOnce(*this, [this] { WriteInitialValues(); });
}

// The x count follows the percentage and the y count follows x through the physical aspect. With a
// reference of 1000 x 500, a maximum of 3000 x 1500 and a width twice the height, 150 gives 1500 x
// 750. Typing 400 stops at 3000 pixels, so the percentage is worked out again from the limited
// count and both controls show 300.
void KOVMMediaCaptureSizeSelectionDialog::cb_nbPercentChanged(KOVCommand*, KOVNotification*, void*) {
    _nbXPixel = Rules::PixelsFromPercentage(_refXPixel, _percentEdt->GetIntegerValue(), _maxXPixel);
    _nbYPixel = Rules::AspectPixels(_height, _width, _nbXPixel, _maxYPixel, _refYPixel);
    const double q = Rules::Percentage(_nbXPixel, _refXPixel);
    // The 0 suppresses the notification; with 1 the editor would call this handler again from
    // inside itself.
    _percentEdt->SetIntegerValue(Rules::Trunc(q), 0);
    _percentSlider->SetCurrentValue(static_cast<float>(q), 0);
}

void KOVMMediaCaptureSizeSelectionDialog::cb_dpiChanged(KOVCommand*, KOVNotification*, void*) {
    // The editor holds a number in the shown unit, while _dpi is per inch: 50 per cm becomes 127.
    // It is converted back for display after the limit, so both controls show what was accepted.
    const float typed = Rules::DpiFromEditor(_dpiEdt->GetFloatValue(), _dpiUnit);
    // The physical size is the construction's: a resolution at which it would need more pixels
    // than the maximum comes down to the one at which it needs exactly the maximum.
    _dpi = Rules::TypedDpi(typed, _width, _height, _maxXPixel, _maxYPixel);
    const float shown = Rules::ResolutionDisplay(_dpi, _dpiUnit);
    _dpiEdt->SetFloatValue(shown, 0);
    _dpiSlider->SetCurrentValue(shown, 0);
}

void KOVMMediaCaptureSizeSelectionDialog::cb_dpiUnitChanged(KOVCommand*, KOVNotification*, void*) {
    ChangeDpiUnit(_dpiUnitCombo->GetSelect(), _dpiEdt, _dpiSlider);
}

void KOVMMediaCaptureSizeSelectionDialog::cb_sliderModified(KOVCommand*, KOVNotification*, void* iData) {
    // The slider types its value into its editor; the editor's own handler does the rest.
    switch (KOVMMediaSliderNumber(iData)) {
    case kPercentSlider:
        _percentEdt->SetIntegerValue(Rules::SliderPercent(_percentSlider->GetCurrentValue()), 1);
        break;
    case kDpiSlider:
        // SliderDpi sets _dpi before the editor is written. The notification then runs
        // cb_dpiChanged, which sets _dpi again with the pixel maxima applied.
        _dpiEdt->SetFloatValue(Rules::SliderDpi(_dpiSlider->GetCurrentValue(), _dpiUnit, _dpi), 1);
        break;
    default:
        KOV_ASSERT(false, "every slider subscribes with its own number, and this one is none of them");
        break;
    }
}
