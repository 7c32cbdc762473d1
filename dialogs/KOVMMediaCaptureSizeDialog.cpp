/*
 * Runs a box where a capture's size can be set as pixel counts, a percentage, physical lengths or
 * a resolution, and keeps these views of one size in step. The constructor takes its starting
 * numbers from the model base, builds and fills the controls, and subscribes last. A slider drag
 * is typed into its editor with the notifying flag at 1; the editor's handler then limits the
 * value, updates the model's fields and refreshes the other controls with the flag at 0, so they
 * do not set each other off. OK hands the caller the chosen values, Cancel or closing the initial
 * ones.
 */
#include "KOVMMediaCaptureSizeDialog.h"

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
// Used by the length and resolution editors; the integer editors are made with 0, which
// KOVMMediaNewEditor does not apply to them.
constexpr int kDecimalPrecision = 4;

constexpr KOVDlgAttachment kLeading = KOVDlgAttachLeading;
constexpr KOVDlgAttachment kTrailing = KOVDlgAttachTrailing;
constexpr KOVDlgAttachment kBoth = KOVDlgAttachBoth;

// Slider numbers handed to cb_sliderModified as its data.
enum SliderNumber {
    // Counting from 1 keeps null data, which reads back as 0, from matching a slider.
    kXPixelSlider = 1,
    kYPixelSlider,
    kPercentSlider,
    kWidthSlider,
    kHeightSlider,
    kDpiSlider
};

// Three groups stacked in one frame, each between a leading and a trailing tab line.
void AttachStack(KOVDialog* iFrame) {
    const auto& c = iFrame->GetChildren();
    KOV_ASSERT(c.size() == 3, "a stack frame holds three group frames");
    iFrame->SetHorizontalAttachment(1, kBoth, c[0], c[1], c[2], nullptr);
    for (int i = 0; i < 3; ++i) {
        iFrame->SetVerticalAttachment(2 * i + 1, kLeading, c[i], nullptr);
        iFrame->SetVerticalAttachment(2 * i + 2, kTrailing, c[i], nullptr);
    }
}

} // namespace

// The order of the steps matters. The model base has filled the sizes before the body runs, the
// controls must exist before they are given values, the maxima must be settled before the slider
// ranges that use them, and each slider gets its range before its value.
KOVMMediaCaptureSizeDialog::KOVMMediaCaptureSizeDialog(KOVDialog* iParent, int iXPixel, int iYPixel,
                                                       float iDpi, int* oXPixel, int* oYPixel, float* oDpi,
                                                       int iMaxPixel, int* ioPercent)
    : KOVDlgDialog(iParent, "PixelOption", kBoxStyle),
      KOVMMediaCaptureSizeModel(iXPixel, iYPixel, iDpi, oXPixel, oYPixel, oDpi, iMaxPixel, ioPercent) {
    SetDefaultButton(0);
    CreateControls();
    SetInitialValues();
    SetMaximumAndSliderRanges(iMaxPixel);
    SetInitialSliderValues();
    SetAttachments();
    Subscribe();
}

KOVMMediaCaptureSizeDialog::~KOVMMediaCaptureSizeDialog() = default;

// Level 0 names this box's own resource file; a higher level is passed on one lower, so 1 asks
// KOVDialog for its level 0.
const char* KOVMMediaCaptureSizeDialog::GetResourceFilename(int iLevel) const {
    if (iLevel > 0)
        return KOVDialog::GetResourceFilename(iLevel - 1);
    return "KOVMMediaCaptureSizeDialog";
}

