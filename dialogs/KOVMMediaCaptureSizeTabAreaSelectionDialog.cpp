/*
 * Runs the size box in which each axis has its own resolution, and pixel counts, percentage,
 * lengths and resolutions can all be edited. Starting values come from the caller or from saved
 * defaults; the controls are then built, filled and only afterwards subscribed. Sliders feed their
 * editors, and each editor's handler updates the members and silently refreshes the controls that
 * depend on them. Members hold pixels per inch and centimetres, while the two unit flags say how
 * the editors and sliders show them. Both answers write the current values to the caller and
 * differ in what happens to the stored defaults.
 */
#include "KOVMMediaCaptureSizeTabAreaSelectionDialog.h"

#include "KOVAssert.h"
#include "KOVDlgCheckButton.h"
#include "KOVDlgCombo.h"
#include "KOVDlgEditor.h"
#include "KOVDlgFrame.h"
#include "KOVDlgLabel.h"
#include "KOVDlgSlider.h"
#include "KOVMMediaCaptureSizeGroup.h"
#include "KOVMMediaCaptureTabAreaDefaults.h"
#include "KOVMMediaCaptureTabAreaRules.h"

#include <algorithm>
#include <cstdint>
#include <limits>

using R = KOVMMediaCaptureTabAreaRules;
using Defaults = KOVMMediaCaptureTabAreaDefaults;

namespace {

constexpr int kBoxStyle = 0xC0E00;
constexpr int kNestedFrameStyle = KOVDlgFrame::Nested;
constexpr int kPixelEditorWidth = 5;
constexpr int kPercentEditorWidth = 4;
constexpr int kRealEditorWidth = 6;
constexpr int kRealEditorPrecision = 6;

constexpr KOVDlgAttachment kLeading = KOVDlgAttachLeading;
constexpr KOVDlgAttachment kTrailing = KOVDlgAttachTrailing;
constexpr KOVDlgAttachment kBoth = KOVDlgAttachBoth;

// Slider numbers handed to cb_sliderModified as its data. There is no slider 4.
enum SliderNumber : std::intptr_t {
    kXPixelSlider = 1,
    kYPixelSlider = 2,
    kPercentSlider = 3,
    kWidthSlider = 5,
    kHeightSlider = 6,
    kXDpiSlider = 7,
    kYDpiSlider = 8,
};

// The resolution an axis starts from without saved defaults: the caller's, iDefaultDpi in
// place of a 0, and 1 pixel per inch where even that is no usable divisor.
float CallerDpi(const float* iCallerDpi, float iDefaultDpi) {
    // A null pointer counts as 0 and so takes iDefaultDpi. A negative value does not; it goes to
    // SafeDpi as it is.
    const float dpi = iCallerDpi ? *iCallerDpi : 0.0f;
    return R::SafeDpi(dpi == 0.0f ? iDefaultDpi : dpi);
}

// A labelled editor with its slider below, in its own nested frame.
KOVDlgFrame* NewGroup(KOVDialog* iParent, const char* iFrame, const char* iLabel, const char* iEditor,
                      int iStyle, int iWidth, const char* iSlider, KOVDlgEditor*& oEditor,
                      KOVDlgSlider*& oSlider) {
    // The precision is passed for integer editors too, so callers choose only the style and the
    // width.
    return KOVMMediaNewGroup(iParent, iFrame, iLabel, iEditor, iStyle, iWidth, kRealEditorPrecision, iSlider,
                             oEditor, oSlider);
}

// Children side by side on one row, each between its own pair of vertical tab lines.
template <class... C> void AttachSideBySide(KOVDialog* iFrame, C*... iChildren) {
    iFrame->SetHorizontalAttachment(1, kBoth, iChildren..., nullptr);
    // The fold below runs from left to right, so the counter moves on by two after each child and
    // the argument order is the order on screen.
    int tabLine = 1;
    ((iFrame->SetVerticalAttachment(tabLine, kLeading, iChildren, nullptr),
      iFrame->SetVerticalAttachment(tabLine + 1, kTrailing, iChildren, nullptr), tabLine += 2),
     ...);
}

} // namespace

