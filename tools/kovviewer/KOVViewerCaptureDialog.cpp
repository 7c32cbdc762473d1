/*
 * Wraps one of three capture size dialogs in a Qt box and holds the variables the dialog answers
 * into. The constructor makes the chosen dialog under the box's host and then builds the box; for
 * the percentage dialog it adds a label that is refreshed on each reported change. After the box
 * is answered, GetAnswer copies the variables out.
 */
#include "KOVViewerCaptureDialog.h"

#include "KOVMMediaCaptureSizeDialog.h"
#include "KOVMMediaCaptureSizeSelectionDialog.h"
#include "KOVMMediaCaptureSizeTabAreaSelectionDialog.h"

#include <QLabel>

// The match is exact, case included, and oKind keeps its value when false is returned.
bool KOVParseDialogKind(const std::string& iText, KOVViewerDialogKind& oKind) {
    if (iText == "size")
        oKind = KOVViewerDialogKind::Size;
    else if (iText == "selection")
        oKind = KOVViewerDialogKind::Selection;
    else if (iText == "tabarea")
        oKind = KOVViewerDialogKind::TabArea;
    else
        return false;
    return true;
}

KOVViewerCaptureDialog::KOVViewerCaptureDialog(KOVViewerDialogKind iKind, QWidget* iParent, int iWidth,
                                               int iHeight, float iDpi, int iMaxPixel)
    : _kind(iKind), _xDpi(iDpi), _yDpi(iDpi), _box(std::make_unique<KOVQtDialogBox>(iParent)) {
    // The pointers handed to the dialogs below are those of this object's members, so it must stay
    // at its address while a dialog lives.
    KOVDialog* host = _box->Host();
    // Each box belongs to the toolkit once made: it lives under the host and destroys itself.
    switch (iKind) {
    case KOVViewerDialogKind::Size:
        new KOVMMediaCaptureSizeDialog(host, iWidth, iHeight, iDpi, &_xPixel, &_yPixel, &_xDpi, iMaxPixel,
                                       &_percent);
        break;
    case KOVViewerDialogKind::Selection:
        new KOVMMediaCaptureSizeSelectionDialog(host, iWidth, iHeight, iDpi, &_xPixel, &_yPixel, &_xDpi,
                                                iMaxPixel, &_percent);
        break;
    case KOVViewerDialogKind::TabArea: {
        auto* box = new KOVMMediaCaptureSizeTabAreaSelectionDialog(
            host, iWidth, iHeight, 0, 0, iDpi, &_xPixel, &_yPixel, &_xDpi, &_yDpi, iMaxPixel, &_percent);
        box->SetDefaultsOutcomeVariable(&_defaults);
        break;
    }
    }
    _box->Build();
    _box->setWindowModality(Qt::WindowModal);
    if (iKind == KOVViewerDialogKind::Selection) {
        // The box owns the label as its Qt parent; _pixelNote only points to it.
        _pixelNote = new QLabel(_box.get());
        _pixelNote->setObjectName("pixelSize");
        _box->AddNote(_pixelNote);
        _box->SetChangeObserver([this](KOVDialog*, const char*) { ShowPixelSize(); });
        // The observer answers to changes, so the size shown at the start is written by hand.
        ShowPixelSize();
    }
}

KOVViewerCaptureDialog::~KOVViewerCaptureDialog() = default;

void KOVViewerCaptureDialog::ShowPixelSize() {
    // The dialog destroys itself and may be gone while the window still stands; then there is no
    // first child to ask.
    if (!_pixelNote || !_box->IsBoxAlive())
        return;
    const auto* box =
        dynamic_cast<const KOVMMediaCaptureSizeSelectionDialog*>(_box->Host()->GetChildren().front());
    if (box)
        _pixelNote->setText(QStringLiteral("Capture size: %1 \u00d7 %2 pixels")
                                .arg(box->GetPixelWidth())
                                .arg(box->GetPixelHeight()));
}

KOVViewerCaptureDialog::Answer KOVViewerCaptureDialog::GetAnswer() const {
    Answer answer;
    answer.width = _xPixel;
    answer.height = _yPixel;
    answer.xDpi = _xDpi;
    // The other two dialogs write only _xDpi, while _yDpi keeps its starting value. If 300 is
    // chosen in the size dialog opened at 96, _yDpi is still 96, and the answer must be 300 by
    // 300.
    answer.yDpi = _kind == KOVViewerDialogKind::TabArea ? _yDpi : _xDpi;
    return answer;
}