// The frame names are looked up again by SetAttachments through FindChild, so a name changed here
// must change there too. Frame1 and Frame31 must get exactly three groups each, since AttachStack
// asserts it and lays them out in the order they are made.
void KOVMMediaCaptureSizeDialog::CreateControls() {
    constexpr int kInteger = KOVDlgEditor::IntegerStyle;
    constexpr int kDecimal = KOVDlgEditor::DecimalStyle;
    constexpr int kDigits = kDecimalPrecision;
    auto* frame1 = new KOVDlgFrame(this, "Frame1", 0);
    KOVMMediaNewGroup(frame1, "Frame11", "Xpixel", "XpixelEdt", kInteger, 5, 0, "XpixelSlider", _xPixelEdt,
                      _xPixelSlider);
    KOVMMediaNewGroup(frame1, "Frame12", "Ypixel", "YpixelEdt", kInteger, 5, 0, "YpixelSlider", _yPixelEdt,
                      _yPixelSlider);
    KOVMMediaNewGroup(frame1, "Frame13", "Percent", "percentEdt", kInteger, 6, 0, "percentSlider",
                      _percentEdt, _percentSlider);

    auto* frame3 = new KOVDlgFrame(this, "Frame3", 0);
    auto* frame31 = new KOVDlgFrame(frame3, "Frame31", kNestedFrameStyle);
    KOVMMediaNewGroup(frame31, "Frame311", "Width", "WidthEdt", kDecimal, 6, kDigits, "widthSlider",
                      _widthEdt, _widthSlider);
    KOVMMediaNewGroup(frame31, "Frame312", "Height", "HeightEdt", kDecimal, 6, kDigits, "heightSlider",
                      _heightEdt, _heightSlider);
    KOVMMediaNewGroup(frame31, "Frame313", "Dpi", "DpiEdt", kDecimal, 6, kDigits, "dpiSlider", _dpiEdt,
                      _dpiSlider);
    // The unit combos sit in a frame of their own, beside Frame31 rather than in it, which leaves
    // Frame31 the three children AttachStack expects.
    auto* frame32 = new KOVDlgFrame(frame3, "Frame32", kNestedFrameStyle);
    _lengthUnit = KOVMMediaNewUnitCombo(frame32, "LengthUnit", "cm", "inch");
    _dpiUnitCombo = KOVMMediaNewUnitCombo(frame32, "DpiUnit", "Pixels / inch", "Pixels / cm");
}

// The fields are shown unconverted: _width and _height are held in centimetres and _dpi in pixels
// per inch, the units on the first line of each combo.
void KOVMMediaCaptureSizeDialog::SetInitialValues() {
    _widthEdt->SetFloatValue(_width, 0);
    _heightEdt->SetFloatValue(_height, 0);
    _dpiEdt->SetFloatValue(_dpi, 0);
    _xPixelEdt->SetIntegerValue(_nbXPixel, 0);
    _yPixelEdt->SetIntegerValue(_nbYPixel, 0);
    _percentEdt->SetIntegerValue(Rules::FirstPercentage(_nbXPixel, _refXPixel), 0);
}

// Replaces the provisional maxima of the model, which are the same for both sides, with a pair
// worked out from the reference size as well. The handlers limit against this pair, so it must be
// in place before the first edit.
void KOVMMediaCaptureSizeDialog::SetMaximumAndSliderRanges(int iMaxPixel) {
    Rules::MaximumSize(_refXPixel, _refYPixel, iMaxPixel, _maxXPixel, _maxYPixel);
    constexpr int kSteps = Rules::SliderSteps;
    _xPixelSlider->SetRange(static_cast<float>(_refXPixel), static_cast<float>(_maxXPixel), kSteps);
    _yPixelSlider->SetRange(static_cast<float>(_refYPixel), static_cast<float>(_maxYPixel), kSteps);
    // 100 percent stands for the reference size, which is also the low end of the two pixel
    // sliders.
    _percentSlider->SetRange(100.0f, Rules::PercentSliderMax(_maxXPixel, _maxYPixel, _refXPixel, _refYPixel),
                             kSteps);
    SetLengthSliderRange(_widthSlider, _maxXPixel);
    SetLengthSliderRange(_heightSlider, _maxYPixel);
    // Unit 0 is pixels per inch; ChangeDpiUnit sets the range again when the unit changes.
    _dpiSlider->SetRange(Rules::DpiSliderMin(0), Rules::DpiSliderMax(0), kSteps);
}

