#include "KOVViewerWindow.h"

#include "KOVCaptureOutput.h"
#include "KOVPixelImage.h"
#include "KOVViewerGrab.h"
#include "KOVViewerView.h"

#include <QActionGroup>
#include <QApplication>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStatusBar>

#include <cmath>

namespace {

// The resolution a screen picture has, and the largest side the dialogs offer (the capture
// library's own bound on a grab).
constexpr float kScreenDpi = 96.f;
constexpr int kMaxPixel = 30000;

struct ViewChoice {
    const char* option;
    const char* text;
};
const ViewChoice kViews[] = {{"iso", "&Isometric"}, {"front", "&Front"}, {"back", "&Back"},
                             {"left", "&Left"},     {"right", "&Right"}, {"top", "&Top"},
                             {"bottom", "B&ottom"}};

struct LayoutChoice {
    KOVCaptureOptions::Layout layout;
    const char* name;
    const char* text;
};
const LayoutChoice kLayouts[] = {{KOVCaptureOptions::Layout::Single, "single", "&Single view"},
                                 {KOVCaptureOptions::Layout::SideBySide, "2h", "Two side by side"},
                                 {KOVCaptureOptions::Layout::Stacked, "2v", "Two stacked"},
                                 {KOVCaptureOptions::Layout::TwoByTwo, "2x2", "2 x 2 with a drawing"},
                                 {KOVCaptureOptions::Layout::Mixed, "mixed", "3D view and drawing"}};

} // namespace

KOVViewerWindow::KOVViewerWindow(const KOVCaptureOptions& iOptions) : _scene(iOptions) {
    setObjectName("kovviewer");
    setWindowTitle("kovviewer");
    BuildMenus();
    statusBar()->showMessage(
        "Left button: orbit \u2022 Middle button or Shift + left: pan \u2022 Wheel: zoom");
}

KOVViewerWindow::~KOVViewerWindow() {
    // Save dialogs (the open one, and closed ones not yet deleted) tell this window of their
    // end: they go while it is still whole.
    for (QFileDialog* dialog : findChildren<QFileDialog*>())
        delete dialog;
    _dialog.reset();
}

bool KOVViewerWindow::OpenModel(const std::string& iPath, std::string& oError) {
    if (!_scene.Load(iPath, oError)) {
        statusBar()->showMessage(QString::fromStdString(oError));
        return false;
    }
    if (!_view) {
        _view = new KOVViewerView(_scene, this);
        setCentralWidget(_view);
    }
    _view->Redraw();
    setWindowTitle(iPath.empty() ? QStringLiteral("kovviewer \u2014 demo part")
                                 : QStringLiteral("kovviewer \u2014 %1").arg(QString::fromStdString(iPath)));
    return true;
}

QAction* KOVViewerWindow::AddAction(QMenu* iMenu, const char* iName, const QString& iText) {
    QAction* action = iMenu->addAction(iText);
    action->setObjectName(iName);
    return action;
}

QAction* KOVViewerWindow::Action(const char* iName) const {
    return findChild<QAction*>(iName);
}

void KOVViewerWindow::BuildMenus() {
    BuildFileMenu();
    BuildViewMenu();
    BuildCaptureMenu();
}

void KOVViewerWindow::BuildFileMenu() {
    QMenu* file = menuBar()->addMenu("&File");
    QAction* open = AddAction(file, "open", "&Open\u2026");
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, this, [this] { ChooseModel(); });
    QAction* demo = AddAction(file, "openDemo", "Open the &demo part");
    connect(demo, &QAction::triggered, this, [this] {
        std::string error;
        OpenModel(std::string(), error);
    });
    file->addSeparator();
    QAction* quit = AddAction(file, "quit", "&Quit");
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

void KOVViewerWindow::BuildViewMenu() {
    QMenu* view = menuBar()->addMenu("&View");
    auto* views = new QActionGroup(this);
    for (const ViewChoice& choice : kViews) {
        QAction* action = AddAction(view, (std::string("view-") + choice.option).c_str(), choice.text);
        action->setCheckable(true);
        action->setChecked(_scene.Options().view == choice.option);
        views->addAction(action);
        const std::string option = choice.option;
        connect(action, &QAction::triggered, this, [this, option] {
            _scene.Options().view = option;
            ApplyOptions();
        });
    }
    view->addSeparator();
    auto* projections = new QActionGroup(this);
    for (const bool perspective : {true, false}) {
        QAction* action = AddAction(view, perspective ? "perspective" : "parallel",
                                    perspective ? "&Perspective" : "P&arallel");
        action->setCheckable(true);
        action->setChecked(_scene.Options().perspective == perspective);
        projections->addAction(action);
        connect(action, &QAction::triggered, this, [this, perspective] {
            _scene.Options().perspective = perspective;
            ApplyOptions();
        });
    }
    view->addSeparator();
    QMenu* layouts = view->addMenu("&Layout");
    auto* layoutGroup = new QActionGroup(this);
    for (const LayoutChoice& choice : kLayouts) {
        QAction* action = AddAction(layouts, (std::string("layout-") + choice.name).c_str(), choice.text);
        action->setCheckable(true);
        action->setChecked(_scene.Options().layout == choice.layout);
        layoutGroup->addAction(action);
        const KOVCaptureOptions::Layout layout = choice.layout;
        connect(action, &QAction::triggered, this, [this, layout] {
            _scene.Options().layout = layout;
            ApplyOptions();
        });
    }
}

