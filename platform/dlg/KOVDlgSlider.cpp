/*
 * Keeps a value within a range: both a new value and a new range pass through Limited before the
 * change is reported. Only value changes can notify subscribers.
 */
#include "KOVDlgSlider.h"

#include "KOVBounded.h"

#include <cmath>

KOVDlgSlider::KOVDlgSlider(KOVDialog* iParent, const KOVString& iName, int iStyle)
    : KOVDialog(iParent, iName, iStyle) {}

void KOVDlgSlider::SetRange(float iMin, float iMax, int iSteps) {
    _min = iMin;
    _max = iMax;
    _steps = iSteps;
    _value = Limited(_value); // a thumb cannot sit outside its track
    ReportChange("range");
}

void KOVDlgSlider::SetCurrentValue(float iValue, int iNotify) {
    _value = Limited(iValue);
    ReportChange("value");
    if (iNotify)
        SendNotification(&_dragNotification);
}

void KOVDlgSlider::UserDragSlider(float iValue) {
    SetCurrentValue(iValue, 1);
}

float KOVDlgSlider::Limited(float iValue) const {
    // NaN compares false with any bound, so it is mapped to the minimum first.
    if (std::isnan(iValue))
        return _min;
    return KOVBounded(iValue, _min, _max);
}
