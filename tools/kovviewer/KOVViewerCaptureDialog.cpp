#include "KOVViewerCaptureDialog.h"

#include "KOVMMediaCaptureSizeDialog.h"
#include "KOVMMediaCaptureSizeSelectionDialog.h"
#include "KOVMMediaCaptureSizeTabAreaSelectionDialog.h"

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
    : _xDpi(iDpi), _yDpi(iDpi), _box(std::make_unique<KOVQtDialogBox>(iParent)) {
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
    case KOVViewerDialogKind::TabArea:
        new KOVMMediaCaptureSizeTabAreaSelectionDialog(host, iWidth, iHeight, 0, 0, iDpi, &_xPixel, &_yPixel,
                                                       &_xDpi, &_yDpi, iMaxPixel, &_percent);
        break;
    }
    _box->Build();
    _box->setWindowModality(Qt::WindowModal);
}

KOVViewerCaptureDialog::~KOVViewerCaptureDialog() = default;

KOVViewerCaptureDialog::Answer KOVViewerCaptureDialog::GetAnswer() const {
    Answer answer;
    answer.width = _xPixel;
    answer.height = _yPixel;
    answer.dpi = _xDpi;
    return answer;
}