void KOVMMediaCaptureSizeDialog::SetInitialSliderValues() {
    _xPixelSlider->SetCurrentValue(static_cast<float>(_nbXPixel), 0);
    _yPixelSlider->SetCurrentValue(static_cast<float>(_nbYPixel), 0);
    _percentSlider->SetCurrentValue(static_cast<float>(Rules::FirstPercentage(_nbXPixel, _refXPixel)), 0);
    // Nothing is subscribed yet, so the notifying flag reaches no handler.
    _widthSlider->SetCurrentValue(_width, 1);
    _heightSlider->SetCurrentValue(_height, 1);
    _dpiSlider->SetCurrentValue(_dpi, 1);
}

void KOVMMediaCaptureSizeDialog::SetAttachments() {
    KOVDialog* frame1 = FindChild("Frame1");
    KOVDialog* frame3 = FindChild("Frame3");
    SetHorizontalAttachment(1, kLeading, frame1, nullptr);
    SetHorizontalAttachment(2, kTrailing, frame1, nullptr);
    SetHorizontalAttachment(3, kLeading, frame3, nullptr);
    SetHorizontalAttachment(4, kTrailing, frame3, nullptr);
    SetVerticalAttachment(1, kLeading, frame1, frame3, nullptr);
    SetVerticalAttachment(2, kTrailing, frame1, frame3, nullptr);

    AttachStack(frame1);
    for (const char* group : {"Frame11", "Frame12", "Frame13"})
        KOVMMediaAttachGroup(FindChild(group), kBoth); // pixel groups join label and editor end to end

    KOVDialog* frame31 = FindChild("Frame31");
    KOVDialog* frame32 = FindChild("Frame32");
    frame3->SetHorizontalAttachment(1, kBoth, frame31, nullptr);
    frame3->SetHorizontalAttachment(2, kBoth, frame32, nullptr);
    frame3->SetVerticalAttachment(1, kBoth, frame31, frame32, nullptr);
    AttachStack(frame31);
    for (const char* group : {"Frame311", "Frame312", "Frame313"})
        KOVMMediaAttachGroup(FindChild(group), kLeading);

    frame32->SetHorizontalAttachment(1, kBoth, _lengthUnit, _dpiUnitCombo, nullptr);
    frame32->SetVerticalAttachment(1, kLeading, _lengthUnit, nullptr);
    frame32->SetVerticalAttachment(2, kTrailing, _lengthUnit, nullptr);
    frame32->SetVerticalAttachment(3, kLeading, _dpiUnitCombo, nullptr);
    frame32->SetVerticalAttachment(4, kTrailing, _dpiUnitCombo, nullptr);
}

// Every editor and combo has a handler of its own, while the six sliders share one and are told
// apart by the number passed as data. A new slider needs its number in SliderNumber, a line here
// and a case in cb_sliderModified, or it ends in the assertion there.
void KOVMMediaCaptureSizeDialog::Subscribe() {
    using D = KOVMMediaCaptureSizeDialog;
    KOVMMediaSubscribeAnswers(this, &D::cb_OK, &D::cb_CANCEL);
    KOVMMediaSubscribeEditor(this, _xPixelEdt, &D::cb_nbXPixelChanged);
    KOVMMediaSubscribeEditor(this, _yPixelEdt, &D::cb_nbYPixelChanged);
    KOVMMediaSubscribeSlider(this, _xPixelSlider, &D::cb_sliderModified, kXPixelSlider);
    KOVMMediaSubscribeSlider(this, _yPixelSlider, &D::cb_sliderModified, kYPixelSlider);
    KOVMMediaSubscribeEditor(this, _percentEdt, &D::cb_nbPercentChanged);
    KOVMMediaSubscribeSlider(this, _percentSlider, &D::cb_sliderModified, kPercentSlider);
    KOVMMediaSubscribeEditor(this, _widthEdt, &D::cb_widthChanged);
    KOVMMediaSubscribeSlider(this, _widthSlider, &D::cb_sliderModified, kWidthSlider);
    KOVMMediaSubscribeEditor(this, _heightEdt, &D::cb_heightChanged);
    KOVMMediaSubscribeSlider(this, _heightSlider, &D::cb_sliderModified, kHeightSlider);
    KOVMMediaSubscribeEditor(this, _dpiEdt, &D::cb_dpiChanged);
    KOVMMediaSubscribeSlider(this, _dpiSlider, &D::cb_sliderModified, kDpiSlider);
    KOVMMediaSubscribeCombo(this, _lengthUnit, &D::cb_lengthUnitChanged);
    KOVMMediaSubscribeCombo(this, _dpiUnitCombo, &D::cb_dpiUnitChanged);
}

