#pragma once

#include "KOVRef.h"
#include "KOVViewerCaptureDialog.h"
#include "KOVViewerScene.h"

#include <QMainWindow>

#include <memory>
#include <string>

class KOVPixelImage;
class KOVViewerView;
class QAction;
class QActionGroup;
class QFileDialog;
class QMenu;

// kovviewer's main window: the viewer's drawing area under File, View and Capture menus. A
// Capture entry opens its capture size dialog; after OK the view is captured at the chosen
// size with a progress dialog, then a save dialog asks where (PNG, TIFF or BMP, written as
// kovcapture writes them). Cancel in either dialog writes nothing.
class KOVViewerWindow : public QMainWindow {
public:
    explicit KOVViewerWindow(const KOVCaptureOptions& iOptions);
    ~KOVViewerWindow() override;

    // Opens a model (empty: the demo part); false with the reason shown in the status bar.
    bool OpenModel(const std::string& iPath, std::string& oError);
    // Opens a capture size dialog at once, as its Capture menu entry does.
    void OpenCaptureDialog(KOVViewerDialogKind iKind);

    KOVViewerScene& Scene() { return _scene; }
    KOVViewerView* View() const { return _view; }
    // The capture dialog or the save dialog now open, or null.
    KOVViewerCaptureDialog* CaptureDialog() const { return _dialog.get(); }
    QFileDialog* SaveDialog() const { return _saveDialog; }
    // The menu entry with that object name (e.g. "captureTabArea"), or null.
    QAction* Action(const char* iName) const;
    // The file the last capture went to, empty until one was saved.
    const std::string& LastSaved() const { return _lastSaved; }

private:
    void BuildMenus();
    void BuildFileMenu();
    void BuildViewMenu();
    void BuildCaptureMenu();
    void ChooseModel();
    void ApplyOptions();
    void CaptureDialogFinished();
    void Capture(const KOVViewerCaptureDialog::Answer& iAnswer);
    void AskWhereToSave(float iDpi);
    void Save(const QString& iPath, float iDpi);
    QAction* AddAction(QMenu* iMenu, const char* iName, const QString& iText);

    KOVViewerScene _scene;
    KOVViewerView* _view = nullptr;
    std::unique_ptr<KOVViewerCaptureDialog> _dialog;
    KOVRef<KOVPixelImage> _captured; // while the save dialog is open
    QFileDialog* _saveDialog = nullptr;
    std::string _lastSaved;
};
