/*
 * Holds the numbers behind a capture size box: it cleans the caller's input into working values,
 * writes the answer back, and switches the resolution between its two units. Lengths are kept in
 * centimetres and the resolution in pixels per inch.
 */
#include "KOVMMediaCaptureSizeModel.h"

#include "KOVDlgEditor.h"
#include "KOVDlgSlider.h"
#include "KOVMMediaCaptureSizeRules.h"

using Rules = KOVMMediaCaptureSizeRules;

KOVMMediaCaptureSizeModel::KOVMMediaCaptureSizeModel(int iXPixel, int iYPixel, float iDpi, int* oXPixel,
                                                     int* oYPixel, float* oDpi, int iMaxPixel, int* ioPercent)
    : KOVMMediaCaptureSizeQuantities(oXPixel, oYPixel, ioPercent), _dpiMin(Rules::DpiMin()),
      _initialXPixel(iXPixel), _initialYPixel(iYPixel), _initialDpi(iDpi), _oDpi(oDpi) {
    // Sizes, percentage and resolution are divisors below; nonsense counts as the nearest sane value.
    const int xPixel = Rules::SafeSize(iXPixel);
    const int yPixel = Rules::SafeSize(iYPixel);
    const float dpi = Rules::SafeDpi(iDpi);
    _nbXPixel = xPixel;
    _nbYPixel = yPixel;
    // The physical size is measured at the resolution as given, before it is limited.
    _width = Rules::Length(xPixel, dpi);
    _height = Rules::Length(yPixel, dpi);
    // Without a percentage from the caller, the given size is itself the reference, at 100
    // percent.
    const int percent = _ioPercent ? Rules::SafePercent(*_ioPercent) : 100;
    _refXPixel = _ioPercent ? Rules::ReferenceSize(xPixel, percent) : xPixel;
    _refYPixel = _ioPercent ? Rules::ReferenceSize(yPixel, percent) : yPixel;
    _dpi = Rules::LimitedDpi(dpi);
    // Both sides start with the same bound; a box can narrow them to the shape of its reference
    // afterwards.
    _maxXPixel = Rules::SafeSize(iMaxPixel);
    _maxYPixel = Rules::SafeSize(iMaxPixel);
}

void KOVMMediaCaptureSizeModel::WriteChosenValues(float iPercentSliderValue) const {
    WritePixels(_nbXPixel, _nbYPixel);
    if (_oDpi)
        *_oDpi = _dpi;
    WritePercent(Rules::TruncFloat(iPercentSliderValue));
}

// Returns the caller's numbers as they came in, not the sanitised copies, and writes no
// percentage.
void KOVMMediaCaptureSizeModel::WriteInitialValues() const {
    if (_oDpi)
        *_oDpi = _initialDpi;
    WritePixels(_initialXPixel, _initialYPixel);
}

void KOVMMediaCaptureSizeModel::ChangeDpiUnit(int iSelectedLine, KOVDlgEditor* iDpiEdt,
                                              KOVDlgSlider* iDpiSlider) {
    const int old = _dpiUnit;
    _dpiUnit = iSelectedLine == 0 ? 0 : 1;
    // The editor still shows the old unit, so its value is read with that unit and brought to
    // pixels per inch.
    const float d = Rules::UnitChangeDpi(iDpiEdt->GetFloatValue(), old);
    if (_dpiUnit == old)
        return;
    // With 2.54 cm to the inch, 300 per inch is shown as about 118.11 per cm.
    const float shown = _dpiUnit == 1 ? static_cast<float>(d / Rules::CmPerInch) : d;
    iDpiEdt->SetFloatValue(shown, 0);
    iDpiSlider->SetRange(Rules::DpiSliderMin(_dpiUnit), Rules::DpiSliderMax(_dpiUnit), Rules::SliderSteps);
    iDpiSlider->SetCurrentValue(shown, 0);
}