// ---------------------------------------------------------------- displays

void KOVMMediaCaptureSizeDialog::ShowPercentage() {
    // The editor shows the whole part and the slider keeps the fraction: 1234 pixels on a
    // reference of 1000 give 123 in the editor and 123.4 on the slider.
    const double q = Rules::Percentage(_nbXPixel, _refXPixel);
    _percentEdt->SetIntegerValue(Rules::Trunc(q), 0);
    _percentSlider->SetCurrentValue(static_cast<float>(q), 0);
}

// The top of the range depends on _dpi and on the length unit, so a handler that changes either
// must call this before it sets the slider's value. The range starts at 0, below the smallest
// length accepted; ApplyLength raises a value dragged under that.
void KOVMMediaCaptureSizeDialog::SetLengthSliderRange(KOVDlgSlider* iSlider, int iMaxPixel) {
    iSlider->SetRange(0.0f, Rules::LengthSliderMax(iMaxPixel, _dpi, _lengthUnitCm), Rules::SliderSteps);
}

// Only the display changes here. _width and _height keep their values, so the ratio that the pixel
// handlers pass to AspectPixels stays the same through a run of pixel edits instead of picking up
// the rounding of each count.
void KOVMMediaCaptureSizeDialog::ShowLengthsOfPixels() {
    const float width = Rules::LengthDisplay(_nbXPixel, _dpi, _lengthUnitCm);
    _widthEdt->SetFloatValue(width, 0);
    SetLengthSliderRange(_widthSlider, _maxXPixel);
    _widthSlider->SetCurrentValue(width, 0);
    const float height = Rules::LengthDisplay(_nbYPixel, _dpi, _lengthUnitCm);
    _heightEdt->SetFloatValue(height, 0);
    SetLengthSliderRange(_heightSlider, _maxYPixel);
    _heightSlider->SetCurrentValue(height, 0);
}

// Used after a length edit, when the lengths are already on show and both pixel counts are new, so
// the pixel editors are written too.
void KOVMMediaCaptureSizeDialog::ShowPixelsAndPercentage() {
    _xPixelEdt->SetIntegerValue(_nbXPixel, 0);
    _xPixelSlider->SetCurrentValue(static_cast<float>(_nbXPixel), 0);
    _yPixelEdt->SetIntegerValue(_nbYPixel, 0);
    _yPixelSlider->SetCurrentValue(static_cast<float>(_nbYPixel), 0);
    ShowPercentage();
}

// Used after a pixel or percentage edit. The pixel editors are left to the caller, because the one
// typed in already holds its count and only the other needs writing.
void KOVMMediaCaptureSizeDialog::ShowPixelSlidersAndLengths() {
    _xPixelSlider->SetCurrentValue(static_cast<float>(_nbXPixel), 0);
    _yPixelSlider->SetCurrentValue(static_cast<float>(_nbYPixel), 0);
    ShowPercentage();
    ShowLengthsOfPixels();
}