KOVMMediaCaptureSizeTabAreaSelectionDialog::KOVMMediaCaptureSizeTabAreaSelectionDialog(
    KOVDialog* iParent, int iXPixel, int iYPixel, int /*iUnused1*/, int /*iUnused2*/, float iDefaultDpi,
    int* oXPixel, int* oYPixel, float* ioXDpi, float* ioYDpi, int iMaxPixel, int* ioPercent)
    : KOVDlgDialog(iParent, "PixelOption", kBoxStyle),
      KOVMMediaCaptureSizeQuantities(oXPixel, oYPixel, ioPercent), _ioXDpi(ioXDpi), _ioYDpi(ioYDpi) {
    // A saved percentage above 200 times the shorter side would round that reference side to
    // no pixels.
    const int64_t largestPercent = int64_t(std::min(R::SafeSize(iXPixel), R::SafeSize(iYPixel))) * 200;
    // The bound is formed in 64 bits because 200 times a large side exceeds an int: 20,000,000
    // pixels give 4,000,000,000, which is cut to the int maximum here. A 640 x 480 size allows up
    // to 96000 percent. Load is given the caller's percentage pointer, so it has to run before the
    // percentage is read from that pointer below.
    const Defaults::Loaded saved =
        Defaults::Load(_ioPercent, int(std::min<int64_t>(largestPercent, std::numeric_limits<int>::max())));
    // A saved resolution replaces the caller's; where none was saved the caller's still holds.
    _xDpi = saved.inUse && saved.hasXDpi ? saved.xDpi : CallerDpi(_ioXDpi, iDefaultDpi);
    // Each axis decides for itself: a saved y resolution can stand beside the caller's x
    // resolution.
    _yDpi = saved.inUse && saved.hasYDpi ? saved.yDpi : CallerDpi(_ioYDpi, iDefaultDpi);

    // Sizes and the percentage are divisors below; nonsense counts as the nearest sane value.
    const int xPixel = R::SafeSize(iXPixel);
    const int yPixel = R::SafeSize(iYPixel);
    // Without a caller percentage the given size counts as 100 percent, that is, as its own
    // reference.
    const int percent = R::SafePercent(_ioPercent ? *_ioPercent : 100);
    _nbXPixel = xPixel;
    _nbYPixel = yPixel;
    // The lengths need the final resolutions and the corrected sizes, hence their place after
    // both.
    _width = R::Length(xPixel, _xDpi);
    _height = R::Length(yPixel, _yDpi);
    _refXPixel = R::ReferenceSize(xPixel, percent);
    _refYPixel = R::ReferenceSize(yPixel, percent);
    // Provisional values; MaximumSize replaces both once the controls exist.
    _maxXPixel = iMaxPixel;
    _maxYPixel = iMaxPixel;
    _dpiUnit = 0;
    _lengthUnitCm = 1;

    SetDefaultButton(0);
    CreateControls();
    // Has to precede SetInitialValues, which builds the slider ranges from these maxima.
    R::MaximumSize(_refXPixel, _refYPixel, iMaxPixel, _maxXPixel, _maxYPixel);
    SetInitialValues(percent);

    _saveAsDefault = new KOVDlgCheckButton(this, "Save As Default", 0);
    // Defaults in use open the box with the tick set, so a user who leaves it alone passes a set
    // tick on to whichever answer is chosen.
    if (saved.inUse)
        _saveAsDefault->SetState(KOVDlgCheckButton::Checked, 1);
    SetAttachments();
    // Last, so that neither the first values nor the tick above can reach a handler.
    Subscribe();
}

KOVMMediaCaptureSizeTabAreaSelectionDialog::~KOVMMediaCaptureSizeTabAreaSelectionDialog() = default;

const char* KOVMMediaCaptureSizeTabAreaSelectionDialog::GetResourceFilename(int iLevel) const {
    // Level 0 is this class; higher levels are passed to the base with one level taken off.
    if (iLevel > 0)
        return KOVDlgDialog::GetResourceFilename(iLevel - 1);
    return "KOVMMediaCaptureSizeTabAreaSelectionDialog";
}

void KOVMMediaCaptureSizeTabAreaSelectionDialog::CreateControls() {
    CreatePixelBlock();
    CreatePhysicalBlock();
}

