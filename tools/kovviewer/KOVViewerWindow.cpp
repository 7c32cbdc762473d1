/*
 * Builds the main window's menus and ties their actions to the scene, the view and the capture
 * flow. A menu choice writes into the scene's options and then calls a method that rebuilds the
 * viewer or reads the model again, after which the view is redrawn. The view is made by the first
 * OpenModel that succeeds, so code that can run earlier tests _view. Captures are left to _flow,
 * which also remembers the last request and the last saved file for the copied command.
 */
#include "KOVViewerWindow.h"

#include "KOVViewerCaptureFlow.h"
#include "KOVViewerCommand.h"
#include "KOVViewerPictureDialog.h"
#include "KOVViewerStore.h"
#include "KOVViewerView.h"
#include "KOVVisTilingVersion.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>

#include <cstdio>

namespace {

// The first entry is the one the dialog starts with; the second lets a file with another extension
// be chosen.
const char* const kModelFilter = "Models (*.stl *.obj *.ply *.gltf *.glb *.3ds *.fbx *.dae *.off *.stp "
                                 "*.step *.igs *.iges *.STP *.STEP *.IGS "
                                 "*.IGES);;All files (*)";

// One entry of the View menu.
struct ViewChoice {
    // Serves twice: as the value given to the options' view and, after "view-", as the action's
    // object name.
    const char* option;
    const char* text;
    const char* shortcut;
};
// Mnemonics of the View menu, each once: I F B L R T O, P E (projection), A S (fit, reset),
// Y (layout), U (up axis), C (copy).
// clang-format off
const ViewChoice kViews[] = {
    {"iso",    "&Isometric", "Ctrl+1"},
    {"front",  "&Front",     "Ctrl+2"},
    {"back",   "&Back",      "Ctrl+3"},
    {"left",   "&Left",      "Ctrl+4"},
    {"right",  "&Right",     "Ctrl+5"},
    {"top",    "&Top",       "Ctrl+6"},
    {"bottom", "B&ottom",    "Ctrl+7"},
};
// clang-format on

struct LayoutChoice {
    // One entry of the Layout menu; name goes into the object name, as in "layout-2x2", and text
    // is what the user reads.
    KOVCaptureOptions::Layout layout;
    const char* name;
    const char* text;
};
// clang-format off
const LayoutChoice kLayouts[] = {
    {KOVCaptureOptions::Layout::Single,     "single", "&Single view"},
    {KOVCaptureOptions::Layout::SideBySide, "2h",     "Two side by side"},
    {KOVCaptureOptions::Layout::Stacked,    "2v",     "Two stacked"},
    {KOVCaptureOptions::Layout::TwoByTwo,   "2x2",    "2 x 2 with a drawing"},
    {KOVCaptureOptions::Layout::Mixed,      "mixed",  "3D view and drawing"},
};
// clang-format on

// The loader names its command-line option ("--model: ..."); the window names the file.
QString InUserWords(const std::string& iError) {
    std::string text = iError;
    // Only a message that starts with "--" is cut, up to and including its first ": ", so
    // "--model: no such file" becomes "No such file". A colon further on, or in a message without
    // an option, stays.
    if (text.rfind("--", 0) == 0) {
        const size_t colon = text.find(": ");
        if (colon != std::string::npos)
            text = text.substr(colon + 2);
    }
    // toupper is undefined for a negative value, which a plain char can hold for a byte outside
    // ASCII, hence the cast to unsigned char.
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return QString::fromStdString(text);
}

} // namespace