// Returns the count to use and leaves the editor showing the same number. With a maximum of 500
// and a reference of 800, a typed 600 is first cut to 500 and then raised to 800. The corrections
// do not notify, so the calling handler is not entered again.
int KOVMMediaCaptureSizeDialog::LimitTypedPixels(KOVDlgEditor* iEditor, int iMaximum, int iReference) {
    // The maximum first, then the reference: when the maximum lies below the reference the
    // reference wins, and the editor is corrected at each step.
    int count = iEditor->GetIntegerValue();
    if (count > iMaximum) {
        count = iMaximum;
        iEditor->SetIntegerValue(count, 0);
    }
    if (count < iReference) {
        count = iReference;
        iEditor->SetIntegerValue(count, 0);
    }
    return count;
}

// Takes centimetres, the unit the model holds lengths in, and converts only when inches are on
// show.
float KOVMMediaCaptureSizeDialog::ShownLength(float iLengthCm) const {
    return _lengthUnitCm == 1 ? iLengthCm : Rules::InchShown(iLengthCm);
}

// _dpi stays in pixels per inch whatever the combo shows; the conversion is made for display
// alone.
void KOVMMediaCaptureSizeDialog::ShowResolution() {
    const float shown = Rules::ResolutionDisplay(_dpi, _dpiUnit);
    _dpiEdt->SetFloatValue(shown, 0);
    _dpiSlider->SetCurrentValue(shown, 0);
}

// ---------------------------------------------------------------- handlers

void KOVMMediaCaptureSizeDialog::cb_OK(KOVCommand*, KOVNotification*, void*) {
    // The percentage is taken from the slider because it keeps the fraction the editor drops; the
    // model truncates it when writing.
    KOVMMediaAnswerOnce(*this, [this] { WriteChosenValues(_percentSlider->GetCurrentValue()); });
}

void KOVMMediaCaptureSizeDialog::cb_CANCEL(KOVCommand*, KOVNotification*, void*) {
    // Closing the window comes here as well, so it counts as Cancel.
    KOVMMediaAnswerOnce(*this, [this] { WriteInitialValues(); });
}

// The typed side is limited first and the other side derived from the result, so both follow the
// corrected count. The ratio comes from the physical lengths, not from the previous pixel counts,
// which are already rounded.
void KOVMMediaCaptureSizeDialog::cb_nbXPixelChanged(KOVCommand*, KOVNotification*, void*) {
    _nbXPixel = LimitTypedPixels(_xPixelEdt, _maxXPixel, _refXPixel);
    _nbYPixel = Rules::AspectPixels(_height, _width, _nbXPixel, _maxYPixel, _refYPixel);
    _yPixelEdt->SetIntegerValue(_nbYPixel, 0);
    ShowPixelSlidersAndLengths();
}

void KOVMMediaCaptureSizeDialog::cb_nbYPixelChanged(KOVCommand*, KOVNotification*, void*) {
    _nbYPixel = LimitTypedPixels(_yPixelEdt, _maxYPixel, _refYPixel);
    _nbXPixel = Rules::AspectPixels(_width, _height, _nbYPixel, _maxXPixel, _refXPixel);
    _xPixelEdt->SetIntegerValue(_nbXPixel, 0);
    ShowPixelSlidersAndLengths();
}

// The typed percentage is not stored. It gives the width in pixels, the height follows by the
// ratio, and ShowPercentage then works the percentage back from the width reached, so the editor
// may end up showing another number than the one typed.
void KOVMMediaCaptureSizeDialog::cb_nbPercentChanged(KOVCommand*, KOVNotification*, void*) {
    _nbXPixel = Rules::PixelsFromPercentage(_refXPixel, _percentEdt->GetIntegerValue(), _maxXPixel);
    _nbYPixel = Rules::AspectPixels(_height, _width, _nbXPixel, _maxYPixel, _refYPixel);
    _xPixelEdt->SetIntegerValue(_nbXPixel, 0);
    _yPixelEdt->SetIntegerValue(_nbYPixel, 0);
    ShowPixelSlidersAndLengths();
}

