#include "KOVQtSlider.h"

#include "KOVDlgSlider.h"

#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

KOVQtSlider::KOVQtSlider(KOVDlgSlider* iSlider, QWidget* iParent, KOVQtUserInput iInput)
    : KOVQtControl(iSlider), _slider(new QSlider(Qt::Horizontal, iParent)), _input(std::move(iInput)) {
    _slider->setObjectName(QString::fromStdString(iSlider->GetName().str()));
    _slider->setRange(0, kPositions);
    _slider->setTracking(false);
    _slider->setPageStep(kPositions / 10);
    _slider->setTickPosition(QSlider::TicksBelow);
    _slider->setMinimumWidth(160);
    QObject::connect(_slider, &QSlider::valueChanged, _slider, [this](int position) { Moved(position); });
    ShowCoreValue();
}

QWidget* KOVQtSlider::Widget() const {
    return _slider;
}

KOVDlgSlider* KOVQtSlider::Slider() const {
    return static_cast<KOVDlgSlider*>(Node());
}

float KOVQtSlider::ValueAt(int iPosition, float iMin, float iMax) {
    if (iPosition <= 0)
        return iMin;
    if (iPosition >= kPositions)
        return iMax;
    return static_cast<float>(iMin + (static_cast<double>(iMax) - iMin) * iPosition / kPositions);
}

int KOVQtSlider::PositionOf(float iValue, float iMin, float iMax) {
    const double span = static_cast<double>(iMax) - iMin;
    if (!(span > 0.0) || !std::isfinite(iValue))
        return 0;
    const double position = std::round((iValue - iMin) / span * kPositions);
    return static_cast<int>(std::min<double>(kPositions, std::max(0.0, position)));
}

void KOVQtSlider::Follow(const char* /*iWhat*/) {
    ShowCoreValue();
}

void KOVQtSlider::Moved(int iPosition) {
    if (!Slider())
        return;
    const float value = ValueAt(iPosition, Slider()->GetMinimum(), Slider()->GetMaximum());
    _input([&] { Slider()->UserDragSlider(value); });
    ShowCoreValue(); // the thumb sits where the core put the value, not where the hand let go
}

void KOVQtSlider::ShowCoreValue() {
    if (!Slider())
        return;
    const QSignalBlocker quiet(_slider);
    const int steps = Slider()->GetSteps();
    _slider->setTickInterval(steps > 0 ? std::max(1, kPositions / steps) : 0);
    _slider->setValue(
        PositionOf(Slider()->GetCurrentValue(), Slider()->GetMinimum(), Slider()->GetMaximum()));
    _slider->setToolTip(QString::number(Slider()->GetCurrentValue(), 'g', 7));
}