void KOVMMediaCaptureSizeTabAreaSelectionDialog::CreatePixelBlock() {
    // SetAttachments finds these frames again by name, so the names have to agree in both places.
    auto* frame1 = new KOVDlgFrame(this, "Frame1", 0);
    frame1->SetTitle("Pixel Size");
    NewGroup(frame1, "Frame11", "Xpixel", "XpixelEdt", KOVDlgEditor::IntegerStyle, kPixelEditorWidth,
             "XpixelSlider", _xPixelEdt, _xPixelSlider);
    NewGroup(frame1, "Frame12", "Ypixel", "YpixelEdt", KOVDlgEditor::IntegerStyle, kPixelEditorWidth,
             "YpixelSlider", _yPixelEdt, _yPixelSlider);
    NewGroup(frame1, "Frame13", "Percent", "percentEdt", KOVDlgEditor::IntegerStyle, kPercentEditorWidth,
             "percentSlider", _percentEdt, _percentSlider);
}

void KOVMMediaCaptureSizeTabAreaSelectionDialog::CreatePhysicalBlock() {
    auto* frame3 = new KOVDlgFrame(this, "Frame3", 0);
    // Holds the four groups of lengths and resolutions; Frame32 holds the two unit combos that
    // apply to them.
    auto* frame31 = new KOVDlgFrame(frame3, "Frame31", kNestedFrameStyle);
    NewGroup(frame31, "Frame311", "Width", "WidthEdt", KOVDlgEditor::DecimalStyle, kRealEditorWidth,
             "widthSlider", _widthEdt, _widthSlider);
    NewGroup(frame31, "Frame312", "Height", "HeightEdt", KOVDlgEditor::DecimalStyle, kRealEditorWidth,
             "heightSlider", _heightEdt, _heightSlider);
    NewGroup(frame31, "Frame313", "XDpi", "XDpiEdt", KOVDlgEditor::DecimalStyle, kRealEditorWidth,
             "XdpiSlider", _xDpiEdt, _xDpiSlider);
    NewGroup(frame31, "Frame314", "YDpi", "YDpiEdt", KOVDlgEditor::DecimalStyle, kRealEditorWidth,
             "YdpiSlider", _yDpiEdt, _yDpiSlider);
    auto* frame32 = new KOVDlgFrame(frame3, "Frame32", kNestedFrameStyle);
    _lengthUnitCombo = KOVMMediaNewUnitCombo(frame32, "LengthUnit", "cm", "inch");
    _dpiUnitCombo = KOVMMediaNewUnitCombo(frame32, "DpiUnit", "Pixels / inch", "Pixels / cm");
}

void KOVMMediaCaptureSizeTabAreaSelectionDialog::SetInitialValues(int iPercent) {
    const int steps = R::SliderSteps;
    // Ranges go in before the values that are to lie within them. They use centimetres and pixels
    // per inch, the units the box starts with.
    _xPixelSlider->SetRange(1.0f, static_cast<float>(_maxXPixel), steps);
    _yPixelSlider->SetRange(1.0f, static_cast<float>(_maxYPixel), steps);
    // Only the x axis decides the end of the percentage range, just as ShowPercentage measures x
    // alone.
    _percentSlider->SetRange(1.0f, R::PercentSliderMax(_maxXPixel, _refXPixel), steps);
    _widthSlider->SetRange(1.0f, R::LengthSliderMax(_maxXPixel, _xDpi, 1), steps);
    _heightSlider->SetRange(1.0f, R::LengthSliderMax(_maxYPixel, _yDpi, 1), steps);
    // The axis' pixel maximum also serves as the upper end of its resolution: with 5000 pixels the
    // slider runs from 1 to 5000.
    _xDpiSlider->SetRange(1.0f, static_cast<float>(_maxXPixel), steps);
    _yDpiSlider->SetRange(1.0f, static_cast<float>(_maxYPixel), steps);

    _xPixelSlider->SetCurrentValue(static_cast<float>(_nbXPixel), 0);
    _yPixelSlider->SetCurrentValue(static_cast<float>(_nbYPixel), 0);
    _percentSlider->SetCurrentValue(static_cast<float>(iPercent), 0);
    // Nothing is subscribed yet, so these notify nobody.
    _widthSlider->SetCurrentValue(_width, 1);
    _heightSlider->SetCurrentValue(_height, 1);
    _xDpiSlider->SetCurrentValue(_xDpi, 1);
    _yDpiSlider->SetCurrentValue(_yDpi, 1);

    // The editors show the same members as the sliders, so each pair starts out equal.
    _widthEdt->SetFloatValue(_width, 0);
    _heightEdt->SetFloatValue(_height, 0);
    _xDpiEdt->SetFloatValue(_xDpi, 0);
    _yDpiEdt->SetFloatValue(_yDpi, 0);
    _xPixelEdt->SetIntegerValue(_nbXPixel, 0);
    _yPixelEdt->SetIntegerValue(_nbYPixel, 0);
    _percentEdt->SetIntegerValue(iPercent, 0);
}