void KOVMMediaCaptureSizeDialog::cb_widthChanged(KOVCommand*, KOVNotification*, void*) {
    ApplyLength(true);
}

void KOVMMediaCaptureSizeDialog::cb_heightChanged(KOVCommand*, KOVNotification*, void*) {
    ApplyLength(false);
}

// Shared by both length handlers; iWidthTyped tells which side leads. The typed length is brought
// to centimetres, limited, used to derive the other side, and only then turned into pixels.
void KOVMMediaCaptureSizeDialog::ApplyLength(bool iWidthTyped) {
    const float typed =
        Rules::LengthFromEditor((iWidthTyped ? _widthEdt : _heightEdt)->GetFloatValue(), _lengthUnitCm);
    if (iWidthTyped)
        _width = typed;
    else
        _height = typed;

    // The pixel limits are expressed as lengths at the current resolution, in centimetres, so they
    // can be compared with _width and _height directly.
    const float wMax = Rules::Length(_maxXPixel, _dpi);
    const float hMax = Rules::Length(_maxYPixel, _dpi);
    SetLengthSliderRange(_widthSlider, _maxXPixel);
    SetLengthSliderRange(_heightSlider, _maxYPixel);
    const float wMin = Rules::Length(_refXPixel, _dpi);
    const float hMin = Rules::Length(_refYPixel, _dpi);
    if (iWidthTyped) {
        // Limiting comes before deriving, so the height is computed from the width that will
        // really be used. The derived height is then held to its own limits.
        Rules::LengthLimit(_width, wMax, wMin);
        _height = Rules::OtherLength(_refYPixel, _width, _refXPixel);
        Rules::LengthLimit(_height, hMax, hMin);
    } else {
        Rules::LengthLimit(_height, hMax, hMin);
        _width = Rules::OtherLength(_refXPixel, _height, _refYPixel);
        Rules::LengthLimit(_width, wMax, wMin);
    }

    const float shownWidth = ShownLength(_width);
    const float shownHeight = ShownLength(_height);
    if (_lengthUnitCm == 1) {
        _widthEdt->SetFloatValue(shownWidth, 0);
        _heightEdt->SetFloatValue(shownHeight, 0);
        _widthSlider->SetCurrentValue(shownWidth, 0);
        _heightSlider->SetCurrentValue(shownHeight, 0);
    } else {
        _widthEdt->SetFloatValue(shownWidth, 0);
        _widthSlider->SetCurrentValue(shownWidth, 0);
        _heightEdt->SetFloatValue(shownHeight, 0);
        _heightSlider->SetCurrentValue(shownHeight, 0);
    }

    // Both counts are computed afresh from the limited lengths, so they agree with what the length
    // editors now show.
    _nbXPixel = Rules::PixelsFromLength(_width, _dpi, _maxXPixel, _refXPixel);
    _nbYPixel = Rules::PixelsFromLength(_height, _dpi, _maxYPixel, _refYPixel);
    ShowPixelsAndPercentage();
}

// Changes the resolution and the lengths on show but leaves the pixel counts alone: 3000 pixels
// shown as 25.4 cm at 300 per inch become 12.7 cm at 600.
void KOVMMediaCaptureSizeDialog::cb_dpiChanged(KOVCommand*, KOVNotification*, void*) {
    const float typed = Rules::DpiFromEditor(_dpiEdt->GetFloatValue(), _dpiUnit);
    _dpi = Rules::TypedDpi(typed, _width, _height, _maxXPixel, _maxYPixel);
    // The accepted resolution may differ from the typed one, so it is written back to the editor
    // as well as the slider.
    ShowResolution();
    SetLengthSliderRange(_widthSlider, _maxXPixel);
    SetLengthSliderRange(_heightSlider, _maxYPixel);
    const float width = Rules::LengthDisplay(_nbXPixel, _dpi, _lengthUnitCm);
    _widthEdt->SetFloatValue(width, 0);
    _widthSlider->SetCurrentValue(width, 0);
    const float height = Rules::LengthDisplay(_nbYPixel, _dpi, _lengthUnitCm);
    _heightEdt->SetFloatValue(height, 0);
    _heightSlider->SetCurrentValue(height, 0);
}

