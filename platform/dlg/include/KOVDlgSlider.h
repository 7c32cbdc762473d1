#pragma once

#include "KOVDialog.h"
#include "KOVNotification.h"

// A slider over a real range. Its value always lies in the range: at most max, then at least
// min (so min wins when a caller gives a range whose max lies below its min).
class KOV_PLATFORM_API KOVDlgSlider : public KOVDialog {
public:
    KOVDlgSlider(KOVDialog* iParent, const KOVString& iName, int iStyle);

    // iSteps is the number of ticks a graphical backend draws; the value is not snapped to them.
    void SetRange(float iMin, float iMax, int iSteps);
    float GetMinimum() const { return _min; }
    float GetMaximum() const { return _max; }
    int GetSteps() const { return _steps; }

    // iNotify 1 sends the drag notification as if the user had moved the slider, 0 is silent.
    void SetCurrentValue(float iValue, int iNotify);
    float GetCurrentValue() const { return _value; }

    KOVNotification* GetSliderDragNotification() { return &_dragNotification; }

    // The user drags the slider to iValue (limited to the range) and releases it.
    void UserDragSlider(float iValue);

private:
    float Limited(float iValue) const;

    float _min = 0.0f;
    float _max = 100.0f;
    int _steps = 10;
    float _value = 0.0f;
    KOVNotification _dragNotification{"SliderDrag"};
};