// Leaves the window without a model or a view: OpenModel has to be called for a picture. The scene
// holds the options by the time the body runs, and BuildMenus reads them to check the entries that
// match.
KOVViewerWindow::KOVViewerWindow(const KOVCaptureOptions& iOptions)
    : _scene(iOptions), _picture(KOVViewerPictureSettings::Load()), _flow(new KOVViewerCaptureFlow(*this)) {
    setObjectName("kovviewer");
    setAcceptDrops(true);
    BuildMenus();
    _hint =
        new QLabel("Left button: orbit \u2022 Middle button or Shift + left: pan \u2022 Wheel: zoom", this);
    _hint->setObjectName("hint");
    // A normal widget of the bar: a passing message covers it, and it shows again after.
    statusBar()->addWidget(_hint, 1);
    ShowTitle();
    // The last session's place and size, unless the command line asked for a window.
    const QByteArray geometry = KOVViewerStore::WindowGeometry();
    if (!iOptions.windowGiven && !geometry.isEmpty())
        restoreGeometry(geometry);
}

KOVViewerWindow::~KOVViewerWindow() {
    delete _flow; // its dialogs tell it of their end while the window is whole
    _flow = nullptr;
}

// Loads the model into the scene, then brings the view, the recent list and the title up to date,
// in that order. A failure returns before these three are touched, with the reason already in the
// user's words.
bool KOVViewerWindow::OpenModel(const std::string& iPath, std::string& oError) {
    std::string error;
    if (!_scene.Load(iPath, error)) {
        oError = InUserWords(error).toStdString();
        return false;
    }
    // The view is made after the first load because its constructor draws at once and takes its
    // wanted size from the scene's options. Later models reuse it.
    if (!_view) {
        _view = new KOVViewerView(_scene, this);
        setCentralWidget(_view);
        // Qt would open a window at most 2/3 of the screen: the one asked for is asked for whole.
        if (_scene.Options().windowGiven)
            resize(sizeHint());
    }
    _view->Redraw();
    // The demo part has an empty path and is not listed. The path is made absolute so the entry
    // still works when the next session starts in another folder, and so one file does not appear
    // under several relative names.
    if (!iPath.empty()) {
        KOVViewerStore::AddRecentModel(QFileInfo(QString::fromStdString(iPath)).absoluteFilePath());
        ShowRecentFiles();
    }
    ShowTitle();
    return true;
}

void KOVViewerWindow::OpenModelOrSay(const QString& iPath) {
    std::string error;
    if (OpenModel(iPath.toStdString(), error))
        return;
    // Both texts go into one arg() call, which replaces them in a single pass: a "%2" within a
    // file name is not taken for a placeholder.
    QMessageBox::warning(this, "Open a model",
                         QStringLiteral("%1 could not be opened.\n\n%2")
                             .arg(QFileInfo(iPath).fileName(), QString::fromStdString(error)));
}

// Takes the name from the scene's options, so it has to be called after a load to show the new
// model.
void KOVViewerWindow::ShowTitle() {
    const std::string& model = _scene.Options().model;
    const QString name =
        model.empty() ? QStringLiteral("demo part") : QFileInfo(QString::fromStdString(model)).fileName();
    setWindowTitle(name + " - kovviewer");
    setWindowFilePath(QString::fromStdString(model));
}

// Makes a menu entry that Action() can find again by iName, so each name must be used once in the
// window. The tip appears in the status bar while the pointer is on the entry.
QAction* KOVViewerWindow::AddAction(QMenu* iMenu, const char* iName, const QString& iText,
                                    const QString& iTip) {
    QAction* action = iMenu->addAction(iText);
    action->setObjectName(iName);
    action->setStatusTip(iTip);
    return action;
}

// Adds one of several entries that exclude each other: the group, exclusive by default, unchecks
// the others. iChoose changes the options and iThen then makes the change visible, so the order of
// the two calls in the handler matters.
QAction* KOVViewerWindow::AddChoice(QMenu* iMenu, QActionGroup* iGroup, const std::string& iName,
                                    const QString& iText, const QString& iTip, bool iChecked,
                                    std::function<void(KOVCaptureOptions&)> iChoose,
                                    void (KOVViewerWindow::*iThen)()) {
    QAction* action = AddAction(iMenu, iName.c_str(), iText, iTip);
    action->setCheckable(true);
    // Checking an action from code does not emit triggered, so building the menus does not rebuild
    // the viewer.
    action->setChecked(iChecked);
    iGroup->addAction(action);
    connect(action, &QAction::triggered, this, [this, choose = std::move(iChoose), iThen] {
        choose(_scene.Options());
        (this->*iThen)();
    });
    return action;
}