void KOVMMediaCaptureSizeTabAreaSelectionDialog::SetAttachments() {
    auto* frame1 = FindChild("Frame1");
    auto* frame3 = FindChild("Frame3");
    SetHorizontalAttachment(1, kLeading, frame1, nullptr);
    SetHorizontalAttachment(2, kTrailing, frame1, nullptr);
    SetHorizontalAttachment(3, kLeading, frame3, nullptr);
    SetHorizontalAttachment(4, kTrailing, frame3, nullptr);
    SetHorizontalAttachment(5, kLeading, _saveAsDefault, nullptr);
    SetHorizontalAttachment(6, kTrailing, _saveAsDefault, nullptr);
    SetVerticalAttachment(1, kLeading, frame1, frame3, nullptr);
    SetVerticalAttachment(2, kTrailing, frame1, frame3, nullptr);

    // The argument order sets the order on screen: x pixels, y pixels, percentage.
    AttachSideBySide(frame1, FindChild("Frame11"), FindChild("Frame12"), FindChild("Frame13"));
    for (const char* group : {"Frame11", "Frame12", "Frame13"})
        KOVMMediaAttachGroup(FindChild(group), kBoth);

    auto* frame31 = FindChild("Frame31");
    auto* frame32 = FindChild("Frame32");
    frame3->SetHorizontalAttachment(1, kBoth, frame31, nullptr);
    frame3->SetHorizontalAttachment(2, kBoth, frame32, nullptr);
    frame3->SetVerticalAttachment(1, kBoth, frame31, frame32, nullptr);
    AttachSideBySide(frame31, FindChild("Frame311"), FindChild("Frame312"), FindChild("Frame313"),
                     FindChild("Frame314"));
    // These groups are attached at the leading side only, unlike the pixel groups above, which are
    // attached at both.
    for (const char* group : {"Frame311", "Frame312", "Frame313", "Frame314"})
        KOVMMediaAttachGroup(FindChild(group), kLeading);
    AttachSideBySide(frame32, _lengthUnitCombo, _dpiUnitCombo);
}

void KOVMMediaCaptureSizeTabAreaSelectionDialog::Subscribe() {
    using D = KOVMMediaCaptureSizeTabAreaSelectionDialog;
    // Seven editors have a handler each, while seven sliders share cb_sliderModified. A slider
    // added here needs its own number and a case there, or it ends in the assertion.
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
    KOVMMediaSubscribeEditor(this, _xDpiEdt, &D::cb_XdpiChanged);
    KOVMMediaSubscribeEditor(this, _yDpiEdt, &D::cb_YdpiChanged);
    KOVMMediaSubscribeSlider(this, _xDpiSlider, &D::cb_sliderModified, kXDpiSlider);
    KOVMMediaSubscribeSlider(this, _yDpiSlider, &D::cb_sliderModified, kYDpiSlider);
    KOVMMediaSubscribeCombo(this, _lengthUnitCombo, &D::cb_lengthUnitChanged);
    KOVMMediaSubscribeCombo(this, _dpiUnitCombo, &D::cb_dpiUnitChanged);
}

// Shows the lengths that the current pixel counts stand for at the current resolutions. It writes
// controls only and leaves _width and _height alone, because the pixel handlers take their aspect
// from those two.
void KOVMMediaCaptureSizeTabAreaSelectionDialog::RefreshLengths() {
    const float width = R::LengthShown(_nbXPixel, _xDpi, _lengthUnitCm);
    _widthEdt->SetFloatValue(width, 0);
    // The range is set again before the value, since its end depends on both the resolution and
    // the unit. It now starts at 0, where the first range started at 1.
    _widthSlider->SetRange(0.0f, R::LengthSliderMax(_maxXPixel, _xDpi, _lengthUnitCm), R::SliderSteps);
    _widthSlider->SetCurrentValue(width, 0);
    const float height = R::LengthShown(_nbYPixel, _yDpi, _lengthUnitCm);
    _heightEdt->SetFloatValue(height, 0);
    _heightSlider->SetRange(0.0f, R::LengthSliderMax(_maxYPixel, _yDpi, _lengthUnitCm), R::SliderSteps);
    _heightSlider->SetCurrentValue(height, 0);
}