// Converts the numbers on show from one unit to the other, 10 inches to 25.4 cm or back. The pixel
// counts, _dpi and the stored lengths in centimetres do not change.
void KOVMMediaCaptureSizeDialog::cb_lengthUnitChanged(KOVCommand*, KOVNotification*, void*) {
    const int old = _lengthUnitCm;
    _lengthUnitCm = _lengthUnit->GetSelect() == 0 ? 1 : 0;
    float width = _widthEdt->GetFloatValue();
    float height = _heightEdt->GetFloatValue();
    // The editors still hold values in the old unit, so inches are brought to centimetres first.
    if (old == 0) {
        width *= Rules::CmPerInchSingle;
        height *= Rules::CmPerInchSingle;
    }
    // Choosing the unit already in use ends here, with the editors untouched and the products
    // above discarded.
    if (_lengthUnitCm == old)
        return;
    if (_lengthUnitCm == 0) {
        width = static_cast<float>(width / Rules::CmPerInch);
        height = static_cast<float>(height / Rules::CmPerInch);
    }
    _widthEdt->SetFloatValue(width, 0);
    _heightEdt->SetFloatValue(height, 0);
    SetLengthSliderRange(_widthSlider, _maxXPixel);
    _widthSlider->SetCurrentValue(width, 0);
    SetLengthSliderRange(_heightSlider, _maxYPixel);
    _heightSlider->SetCurrentValue(height, 0);
}

void KOVMMediaCaptureSizeDialog::cb_dpiUnitChanged(KOVCommand*, KOVNotification*, void*) {
    ChangeDpiUnit(_dpiUnitCombo->GetSelect(), _dpiEdt, _dpiSlider);
}

void KOVMMediaCaptureSizeDialog::cb_sliderModified(KOVCommand*, KOVNotification*, void* iData) {
    // Each slider only types its value into its editor; the editor's own handler does the rest.
    switch (KOVMMediaSliderNumber(iData)) {
    case kXPixelSlider:
        // The flag of 1 here and in the other cases is what makes the editor's handler run; with 0
        // the drag would change the editor's text and nothing else.
        _xPixelEdt->SetIntegerValue(Rules::SliderPixels(_xPixelSlider->GetCurrentValue(), _refXPixel), 1);
        break;
    case kYPixelSlider:
        _yPixelEdt->SetIntegerValue(Rules::SliderPixels(_yPixelSlider->GetCurrentValue(), _refYPixel), 1);
        break;
    case kPercentSlider:
        _percentEdt->SetIntegerValue(Rules::SliderPercent(_percentSlider->GetCurrentValue()), 1);
        break;
    case kWidthSlider:
        _widthEdt->SetFloatValue(
            Rules::SliderLength(_widthSlider->GetCurrentValue(), _refXPixel, _dpi, _lengthUnitCm), 1);
        break;
    case kHeightSlider:
        _heightEdt->SetFloatValue(
            Rules::SliderLength(_heightSlider->GetCurrentValue(), _refYPixel, _dpi, _lengthUnitCm), 1);
        break;
    case kDpiSlider:
        _dpiEdt->SetFloatValue(Rules::SliderDpi(_dpiSlider->GetCurrentValue(), _dpiUnit, _dpi), 1);
        break;
    default:
        KOV_ASSERT(false, "every slider subscribes with its own number, and this one is none of them");
        break;
    }
}