QAction* KOVViewerWindow::Action(const char* iName) const {
    // The search goes down through the children, so actions in submenus such as Layout are found
    // too. An unknown name gives null.
    return findChild<QAction*>(iName);
}

KOVViewerCaptureDialog* KOVViewerWindow::CaptureDialog() const {
    return _flow->CaptureDialog();
}

QFileDialog* KOVViewerWindow::SaveDialog() const {
    return _flow->SaveDialog();
}

const std::string& KOVViewerWindow::LastSaved() const {
    return _flow->LastSaved();
}

// The order of the calls is the order of the menus in the bar.
void KOVViewerWindow::BuildMenus() {
    BuildFileMenu();
    BuildViewMenu();
    BuildCaptureMenu();
    BuildHelpMenu();
}

void KOVViewerWindow::BuildFileMenu() {
    QMenu* file = menuBar()->addMenu("&File");
    QAction* open =
        AddAction(file, "open", "&Open\u2026", "Open a model file (STL, OBJ, PLY, glTF, 3DS, ...)");
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, this, [this] { ChooseModel(); });
    _recent = file->addMenu("Open &Recent");
    _recent->setObjectName("recent");
    ShowRecentFiles();
    QAction* demo = AddAction(file, "openDemo", "Open the &demo part", "Show the built-in demo part");
    // An empty path stands for the demo part all the way down to the scene's Load.
    connect(demo, &QAction::triggered, this, [this] { OpenModelOrSay(QString()); });
    file->addSeparator();
    QAction* quit = AddAction(file, "quit", "&Quit", "Close kovviewer");
    quit->setShortcut(QKeySequence::Quit);
    // Goes through close() and so through closeEvent, which stores the window's geometry and may
    // refuse while a capture runs.
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

// Builds the submenu again from the stored list, so it is called after each change of that list.
// clear() also deletes the old entries that belong to the menu.
void KOVViewerWindow::ShowRecentFiles() {
    _recent->clear();
    const QStringList models = KOVViewerStore::RecentModels();
    for (int i = 0; i < models.size(); ++i) {
        const QString& path = models[i];
        // The number is the entry's mnemonic: the first model reads "&1 part.stl". With at most 8
        // models it stays a single digit.
        QAction* action =
            _recent->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
        action->setObjectName(QStringLiteral("recent-%1").arg(i + 1));
        action->setStatusTip(path);
        // The path is captured by value, because the list it comes from ends with this function.
        connect(action, &QAction::triggered, this, [this, path] { OpenModelOrSay(path); });
    }
    if (!models.isEmpty())
        _recent->addSeparator();
    QAction* clear = _recent->addAction("&Clear the List");
    clear->setObjectName("clearRecent");
    // With no models the submenu holds just this entry, greyed out.
    clear->setEnabled(!models.isEmpty());
    connect(clear, &QAction::triggered, this, [this] {
        KOVViewerStore::ClearRecentModels();
        ShowRecentFiles();
    });
}