void KOVMMediaCaptureSizeTabAreaSelectionDialog::ShowPercentage() {
    // Measured on the x axis alone, so _nbXPixel has to be up to date before this is called.
    const int percent = R::Percentage(_nbXPixel, _refXPixel);
    _percentEdt->SetIntegerValue(percent, 0);
    _percentSlider->SetCurrentValue(static_cast<float>(percent), 0);
}

// Limits the typed x count, derives y from it through _height / _width, then refreshes the
// percentage and the lengths. With a stored size of 20 x 10 cm, 1000 pixels in x give 500 in y, as
// long as the y maximum allows it.
void KOVMMediaCaptureSizeTabAreaSelectionDialog::cb_nbXPixelChanged(KOVCommand*, KOVNotification*, void*) {
    const int typed = _xPixelEdt->GetIntegerValue();
    _nbXPixel = R::LimitedPixels(typed, _maxXPixel);
    // The editor is rewritten only when the limit changed the number, and without notification, so
    // the handler does not start again.
    if (_nbXPixel != typed)
        _xPixelEdt->SetIntegerValue(_nbXPixel, 0);
    _xPixelSlider->SetCurrentValue(static_cast<float>(_nbXPixel), 0);
    // The stored physical size gives the aspect, not the pixels: with unequal resolutions the
    // two differ.
    _nbYPixel = R::AspectPixels(_height, _width, _nbXPixel, _maxYPixel);
    // Shows the derived y count silently; a notification would run the y handler, which would work
    // x out again from the truncated y and could move the number just typed.
    _yPixelEdt->SetIntegerValue(_nbYPixel, 0);
    _xPixelSlider->SetCurrentValue(static_cast<float>(_nbXPixel), 0);
    _yPixelSlider->SetCurrentValue(static_cast<float>(_nbYPixel), 0);
    ShowPercentage();
    RefreshLengths();
}

// The mirror of the x handler, with width and height exchanged in the ratio: for 20 x 10 cm, 500
// pixels in y give 1000 in x.
void KOVMMediaCaptureSizeTabAreaSelectionDialog::cb_nbYPixelChanged(KOVCommand*, KOVNotification*, void*) {
    const int typed = _yPixelEdt->GetIntegerValue();
    _nbYPixel = R::LimitedPixels(typed, _maxYPixel);
    if (_nbYPixel != typed)
        _yPixelEdt->SetIntegerValue(_nbYPixel, 0);
    _yPixelSlider->SetCurrentValue(static_cast<float>(_nbYPixel), 0);
    _nbXPixel = R::AspectPixels(_width, _height, _nbYPixel, _maxXPixel);
    _xPixelEdt->SetIntegerValue(_nbXPixel, 0);
    _xPixelSlider->SetCurrentValue(static_cast<float>(_nbXPixel), 0);
    _yPixelSlider->SetCurrentValue(static_cast<float>(_nbYPixel), 0);
    // Works here only because x has just been derived from y; the percentage does not look at
    // _nbYPixel.
    ShowPercentage();
    RefreshLengths();
}

void KOVMMediaCaptureSizeTabAreaSelectionDialog::cb_nbPercentChanged(KOVCommand*, KOVNotification*, void*) {
    // Read once and kept, because the same number scales both axes and is written back at the end.
    const int percent = _percentEdt->GetIntegerValue();
    // Both axes scale from the reference size on their own; no aspect is applied.
    _nbXPixel = R::PixelsFromPercent(_refXPixel, percent, _maxXPixel);
    _xPixelEdt->SetIntegerValue(_nbXPixel, 0);
    _xPixelSlider->SetCurrentValue(static_cast<float>(_nbXPixel), 0);
    _nbYPixel = R::PixelsFromPercent(_refYPixel, percent, _maxYPixel);
    _yPixelEdt->SetIntegerValue(_nbYPixel, 0);
    _yPixelSlider->SetCurrentValue(static_cast<float>(_nbYPixel), 0);
    // The percentage stays as typed even where a pixel count was limited.
    _percentEdt->SetIntegerValue(percent, 0);
    _percentSlider->SetCurrentValue(static_cast<float>(percent), 0);
    // The new counts change the lengths shown, while the resolutions stay as they are.
    RefreshLengths();
}

