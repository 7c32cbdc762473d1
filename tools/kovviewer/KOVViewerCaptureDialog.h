#pragma once

#include "KOVMMediaCaptureTabAreaDefaults.h"
#include "KOVQtDialogBox.h"

#include <memory>
#include <string>

class QLabel;

// The capture size dialogs the Capture menu offers.
enum class KOVViewerDialogKind { Size, Selection, TabArea };

// Reads "size", "selection" or "tabarea"; false for anything else.
bool KOVParseDialogKind(const std::string& iText, KOVViewerDialogKind& oKind);

// One capture size dialog of the library in a real window, with the caller's variables it
// writes its answer into. The reference size is the view's, at 100 percent; the tab-area
// dialog starts from the defaults saved in the settings store, as kovdialog's does. The
// percentage dialog, which shows no pixel count of its own, gets a line saying the size the
// percentage gives.
class KOVViewerCaptureDialog {
public:
    // The resolution a screen picture has.
    static constexpr float kScreenDpi = 96.f;

    struct Answer {
        int width = 0;
        int height = 0;
        float xDpi = 0.f; // pixels per inch
        float yDpi = 0.f; // the horizontal one, but for the tab-area dialog
    };

    KOVViewerCaptureDialog(KOVViewerDialogKind iKind, QWidget* iParent, int iWidth, int iHeight, float iDpi,
                           int iMaxPixel);
    ~KOVViewerCaptureDialog();
    KOVViewerCaptureDialog(const KOVViewerCaptureDialog&) = delete;
    KOVViewerCaptureDialog& operator=(const KOVViewerCaptureDialog&) = delete;

    KOVQtDialogBox& Box() const { return *_box; }
    // What OK wrote; meaningful once the box answered OK.
    Answer GetAnswer() const;
    // The tab-area dialog's box was ticked and the store refused the defaults.
    bool DefaultsNotSaved() const { return _defaults == KOVMMediaDefaultsNotSaved; }
    // The pixel size line of the percentage dialog, or null.
    QLabel* PixelSizeNote() const { return _pixelNote; }

private:
    void ShowPixelSize();

    KOVViewerDialogKind _kind;
    // The dialog writes into these until it is destroyed, so they are declared before the box.
    int _xPixel = 0;
    int _yPixel = 0;
    float _xDpi = 0.f; // the only resolution of the size and selection dialogs
    float _yDpi = 0.f;
    int _percent = 100;
    KOVMMediaDefaultsOutcome _defaults = KOVMMediaDefaultsSaved;
    std::unique_ptr<KOVQtDialogBox> _box;
    QLabel* _pixelNote = nullptr;
};