// The check marks are set once, from the options the window was made with; from then on the action
// groups keep them in step with the user's choices.
void KOVViewerWindow::BuildViewMenu() {
    QMenu* view = menuBar()->addMenu("&View");
    auto* views = new QActionGroup(this);
    for (const ViewChoice& choice : kViews) {
        // A copy as std::string makes the comparison with the options below one of text, not of
        // pointers, and gives the handler a value of its own.
        const std::string option = choice.option;
        AddChoice(view, views, "view-" + option, choice.text,
                  QStringLiteral("Look at the model from the %1 preset").arg(choice.option),
                  _scene.Options().view == option, [option](KOVCaptureOptions& o) { o.view = option; })
            ->setShortcut(QKeySequence(choice.shortcut));
    }
    view->addSeparator();
    auto* projections = new QActionGroup(this);
    // The first pass makes the perspective entry with Ctrl+8, the second the parallel one with
    // Ctrl+9.
    for (const bool perspective : {true, false}) {
        AddChoice(view, projections, perspective ? "perspective" : "parallel",
                  perspective ? "&Perspective" : "Parall&el",
                  perspective ? "Far things look smaller, as through a camera"
                              : "Parallel lines stay parallel, as in a drawing",
                  _scene.Options().perspective == perspective,
                  [perspective](KOVCaptureOptions& o) { o.perspective = perspective; })
            ->setShortcut(QKeySequence(perspective ? "Ctrl+8" : "Ctrl+9"));
    }
    view->addSeparator();
    QAction* fit =
        AddAction(view, "fitAll", "Fit &All", "Frame the whole model, looking the way the view looks now");
    fit->setShortcut(QKeySequence("F"));
    // Framing moves the cameras of the present viewpoints, so a redraw is enough and the viewer is
    // not rebuilt.
    connect(fit, &QAction::triggered, this, [this] {
        _scene.FitAll();
        if (_view)
            _view->Redraw();
    });
    QAction* reset =
        AddAction(view, "resetView", "Re&set View", "Back to the preset view, as when the model opened");
    reset->setShortcut(QKeySequence("Home"));
    // No option changes here: rebuilding is itself the reset, as it makes each viewpoint anew at
    // its preset.
    connect(reset, &QAction::triggered, this, [this] { ApplyOptions(); });
    view->addSeparator();
    QMenu* layouts = view->addMenu("La&yout");
    auto* layoutGroup = new QActionGroup(this);
    for (const LayoutChoice& choice : kLayouts) {
        const KOVCaptureOptions::Layout layout = choice.layout;
        AddChoice(layouts, layoutGroup, std::string("layout-") + choice.name, choice.text,
                  "Arrange the window's viewpoints", _scene.Options().layout == layout,
                  [layout](KOVCaptureOptions& o) { o.layout = layout; });
    }
    QMenu* up = view->addMenu("&Up Axis");
    auto* upGroup = new QActionGroup(this);
    // An axis of 0 means that none was chosen, and the scene then takes the default of the model's
    // file format.
    const struct {
        char axis;
        const char* name;
        const char* text;
    } axes[] = {{0, "up-file", "As the &File Format Says"},
                {'x', "up-x", "&X"},
                {'y', "up-y", "&Y"},
                {'z', "up-z", "&Z"}};
    for (const auto& axis : axes) {
        const char chosen = axis.axis;
        // Names ReopenModel as the follow-up, because a mere rebuild would show the model already
        // held, which was read with the old axis.
        AddChoice(
            up, upGroup, axis.name, axis.text, "Which of the model's axes points up",
            _scene.Options().up == chosen, [chosen](KOVCaptureOptions& o) { o.up = chosen; },
            &KOVViewerWindow::ReopenModel);
    }
    view->addSeparator();
    QAction* copy =
        AddAction(view, "copyCommand", "&Copy as kovcapture Command",
                  "Copy the kovcapture command that makes the Capture menu's picture of this view");
    connect(copy, &QAction::triggered, this, [this] { CopyCaptureCommand(); });
}