void KOVMMediaCaptureSizeTabAreaSelectionDialog::cb_XdpiChanged(KOVCommand*, KOVNotification*, void*) {
    _dpiUnit = _dpiUnitCombo->GetSelect() != 0 ? 1 : 0;
    _xDpi = R::DpiFromEditor(_xDpiEdt->GetFloatValue(), _dpiUnit);
    const float shown = R::DpiShown(_xDpi, _dpiUnit);
    // Shown again from the stored value, so editor and slider agree on what was accepted. The 0
    // keeps this from calling the handler again.
    _xDpiEdt->SetFloatValue(shown, 0);
    _xDpiSlider->SetCurrentValue(shown, 0);
    // The pixel count stays; only the physical width it stands for changes.
    _widthSlider->SetRange(0.0f, R::LengthLimitSliderMax(R::LengthLimit(_maxXPixel, _xDpi), _lengthUnitCm),
                           R::SliderSteps);
    // Computed from the pixel count and the new resolution: 1000 pixels go from 25.4 cm at 100 per
    // inch to 12.7 cm at 200. _width is not written, so the aspect used by the pixel handlers does
    // not move.
    const float width = R::LengthShown(_nbXPixel, _xDpi, _lengthUnitCm);
    _widthEdt->SetFloatValue(width, 0);
    _widthSlider->SetCurrentValue(width, 0);
}

// Does for y what the x handler does for its axis. Neither touches the other's resolution, so the
// two may differ.
void KOVMMediaCaptureSizeTabAreaSelectionDialog::cb_YdpiChanged(KOVCommand*, KOVNotification*, void*) {
    _dpiUnit = _dpiUnitCombo->GetSelect() != 0 ? 1 : 0;
    _yDpi = R::DpiFromEditor(_yDpiEdt->GetFloatValue(), _dpiUnit);
    const float shown = R::DpiShown(_yDpi, _dpiUnit);
    _yDpiEdt->SetFloatValue(shown, 0);
    _yDpiSlider->SetCurrentValue(shown, 0);
    // The longest height depends on the resolution just set, so the range is renewed before the
    // height is placed in it.
    _heightSlider->SetRange(0.0f, R::LengthLimitSliderMax(R::LengthLimit(_maxYPixel, _yDpi), _lengthUnitCm),
                            R::SliderSteps);
    const float height = R::LengthShown(_nbYPixel, _yDpi, _lengthUnitCm);
    _heightEdt->SetFloatValue(height, 0);
    _heightSlider->SetCurrentValue(height, 0);
}

// Takes a typed width, limits it, and lets the x resolution absorb the change. 1000 pixels over
// 25.4 cm are 100 per inch; typing 12.7 cm makes that 200, as long as the limit allows the width.
void KOVMMediaCaptureSizeTabAreaSelectionDialog::cb_widthChanged(KOVCommand*, KOVNotification*, void*) {
    _width = R::LengthFromEditor(_widthEdt->GetFloatValue(), _lengthUnitCm);
    // Uses the resolution from before this edit, so it has to be computed before _xDpi is replaced
    // further down. The limit is in centimetres, as _width is.
    const float limit = R::LengthLimit(_maxXPixel, _xDpi);
    _widthSlider->SetRange(0.0f, R::LengthLimitSliderMax(limit, _lengthUnitCm), R::SliderSteps);
    _width = R::LimitedLength(_width, limit);
    // Converted only after the limit, so the editor shows the width that was kept and not the one
    // typed.
    const float shown = R::LengthEditorValue(_width, _lengthUnitCm);
    _widthEdt->SetFloatValue(shown, 0);
    _widthSlider->SetCurrentValue(shown, 0);
    // The pixel count stays; the resolution follows the new physical width.
    _xDpi = R::DpiFromLength(_nbXPixel, _width);
    // The resolution is shown in its own unit, which is independent of the unit of length.
    const float dpiShown = R::DpiShown(_xDpi, _dpiUnit);
    _xDpiEdt->SetFloatValue(dpiShown, 0);
    _xDpiSlider->SetCurrentValue(dpiShown, 0);
}

