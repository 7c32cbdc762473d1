/*
 * Keeps a window-modal progress dialog in step with a job running on the same thread. The job's
 * reports update shared counters, and Show turns these into the label and the bar, then lets Qt
 * handle pending events. Cancelling only sets the dialog's flag; the job has to poll StopRequested
 * to learn of it. The phase named "writing" is treated apart: it has no tile count, no time left
 * and no Cancel button.
 */
#include "KOVViewerCaptureProgress.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// Esc anywhere in the dialog is its Cancel, whichever of its widgets has the keyboard.
class EscapeCancels : public QObject {
public:
    explicit EscapeCancels(QProgressDialog* iDialog) : QObject(iDialog), _dialog(iDialog) {}

protected:
    bool eventFilter(QObject* /*iObject*/, QEvent* iEvent) override {
        // Accepting the ShortcutOverride makes Qt deliver Esc as an ordinary key press instead of
        // running a shortcut; that press then cancels. Once the named button is gone, the filter
        // lets Esc pass.
        if ((iEvent->type() == QEvent::KeyPress || iEvent->type() == QEvent::ShortcutOverride) &&
            static_cast<QKeyEvent*>(iEvent)->key() == Qt::Key_Escape &&
            _dialog->findChild<QPushButton*>("cancelCapture")) {
            if (iEvent->type() == QEvent::KeyPress)
                _dialog->cancel();
            iEvent->accept();
            return true;
        }
        return false;
    }

private:
    QProgressDialog* _dialog;
};

// Rounds up: 89.2 s reads "about 90 s left", while 90 s, or 1.5 min, reads "about 2 min left".
QString TimeLeft(double iSeconds) {
    if (iSeconds < 1.0)
        return QStringLiteral("less than a second left");
    if (iSeconds < 90.0)
        return QStringLiteral("about %1 s left").arg(static_cast<int>(std::ceil(iSeconds)));
    return QStringLiteral("about %1 min left").arg(static_cast<int>(std::ceil(iSeconds / 60.0)));
}

} // namespace

KOVViewerCaptureProgress::KOVViewerCaptureProgress(QWidget* iParent, int iWidth, int iHeight,
                                                   const QString& iFile, long long iTiles)
    : _dialog(new QProgressDialog(iParent)), _tiles(std::max(1LL, iTiles)),
      _start(std::chrono::steady_clock::now()) {
    _what = QStringLiteral("Capturing %1 \u00d7 %2 pixels into %3")
                .arg(iWidth)
                .arg(iHeight)
                .arg(QFileInfo(iFile).fileName());
    _dialog->setObjectName("captureProgress");
    _dialog->setWindowTitle("Capture");
    _dialog->setWindowModality(Qt::WindowModal);
    _dialog->setRange(0, 1000);
    _dialog->setMinimumDuration(0);
    // EndPhase fills the bar while a writing phase may still follow; auto-reset and auto-close
    // would hide the dialog at that point.
    _dialog->setAutoClose(false);
    _dialog->setAutoReset(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), _dialog);
    cancel->setObjectName("cancelCapture");
    _dialog->setCancelButton(cancel);
    // Esc is Cancel, wherever the keyboard is in the dialog.
    auto* escape = new EscapeCancels(_dialog);
    _dialog->installEventFilter(escape);
    cancel->installEventFilter(escape);
    // A rejected dialog is merely hidden; cancel() also sets the flag that wasCanceled() reads.
    QObject::connect(_dialog, &QDialog::rejected, _dialog, &QProgressDialog::cancel);
    _dialog->setMinimumWidth(420);
    Show(0.0);
    _dialog->show();
    QApplication::processEvents();
}

KOVViewerCaptureProgress::~KOVViewerCaptureProgress() {
    _dialog->close();
    _dialog->deleteLater();
}

bool KOVViewerCaptureProgress::Cancelled() const {
    return _dialog->wasCanceled();
}

void KOVViewerCaptureProgress::BeginPhase(const std::string& iName, int iViewpointCount) {
    _phase = iName;
    _viewpointCount = std::max(1, iViewpointCount);
    // Writing a held picture cannot be stopped midway; it is short.
    if (_phase == "writing")
        _dialog->setCancelButtonText(QString());
    Show(_overall);
}

void KOVViewerCaptureProgress::Advance(double iFraction, int iViewpoint) {
    const double fraction = std::clamp(iFraction, 0.0, 1.0);
    if (_phase == "writing") {
        Show(fraction);
        return;
    }
    // The grab folds its viewpoints into the phase's fraction already; the viewpoint under way
    // only places the tiles it hands out.
    _viewpoint = std::max(1, iViewpoint);
    // The maximum keeps the bar from moving back when a report is lower than an earlier one.
    Show(std::max(_overall, fraction));
}

void KOVViewerCaptureProgress::TileHandedOut(int64_t iDone, int64_t iCount) {
    // The grid of the viewpoint under way; the viewpoints before it had as many.
    if (iCount > 0)
        _tiles = iCount * _viewpointCount;
    // With 12 tiles per viewpoint, tile 3 of viewpoint 2 gives 12 + 3 = 15. The count shows at the
    // next Show.
    _tilesDone = std::max<long long>(_tilesDone, (_viewpoint - 1) * iCount + iDone);
}

void KOVViewerCaptureProgress::EndPhase() {
    if (_phase != "writing")
        Show(1.0);
}

bool KOVViewerCaptureProgress::StopRequested() {
    // A click on Cancel waits in the event queue while the job works, so the events come before
    // the flag.
    QApplication::processEvents();
    return _dialog->wasCanceled();
}

void KOVViewerCaptureProgress::Show(double iOverall) {
    _overall = iOverall;
    QString text = _what;
    if (_phase == "writing") {
        text += QStringLiteral("\nWriting the file\u2026");
    } else {
        // Until a tile is reported the count is estimated from the fraction: 0.3 of 24 tiles gives
        // 7.
        const long long done =
            _tilesDone > 0 ? _tilesDone
                           : static_cast<long long>(std::floor(_overall * static_cast<double>(_tiles)));
        text += QStringLiteral("\n%1 of %2 tiles").arg(std::min(done, _tiles)).arg(_tiles);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
        // Assumes a steady pace: 10 s spent at 0.25 leaves 10 * 0.75 / 0.25 = 30 s. The thresholds
        // hold back early, erratic estimates and a division by zero.
        if (_overall > 0.02 && seconds > 0.5)
            text += QStringLiteral(" \u2022 ") + TimeLeft(seconds * (1.0 - _overall) / _overall);
    }
    _dialog->setLabelText(text);
    _dialog->setValue(static_cast<int>(std::lround(_overall * 1000.0)));
    QApplication::processEvents();
}