// The three capture entries differ in their texts and in the kind of dialog they ask for; all of
// them lead to OpenCaptureDialog.
void KOVViewerWindow::BuildCaptureMenu() {
    QMenu* capture = menuBar()->addMenu("&Capture");
    const struct {
        const char* name;
        const char* text;
        KOVViewerDialogKind kind;
        const char* tip;
    } entries[] = {{"captureSize", "Capture &Size\u2026", KOVViewerDialogKind::Size,
                    "Capture the view at a size in pixels, in centimetres or inches, or as a percentage"},
                   {"captureSelection", "Capture at a &Percentage\u2026", KOVViewerDialogKind::Selection,
                    "Capture the view at a percentage of its size"},
                   {"captureTabArea", "Capture with &Resolutions per Axis\u2026",
                    KOVViewerDialogKind::TabArea,
                    "Capture the view with a horizontal and a vertical resolution of their own"}};
    for (const auto& entry : entries) {
        // Copied for the handler, since the table is local to this function and is gone when the
        // entry is chosen.
        const KOVViewerDialogKind kind = entry.kind;
        connect(AddAction(capture, entry.name, entry.text, entry.tip), &QAction::triggered, this,
                [this, kind] { OpenCaptureDialog(kind); });
    }
    capture->addSeparator();
    connect(AddAction(capture, "pictureSettings", "Picture Se&ttings\u2026",
                      "Background, labels, anti-aliasing, colours and compression of captured pictures"),
            &QAction::triggered, this, [this] { EditPictureSettings(); });
}

void KOVViewerWindow::BuildHelpMenu() {
    QMenu* help = menuBar()->addMenu("&Help");
    connect(AddAction(help, "about", "&About kovviewer", "The version of kovviewer"), &QAction::triggered,
            this, [this] {
                QMessageBox::about(
                    this, "About kovviewer",
                    QStringLiteral("<b>kovviewer %1</b><p>Views a model and captures the view at any "
                                   "size, tile by tile, into PNG, TIFF or BMP files.</p>")
                        .arg(KOV_VISTILING_VERSION));
            });
    connect(AddAction(help, "aboutQt", "About &Qt", "The version of Qt"), &QAction::triggered, this,
            [] { QApplication::aboutQt(); });
}

void KOVViewerWindow::ChooseModel() {
    const QString path = QFileDialog::getOpenFileName(this, "Open a model", QString(), kModelFilter);
    // A cancelled dialog gives an empty path, which must stop here: passed on, it would open the
    // demo part in place of the current model.
    if (!path.isEmpty())
        OpenModelOrSay(path);
}

// Makes changed options visible by building the viewer again, which also puts the cameras back to
// their presets. If that fails the view is not redrawn and keeps its last picture.
void KOVViewerWindow::ApplyOptions() {
    std::string error;
    if (!_scene.Rebuild(error)) {
        QMessageBox::warning(this, "kovviewer", InUserWords(error));
        return;
    }
    if (_view)
        _view->Redraw();
}

// A new up axis turns the model: it is read again.
void KOVViewerWindow::ReopenModel() {
    // The path comes from the options, so for the demo part it is empty and the demo part is made
    // again. The cameras start from their presets, as with a newly opened model.
    OpenModelOrSay(QString::fromStdString(_scene.Options().model));
}

void KOVViewerWindow::OpenCaptureDialog(KOVViewerDialogKind iKind) {
    _flow->Start(iKind);
}

void KOVViewerWindow::EditPictureSettings() {
    KOVViewerPictureDialog dialog(_picture, this);
    // The dialog is modal; unless it is accepted, _picture stays as it was. Copied commands use
    // the new settings from then on.
    if (dialog.exec() == QDialog::Accepted)
        _picture = dialog.Settings();
}

// Sizes are in pixels. The arguments come from the scene and the picture settings as they are now,
// so the same call gives another command after a camera move.
std::string KOVViewerWindow::CaptureCommand(int iWidth, int iHeight, float iXDpi, float iYDpi,
                                            const std::string& iOutput) const {
    return KOVShellCommand(
        KOVViewerCaptureArguments(_scene, _picture, iWidth, iHeight, iXDpi, iYDpi, iOutput));
}

