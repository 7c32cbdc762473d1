#pragma once

#include "KOVViewerCaptureDialog.h"
#include "KOVViewerPictureSettings.h"
#include "KOVViewerScene.h"

#include <QMainWindow>

class QActionGroup;

#include <functional>
#include <string>

class KOVViewerCaptureFlow;
class KOVViewerView;
class QAction;
class QLabel;
class QMenu;

// kovviewer's main window: the viewer's drawing area under File, View, Capture and Help menus.
// A model opens from File > Open, the recent files or a file dropped on the window; the title
// names it. The Capture menu's entries go through the capture flow (size, file, streamed
// capture with Cancel); its picture settings and the view's camera can be copied as a
// kovcapture command. The window's place and size are kept for the next session.
class KOVViewerWindow : public QMainWindow {
public:
    explicit KOVViewerWindow(const KOVCaptureOptions& iOptions);
    ~KOVViewerWindow() override;

    // Opens a model (empty: the demo part); false with the reason, in the user's words.
    bool OpenModel(const std::string& iPath, std::string& oError);
    // Opens it, or says in a message box why it could not, the window staying as it was.
    void OpenModelOrSay(const QString& iPath);
    // Opens a capture size dialog at once, as its Capture menu entry does.
    void OpenCaptureDialog(KOVViewerDialogKind iKind);
    // The command kovcapture makes this view's capture with at width x height.
    std::string CaptureCommand(int iWidth, int iHeight, float iXDpi, float iYDpi,
                               const std::string& iOutput) const;

    KOVViewerScene& Scene() { return _scene; }
    KOVViewerView* View() const { return _view; }
    KOVViewerCaptureFlow& Flow() const { return *_flow; }
    const KOVViewerPictureSettings& Picture() const { return _picture; }
    void SetPicture(const KOVViewerPictureSettings& iPicture) { _picture = iPicture; }
    // The menu entry with that object name (e.g. "captureTabArea"), or null.
    QAction* Action(const char* iName) const;

    // The flow's dialogs, as before it was one.
    KOVViewerCaptureDialog* CaptureDialog() const;
    class QFileDialog* SaveDialog() const;
    const std::string& LastSaved() const;

    // Says in the status bar (and on stderr) that the asked window does not fit on the screen.
    void SayWindowCut(int iAskedWidth, int iAskedHeight);

protected:
    void dragEnterEvent(QDragEnterEvent* iEvent) override;
    void dropEvent(QDropEvent* iEvent) override;
    void closeEvent(QCloseEvent* iEvent) override;

private:
    void BuildMenus();
    void BuildFileMenu();
    void BuildViewMenu();
    void BuildCaptureMenu();
    void BuildHelpMenu();
    void ShowRecentFiles();
    void ChooseModel();
    void ApplyOptions();
    void ReopenModel();
    void EditPictureSettings();
    void CopyCaptureCommand();
    void ShowTitle();
    QAction* AddAction(QMenu* iMenu, const char* iName, const QString& iText, const QString& iTip);
    // An entry of an exclusive group, checked when the options hold its choice: choosing it
    // sets them and shows the view anew (`iThen`: ApplyOptions, or ReopenModel when the model
    // is read otherwise).
    QAction* AddChoice(QMenu* iMenu, QActionGroup* iGroup, const std::string& iName, const QString& iText,
                       const QString& iTip, bool iChecked, std::function<void(KOVCaptureOptions&)> iChoose,
                       void (KOVViewerWindow::*iThen)() = &KOVViewerWindow::ApplyOptions);

    KOVViewerScene _scene;
    KOVViewerPictureSettings _picture;
    KOVViewerView* _view = nullptr;
    KOVViewerCaptureFlow* _flow;
    QMenu* _recent = nullptr;
    QLabel* _hint = nullptr;
};