// Works as the width handler does, on the y axis: 500 pixels over 10 cm give 127 per inch. Since
// _height changes alone, the aspect used by later pixel edits changes with it.
void KOVMMediaCaptureSizeTabAreaSelectionDialog::cb_heightChanged(KOVCommand*, KOVNotification*, void*) {
    _height = R::LengthFromEditor(_heightEdt->GetFloatValue(), _lengthUnitCm);
    const float limit = R::LengthLimit(_maxYPixel, _yDpi);
    _heightSlider->SetRange(0.0f, R::LengthLimitSliderMax(limit, _lengthUnitCm), R::SliderSteps);
    _height = R::LimitedLength(_height, limit);
    const float shown = R::LengthEditorValue(_height, _lengthUnitCm);
    _heightEdt->SetFloatValue(shown, 0);
    _heightSlider->SetCurrentValue(shown, 0);
    // Comes after the limit, so the resolution belongs to the height that was kept.
    _yDpi = R::DpiFromLength(_nbYPixel, _height);
    const float dpiShown = R::DpiShown(_yDpi, _dpiUnit);
    _yDpiEdt->SetFloatValue(dpiShown, 0);
    _yDpiSlider->SetCurrentValue(dpiShown, 0);
}

void KOVMMediaCaptureSizeTabAreaSelectionDialog::cb_lengthUnitChanged(KOVCommand*, KOVNotification*, void*) {
    // The old unit is needed to interpret the editors, whose numbers are still in it when the
    // combo reports the new one.
    const int old = _lengthUnitCm;
    _lengthUnitCm = _lengthUnitCombo->GetSelect() == 0 ? 1 : 0;
    // Converted from what the editors show; _width and _height stay as they are.
    float width = _widthEdt->GetFloatValue();
    float height = _heightEdt->GetFloatValue();
    // Brings inches to centimetres first, so that LengthInUnit starts from one unit whichever way
    // the change goes: 10 inch becomes 25.4 cm.
    if (old == 0) {
        width *= R::CmPerInchSingle;
        height *= R::CmPerInchSingle;
    }
    // Choosing the current unit again leaves the editors untouched instead of passing their
    // numbers through another conversion.
    if (_lengthUnitCm == old)
        return;
    const float widthShown = R::LengthInUnit(width, _lengthUnitCm);
    const float heightShown = R::LengthInUnit(height, _lengthUnitCm);
    _widthEdt->SetFloatValue(widthShown, 0);
    _heightEdt->SetFloatValue(heightShown, 0);
    // The range moves to the new unit before the value does, because the old range was measured in
    // the other unit.
    _widthSlider->SetRange(0.0f, R::LengthSliderMax(_maxXPixel, _xDpi, _lengthUnitCm), R::SliderSteps);
    _widthSlider->SetCurrentValue(widthShown, 0);
    _heightSlider->SetRange(0.0f, R::LengthSliderMax(_maxYPixel, _yDpi, _lengthUnitCm), R::SliderSteps);
    _heightSlider->SetCurrentValue(heightShown, 0);
}

void KOVMMediaCaptureSizeTabAreaSelectionDialog::cb_dpiUnitChanged(KOVCommand*, KOVNotification*, void*) {
    // Kept for the same reason as in the length handler: the numbers still shown belong to the old
    // unit.
    const int old = _dpiUnit;
    _dpiUnit = _dpiUnitCombo->GetSelect() != 0 ? 1 : 0;
    // Converted from what the editors show; _xDpi and _yDpi stay as they are.
    float x = _xDpiEdt->GetFloatValue();
    float y = _yDpiEdt->GetFloatValue();
    // Per cm becomes per inch, the unit DpiShown starts from: 100 per cm is 254 per inch.
    if (old == 1) {
        x *= R::CmPerInchSingle;
        y *= R::CmPerInchSingle;
    }
    if (_dpiUnit == old)
        return;
    // Only the lower end depends on the unit; the upper end is the axis' pixel maximum in both.
    const float low = _dpiUnit ? R::DpiSliderMinPerCm : 1.0f;
    const float xShown = R::DpiShown(x, _dpiUnit);
    const float yShown = R::DpiShown(y, _dpiUnit);
    _xDpiEdt->SetFloatValue(xShown, 0);
    _xDpiSlider->SetRange(low, static_cast<float>(_maxXPixel), R::SliderSteps);
    _xDpiSlider->SetCurrentValue(xShown, 0);
    _yDpiEdt->SetFloatValue(yShown, 0);
    _yDpiSlider->SetRange(low, static_cast<float>(_maxYPixel), R::SliderSteps);
    _yDpiSlider->SetCurrentValue(yShown, 0);
}

