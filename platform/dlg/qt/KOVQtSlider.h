#pragma once

#include "KOVQtControl.h"
#include "KOVQtUserInput.h"

class KOVDlgSlider;
class QSlider;
class QWidget;

// A horizontal slider over a KOVDlgSlider's real range. The track has a fixed number of
// positions; the ends are the range's ends exactly. A drag reaches the core once, when the
// thumb is released (as the core's drag is one move and release); a click on the track or a
// key moves it at once.
class KOV_QT_API KOVQtSlider : public KOVQtControl {
public:
    static constexpr int kPositions = 1000;

    KOVQtSlider(KOVDlgSlider* iSlider, QWidget* iParent, KOVQtUserInput iInput);

    QWidget* Widget() const override;
    void Follow(const char* iWhat) override;

    // The value a track position stands for, and the position nearest to a value.
    static float ValueAt(int iPosition, float iMin, float iMax);
    static int PositionOf(float iValue, float iMin, float iMax);

private:
    KOVDlgSlider* Slider() const;
    void Moved(int iPosition);
    void ShowCoreValue();

    QSlider* _slider;
    KOVQtUserInput _input;
};