void KOVViewerWindow::CopyCaptureCommand() {
    // The size and file of the last capture, else the view at 100 percent into capture.png.
    const KOVViewerCaptureFlow::Request& last = _flow->LastRequest();
    const KOVCaptureOptions& o = _scene.Options();
    // A width of 0 means that no capture has been asked for yet. With a view of 1200 x 800 the
    // command then asks for 1200 x 800 at the screen resolution; after a request for 4000 x 3000
    // it asks for that, with the resolutions of that request.
    const bool asked = last.width > 0;
    // Decided apart from the size: a capture that was asked for but not saved gives its own size
    // with the name capture.png.
    const std::string output = LastSaved().empty() ? std::string("capture.png") : LastSaved();
    const std::string command =
        CaptureCommand(asked ? last.width : o.windowWidth, asked ? last.height : o.windowHeight,
                       asked ? last.xDpi : KOVViewerCaptureDialog::kScreenDpi,
                       asked ? last.yDpi : KOVViewerCaptureDialog::kScreenDpi, output);
    QApplication::clipboard()->setText(QString::fromStdString(command));
    // kovcapture takes one camera: a layout's other views, moved here, would come out as their
    // presets, and the user must hear that before trusting the command with the picture.
    const QString prefix = _scene.OthersLeftTheirPresets()
                               ? QStringLiteral("Copied, with the top-left view's camera only (the other "
                                                "views, moved here, come out as their presets): ")
                               : QStringLiteral("Copied: ");
    // Shown for 15 seconds, so that there is time to read a long command.
    statusBar()->showMessage(prefix + QString::fromStdString(command), 15000);
}

// Tells the user that the screen cut the window, naming both sizes: for 3000 x 2000 asked for and
// a view of 1900 x 950, the captures' 100% is 1900 x 950.
void KOVViewerWindow::SayWindowCut(int iAskedWidth, int iAskedHeight) {
    const QSize device = _view ? _view->DeviceSize() : QSize();
    const QString text =
        QStringLiteral("The window asked for (%1 \u00d7 %2) does not fit on the screen: the view is "
                       "%3 \u00d7 %4 pixels, and 100% in the capture dialogs is that size.")
            .arg(iAskedWidth)
            .arg(iAskedHeight)
            .arg(device.width())
            .arg(device.height());
    statusBar()->showMessage(text, 20000);
    // Repeated on stderr, where it remains after the status bar message has passed.
    std::fprintf(stderr, "kovviewer: %s\n", text.toStdString().c_str());
}

void KOVViewerWindow::dragEnterEvent(QDragEnterEvent* iEvent) {
    const QList<QUrl> urls = iEvent->mimeData()->urls();
    // Without this acceptance Qt sends no drop event. Of several files the first one decides, as
    // it is the one dropEvent opens.
    if (!urls.isEmpty() && urls.front().isLocalFile())
        iEvent->acceptProposedAction();
}

void KOVViewerWindow::dropEvent(QDropEvent* iEvent) {
    const QList<QUrl> urls = iEvent->mimeData()->urls();
    // Loading replaces the scene's viewer, which a capture under way still uses, so a drop is
    // ignored while the flow is busy.
    if (urls.isEmpty() || !urls.front().isLocalFile() || _flow->IsBusy())
        return;
    iEvent->acceptProposedAction();
    // Kept as a string of its own, because the event and its data are gone when the queued call
    // runs.
    const QString path = urls.front().toLocalFile();
    // Not within the drop: the source waits for it to return.
    QMetaObject::invokeMethod(
        this, [this, path] { OpenModelOrSay(path); }, Qt::QueuedConnection);
}

void KOVViewerWindow::closeEvent(QCloseEvent* iEvent) {
    // Both conditions are needed: a flow that is busy without a progress dialog does not keep the
    // window open.
    if (_flow->IsBusy() && _flow->Progress()) {
        iEvent->ignore(); // a capture under way is cancelled from its own dialog
        return;
    }
    // Stored after the refusal above, so just a close that goes ahead records the place and size
    // for the next session.
    KOVViewerStore::SetWindowGeometry(saveGeometry());
    QMainWindow::closeEvent(iEvent);
}
