/*
 * Converts between a core value range and the integer positions of a QSlider, linearly or
 * logarithmically. A release, click or key arrives in Moved, which turns the position into a
 * value, sends it to the core through the input wrapper and repaints from the core. A drag in
 * progress reaches ShowDragged, which displays a value without sending it. ShowCoreValue moves the
 * thumb to the core's value with the slider's signals blocked, so a repaint is not taken for user
 * input.
 */
#include "KOVQtSlider.h"

#include "KOVDlgSlider.h"

#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Where along the track (0 to 1) a value lies, and back.
double Fraction(double iValue, double iMin, double iMax, bool iLogarithmic) {
    // Needs a positive iMin and value, which IsLogarithmic and the caller's tests ensure. On 1 to
    // 10000 the value 100 lies at log 100 / log 10000 = 0.5, the middle of the track.
    if (iLogarithmic)
        return std::log(iValue / iMin) / std::log(iMax / iMin);
    return (iValue - iMin) / (iMax - iMin);
}

double ValueOfFraction(double iFraction, double iMin, double iMax, bool iLogarithmic) {
    if (iLogarithmic)
        return iMin * std::pow(iMax / iMin, iFraction);
    return iMin + (iMax - iMin) * iFraction;
}

} // namespace

KOVQtSlider::KOVQtSlider(KOVDlgSlider* iSlider, QWidget* iParent, KOVQtUserInput iInput)
    : KOVQtControl(iSlider), _slider(new QSlider(Qt::Horizontal, iParent)), _input(std::move(iInput)) {
    _slider->setObjectName(QString::fromStdString(iSlider->GetName().str()));
    _slider->setRange(0, kPositions);
    // Without tracking, valueChanged waits for the release while sliderMoved still reports the
    // steps of a drag; the two connections below rely on that split.
    _slider->setTracking(false);
    _slider->setPageStep(kPositions / 10);
    _slider->setTickPosition(QSlider::TicksBelow);
    _slider->setMinimumWidth(160);
    // The connections end with _slider, but the lambdas capture this, so the control must stay
    // alive as long as the widget can emit.
    QObject::connect(_slider, &QSlider::valueChanged, _slider, [this](int position) { Moved(position); });
    QObject::connect(_slider, &QSlider::sliderMoved, _slider,
                     [this](int position) { ShowDragged(position); });
    ShowCoreValue();
}

QWidget* KOVQtSlider::Widget() const {
    return _slider;
}

KOVDlgSlider* KOVQtSlider::Slider() const {
    return static_cast<KOVDlgSlider*>(Node());
}

// A lower end of zero or less has no logarithm and stays linear. The ratio must be exceeded: 1 to
// 20 is still linear, 1 to 21 is not.
bool KOVQtSlider::IsLogarithmic(float iMin, float iMax) {
    return iMin > 0.f && std::isfinite(iMax) && static_cast<double>(iMax) / iMin > kLogarithmicRatio;
}

float KOVQtSlider::ValueAt(int iPosition, float iMin, float iMax) {
    if (iPosition <= 0)
        return iMin;
    if (iPosition >= kPositions)
        return iMax;
    const double value =
        ValueOfFraction(static_cast<double>(iPosition) / kPositions, iMin, iMax, IsLogarithmic(iMin, iMax));
    // Rounding in pow or in the sum could land just outside the range. The bounds are sorted
    // because std::clamp needs the lower one first.
    return static_cast<float>(std::clamp<double>(value, std::min(iMin, iMax), std::max(iMin, iMax)));
}

int KOVQtSlider::PositionOf(float iValue, float iMin, float iMax) {
    const double span = static_cast<double>(iMax) - iMin;
    // Written as a negation so that a NaN span is caught along with an empty or reversed range.
    if (!(span > 0.0) || !std::isfinite(iValue))
        return 0;
    // Also keeps zero and negative values away from the logarithm.
    if (iValue <= iMin)
        return 0;
    const double position = std::round(Fraction(iValue, iMin, iMax, IsLogarithmic(iMin, iMax)) * kPositions);
    return static_cast<int>(std::min<double>(kPositions, std::max(0.0, position)));
}

QString KOVQtSlider::ValueText(float iValue, float iMin, float iMax) {
    // Whole numbers on wide ranges, one or two decimals on narrow ones (a length in inches).
    const double span = std::fabs(static_cast<double>(iMax) - iMin);
    const int decimals = span >= 100.0 ? 0 : (span >= 10.0 ? 1 : 2);
    QString text = QString::number(iValue, 'f', decimals);
    // Turns 2.50 into 2.5 and 3.00 into 3. The test for a point protects the zeros of a whole
    // number such as 100.
    if (decimals > 0 && text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

void KOVQtSlider::Follow(KOVQtChange /*iChange*/) {
    ShowCoreValue();
}

void KOVQtSlider::Moved(int iPosition) {
    if (!Slider())
        return;
    const float value = ValueAt(iPosition, Slider()->GetMinimum(), Slider()->GetMaximum());
    // The action may run handlers that destroy the box, so no slider pointer is kept across it;
    // ShowCoreValue asks for it again.
    _input([&] { Slider()->UserDragSlider(value); });
    ShowCoreValue(); // the thumb sits where the core put the value, not where the hand let go
}

// The value under the thumb while the hand holds it, next to the thumb.
void KOVQtSlider::ShowDragged(int iPosition) {
    if (!Slider())
        return;
    const float min = Slider()->GetMinimum(), max = Slider()->GetMaximum();
    const QString text = ValueText(ValueAt(iPosition, min, max), min, max);
    // During the drag the slider's own value is still the old one, so the option gets iPosition
    // for both value and position to find the handle under the hand.
    QStyleOptionSlider option;
    option.initFrom(_slider);
    option.orientation = _slider->orientation();
    option.minimum = _slider->minimum();
    option.maximum = _slider->maximum();
    option.sliderPosition = iPosition;
    option.sliderValue = iPosition;
    option.tickPosition = _slider->tickPosition();
    const QRect handle =
        _slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, _slider);
    QToolTip::showText(_slider->mapToGlobal(handle.topLeft()), text, _slider);
    _slider->setAccessibleDescription(text);
}

void KOVQtSlider::ShowCoreValue() {
    if (!Slider())
        return;
    // Otherwise setValue would emit valueChanged and Moved would send the repaint back to the core
    // as a drag.
    const QSignalBlocker quiet(_slider);
    const float min = Slider()->GetMinimum(), max = Slider()->GetMaximum();
    // Four steps put the ticks 250 positions apart. More steps than positions would divide to 0,
    // with which Qt picks an interval itself, hence the minimum of 1.
    const int steps = Slider()->GetSteps();
    // Ticks stand for equal steps of value, which a logarithmic track does not have.
    _slider->setTickInterval(steps > 0 && !IsLogarithmic(min, max) ? std::max(1, kPositions / steps) : 0);
    _slider->setTickPosition(IsLogarithmic(min, max) ? QSlider::NoTicks : QSlider::TicksBelow);
    _slider->setValue(PositionOf(Slider()->GetCurrentValue(), min, max));
    // Taken from the core's value, not from the thumb: on 0 to 30000 the value 50 puts the thumb
    // at position 2, which stands for 60, yet the text says 50.
    const QString text = ValueText(Slider()->GetCurrentValue(), min, max);
    _slider->setToolTip(text);
    _slider->setAccessibleDescription(text);
}
