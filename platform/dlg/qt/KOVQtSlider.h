#pragma once

#include "KOVQtControl.h"
#include "KOVQtUserInput.h"

#include <QString>

class KOVDlgSlider;
class QSlider;
class QWidget;

// A horizontal slider over a KOVDlgSlider's real range. The track has a fixed number of
// positions; the ends are the range's ends exactly. A range spanning more than
// kLogarithmicRatio times its lower end is laid out logarithmically, so that common values
// (96 to 300 ppi on 1 to 30000) lie apart on the track. While the thumb is dragged it shows
// the value under it; the core gets the drag once, when the thumb is released, because the
// core's drag is one move and release and every drag runs the box's coupled rules (a change
// per step would make the window's session another than the headless one). A click on the
// track or a key moves it at once.
class KOV_QT_API KOVQtSlider : public KOVQtControl {
public:
    static constexpr int kPositions = 1000;
    static constexpr double kLogarithmicRatio = 20.0;

    KOVQtSlider(KOVDlgSlider* iSlider, QWidget* iParent, KOVQtUserInput iInput);

    QWidget* Widget() const override;
    void Follow(KOVQtChange iChange) override;

    // The value a track position stands for, and the position nearest to a value.
    static float ValueAt(int iPosition, float iMin, float iMax);
    static int PositionOf(float iValue, float iMin, float iMax);
    static bool IsLogarithmic(float iMin, float iMax);
    // The value as the slider shows it: the digits that tell values of this range apart.
    static QString ValueText(float iValue, float iMin, float iMax);

private:
    KOVDlgSlider* Slider() const;
    void Moved(int iPosition);
    void ShowDragged(int iPosition);
    void ShowCoreValue();

    QSlider* _slider;
    KOVQtUserInput _input;
};
