#pragma once

#include "KOVQtDialogBox.h"

#include <memory>
#include <string>

// The capture size dialogs the Capture menu offers.
enum class KOVViewerDialogKind { Size, Selection, TabArea };

// Reads "size", "selection" or "tabarea"; false for anything else.
bool KOVParseDialogKind(const std::string& iText, KOVViewerDialogKind& oKind);

// One capture size dialog of the library in a real window, with the caller's variables it
// writes its answer into. The reference size is the view's, at 100 percent; the tab-area
// dialog starts from the defaults saved in the settings store, as kovdialog's does.
class KOVViewerCaptureDialog {
public:
    struct Answer {
        int width = 0;
        int height = 0;
        float dpi = 0.f; // pixels per inch (the horizontal one for the tab-area dialog)
    };

    KOVViewerCaptureDialog(KOVViewerDialogKind iKind, QWidget* iParent, int iWidth, int iHeight, float iDpi,
                           int iMaxPixel);
    ~KOVViewerCaptureDialog();
    KOVViewerCaptureDialog(const KOVViewerCaptureDialog&) = delete;
    KOVViewerCaptureDialog& operator=(const KOVViewerCaptureDialog&) = delete;

    KOVQtDialogBox& Box() const { return *_box; }
    // What OK wrote; meaningful once the box answered OK.
    Answer GetAnswer() const;

private:
    // The dialog writes into these until it is destroyed, so they are declared before the box.
    int _xPixel = 0;
    int _yPixel = 0;
    float _xDpi = 0.f; // the only resolution of the size and selection dialogs
    float _yDpi = 0.f;
    int _percent = 100;
    std::unique_ptr<KOVQtDialogBox> _box;
};