void KOVMMediaCaptureSizeTabAreaSelectionDialog::cb_sliderModified(KOVCommand*, KOVNotification*,
                                                                   void* iData) {
    // Each slider hands its value to its editor as if typed there; the editor's handler then
    // recomputes everything.
    switch (KOVMMediaSliderNumber(iData)) {
    case kXPixelSlider:
        // Truncated and then held at 1 or more, so a slider at 0.7 still asks for one pixel. The 1
        // notifies, which is what starts cb_nbXPixelChanged.
        _xPixelEdt->SetIntegerValue(std::max(1, R::Trunc(_xPixelSlider->GetCurrentValue())), 1);
        break;
    case kYPixelSlider:
        _yPixelEdt->SetIntegerValue(std::max(1, R::Trunc(_yPixelSlider->GetCurrentValue())), 1);
        break;
    case kPercentSlider:
        // The number is passed on without a lower bound here; the slider's range already begins at
        // 1.
        _percentEdt->SetIntegerValue(R::Trunc(_percentSlider->GetCurrentValue()), 1);
        break;
    case kWidthSlider:
        // Slider and editor show the same unit, so the number is copied as it is and
        // cb_widthChanged does the conversion.
        _widthEdt->SetFloatValue(_widthSlider->GetCurrentValue(), 1);
        break;
    case kHeightSlider:
        _heightEdt->SetFloatValue(_heightSlider->GetCurrentValue(), 1);
        break;
    case kXDpiSlider:
        // Copied in the shown unit as well; cb_XdpiChanged turns it into pixels per inch.
        _xDpiEdt->SetFloatValue(_xDpiSlider->GetCurrentValue(), 1);
        break;
    case kYDpiSlider:
        _yDpiEdt->SetFloatValue(_yDpiSlider->GetCurrentValue(), 1);
        break;
    default:
        KOV_ASSERT(false, "every slider subscribes with its own number, and this one is none of them");
        break;
    }
}

bool KOVMMediaCaptureSizeTabAreaSelectionDialog::IsSaveTicked() const {
    return _saveAsDefault->GetState() == KOVDlgCheckButton::Checked;
}

// Resolutions go out in pixels per inch even when the box shows them per cm. The two resolution
// pointers may be null and are then skipped.
void KOVMMediaCaptureSizeTabAreaSelectionDialog::WriteCallerVariables() {
    WritePixels(_nbXPixel, _nbYPixel);
    if (_ioXDpi)
        *_ioXDpi = _xDpi;
    if (_ioYDpi)
        *_ioYDpi = _yDpi;
    // Taken from the slider and truncated, so the caller receives a whole percentage.
    WritePercent(R::Trunc(_percentSlider->GetCurrentValue()));
}

void KOVMMediaCaptureSizeTabAreaSelectionDialog::cb_OK(KOVCommand*, KOVNotification*, void*) {
    KOVMMediaAnswerOnce(*this, [this] {
        // Comes first, because the percentage to be saved is read back from the caller's variable
        // afterwards.
        WriteCallerVariables();
        // Without a caller variable the percentage saved is the one the slider shows.
        const int percent = _ioPercent ? *_ioPercent : R::Trunc(_percentSlider->GetCurrentValue());
        // StoreOnOK is called whether or not the tick is set; it receives the tick along with the
        // values.
        TellDefaultsOutcome(Defaults::StoreOnOK(IsSaveTicked(), _xDpi, _yDpi, _nbXPixel, _nbYPixel, percent));
    });
}

void KOVMMediaCaptureSizeTabAreaSelectionDialog::cb_CANCEL(KOVCommand*, KOVNotification*, void*) {
    KOVMMediaAnswerOnce(*this, [this] {
        // The current values, as OK gives them: only the stored defaults tell the two apart.
        WriteCallerVariables();
        // Only the tick is passed, not the sizes or resolutions, so the values given to the caller
        // just before are not handed over for storing.
        TellDefaultsOutcome(Defaults::StoreOnCancel(IsSaveTicked()));
    });
}

void KOVMMediaCaptureSizeTabAreaSelectionDialog::TellDefaultsOutcome(
    KOVMMediaDefaultsOutcome iOutcome) const {
    // The pointer may be null, in which case the outcome is dropped. The method can be const
    // because it writes through the pointer and not to the box.
    if (_defaultsOutcome)
        *_defaultsOutcome = iOutcome;
}