void KOVViewerWindow::BuildCaptureMenu() {
    QMenu* capture = menuBar()->addMenu("&Capture");
    const struct {
        const char* name;
        const char* text;
        KOVViewerDialogKind kind;
    } entries[] = {
        {"captureSize", "Capture &Size\u2026", KOVViewerDialogKind::Size},
        {"captureSelection", "Capture at a &Percentage\u2026", KOVViewerDialogKind::Selection},
        {"captureTabArea", "Capture with &Resolutions per Axis\u2026", KOVViewerDialogKind::TabArea}};
    for (const auto& entry : entries) {
        const KOVViewerDialogKind kind = entry.kind;
        connect(AddAction(capture, entry.name, entry.text), &QAction::triggered, this,
                [this, kind] { OpenCaptureDialog(kind); });
    }
}

void KOVViewerWindow::ChooseModel() {
    const QString path = QFileDialog::getOpenFileName(
        this, "Open a model", QString(),
        "Models (*.stl *.obj *.ply *.gltf *.glb *.3ds *.fbx *.dae *.off);;All files (*)");
    if (path.isEmpty())
        return;
    std::string error;
    if (!OpenModel(path.toStdString(), error))
        QMessageBox::warning(this, "Open a model", QString::fromStdString(error));
}

void KOVViewerWindow::ApplyOptions() {
    std::string error;
    if (!_scene.Rebuild(error)) {
        statusBar()->showMessage(QString::fromStdString(error));
        return;
    }
    if (_view)
        _view->Redraw();
}

void KOVViewerWindow::OpenCaptureDialog(KOVViewerDialogKind iKind) {
    if (_dialog || !_scene.Viewer())
        return; // one capture at a time
    const KOVCaptureOptions& o = _scene.Options();
    _dialog = std::make_unique<KOVViewerCaptureDialog>(iKind, this, o.windowWidth, o.windowHeight, kScreenDpi,
                                                       kMaxPixel);
    connect(&_dialog->Box(), &QDialog::finished, this, [this] { CaptureDialogFinished(); });
    _dialog->Box().open();
}

void KOVViewerWindow::CaptureDialogFinished() {
    // The box is still unwinding the click that closed it: carry on once it has returned.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!_dialog)
                return;
            const bool ok = _dialog->Box().GetAnswer() == KOVQtDialogBox::Answer::OK;
            const KOVViewerCaptureDialog::Answer answer = _dialog->GetAnswer();
            _dialog.reset();
            if (ok)
                Capture(answer);
        },
        Qt::QueuedConnection);
}

void KOVViewerWindow::Capture(const KOVViewerCaptureDialog::Answer& iAnswer) {
    QProgressDialog progress(
        QStringLiteral("Capturing %1 x %2 pixels\u2026").arg(iAnswer.width).arg(iAnswer.height), QString(), 0,
        100, this);
    progress.setObjectName("captureProgress");
    progress.setWindowTitle("Capture");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    QApplication::processEvents();
    // The library runs on this thread; the dialog repaints between its progress reports.
    KOVPixelImage* picture = KOVViewerGrab(
        *_scene.Viewer(), _scene.Options(), iAnswer.width, iAnswer.height, [&progress](int value) {
            progress.setValue(value);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    progress.setValue(100);
    progress.close();
    if (!picture) {
        QMessageBox::warning(
            this, "Capture",
            QStringLiteral("The capture of %1 x %2 pixels gave no picture (not enough memory, or "
                           "OpenGL could not draw it).")
                .arg(iAnswer.width)
                .arg(iAnswer.height));
        return;
    }
    _captured.Reset(picture);
    AskWhereToSave(iAnswer.dpi);
}

void KOVViewerWindow::AskWhereToSave(float iDpi) {
    auto* dialog = new QFileDialog(this, "Save the capture");
    _saveDialog = dialog;
    _saveDialog->setObjectName("saveDialog");
    _saveDialog->setAttribute(Qt::WA_DeleteOnClose);
    _saveDialog->setAcceptMode(QFileDialog::AcceptSave);
    _saveDialog->setOption(QFileDialog::DontUseNativeDialog);
    const QStringList filters{"PNG image (*.png)", "TIFF image (*.tif *.tiff)", "BMP image (*.bmp)"};
    _saveDialog->setNameFilters(filters);
    _saveDialog->setDefaultSuffix("png");
    _saveDialog->selectFile("capture.png");
    connect(_saveDialog, &QFileDialog::fileSelected, this,
            [this, iDpi](const QString& path) { Save(path, iDpi); });
    // A closed dialog is deleted later, maybe after the next one opened: only the current
    // one's end lets its capture go.
    connect(_saveDialog, &QObject::destroyed, this, [this, dialog] {
        if (_saveDialog != dialog)
            return;
        _saveDialog = nullptr;
        _captured.Reset(); // the save dialog was cancelled: nothing is written
    });
    _saveDialog->open();
}

void KOVViewerWindow::Save(const QString& iPath, float iDpi) {
    if (!_captured)
        return;
    const std::string path = iPath.toStdString();
    std::string error;
    // Written as kovcapture writes -o: the format by the extension, the chosen resolution.
    KOVOutputSettings settings;
    settings.xDpi = settings.yDpi = std::max(1.f, static_cast<float>(iDpi));
    QProgressDialog progress(QStringLiteral("Writing %1\u2026").arg(iPath), QString(), 0, 100, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    const bool written = KOVWriteImageFile(*_captured, path, settings, error, [&progress](double done) {
        progress.setValue(static_cast<int>(done * 100.0));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    _captured.Reset();
    if (!written) {
        QMessageBox::warning(this, "Save the capture", QString::fromStdString(error));
        return;
    }
    _lastSaved = path;
    statusBar()->showMessage(QStringLiteral("Saved %1").arg(iPath));
}
