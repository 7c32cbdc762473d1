// kovviewer as a desktop program: its title, menus (mnemonics, shortcuts, status tips), fit
// all and reset, the up axis, recent files and dropped files, errors said in message boxes in
// the user's words, the status hint, the window's place kept, no bands while resizing, the
// defaults that could not be saved, the percentage dialog's pixel size, the view at the
// screen's device pixels; and the program started with a bad model or an oversized window.
#include "ConfigHome.h"
#include "KOVCaptureProcess.h"
#include "KOVGuiScreenshot.h"
#include "KOVGuiWait.h"
#include "KOVQtUserHands.h"
#include "KOVViewerCaptureFlow.h"
#include "KOVViewerCommand.h"
#include "KOVViewerHands.h"
#include "KOVViewerView.h"
#include "KOVViewerWindow.h"
#include "TempDir.h"
#include "TestImageFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace Hands = KOVQtUserHands;
namespace Viewer = KOVViewerHands;

// The size the fixture asks for, in points. Other numbers below are worked out from it by hand,
// such as "600 × 400" in the percentage dialog and 1998 for 333 percent, so a change here must be
// carried into them.
constexpr int kWidth = 600;
constexpr int kHeight = 400;

// Writes a tetrahedron as ASCII STL, with corners at the origin and at 10 along each axis, and
// returns its path. It is small, yet its picture is easily told from the demo part's.
std::string Wedge(const TempDir& iDir) {
    std::string model = iDir.file("wedge.stl");
    // The stream is a temporary that ends with this statement, so the file is flushed and closed
    // before a caller opens it.
    std::ofstream(model)
        << "solid wedge\n"
           "facet normal 0 0 -1\nouter loop\nvertex 0 0 0\nvertex 10 0 0\nvertex 0 10 0\nendloop\nendfacet\n"
           "facet normal 0 -1 0\nouter loop\nvertex 0 0 0\nvertex 0 0 10\nvertex 10 0 0\nendloop\nendfacet\n"
           "facet normal -1 0 0\nouter loop\nvertex 0 0 0\nvertex 0 10 0\nvertex 0 0 10\nendloop\nendfacet\n"
           "facet normal 1 1 1\nouter loop\nvertex 10 0 0\nvertex 0 0 10\nvertex 0 10 0\nendloop\nendfacet\n"
           "endsolid wedge\n";
    return model;
}

// Closes the next modal message box once it shows, noting its text.
class MessageWatch {
public:
    // A modal box runs its own event loop, so the test's next line waits until the box is closed.
    // A timer still fires in that loop and can press OK from inside. Make the watch before the
    // call that may bring up a box. The timer is not stopped after the first box, so a second one
    // is closed too and its text replaces the first.
    MessageWatch() {
        _timer.setInterval(20);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Nothing modal yet, or a modal widget of another kind such as a file dialog: leave it
            // alone and look again at the next tick.
            if (!box)
                return;
            // The text is copied while the box is still open, since accept() ends the loop that
            // keeps it on the screen.
            _text = box->text();
            box->accept();
        });
        _timer.start();
    }
    // Empty until a box has been closed, which lets a test wait for the message by waiting for
    // text.
    const QString& Text() const { return _text; }

private:
    QTimer _timer;
    QString _text;
};

// Gives each test a shown, active window on the demo part, with its own settings and output
// folders. The settings home is declared before the window and so outlives it; TearDown drops the
// window earlier still, while both folders are there.
class KovViewerDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        KOVCaptureOptions options;
        options.windowWidth = kWidth;
        options.windowHeight = kHeight;
        // The second windows made in the tests below leave this unset and come up with the size
        // and place that were kept.
        options.windowGiven = true;
        _window = std::make_unique<KOVViewerWindow>(options);
        std::string error;
        // An empty name opens the built-in demo part, which is why the title tests expect "demo
        // part".
        ASSERT_TRUE(_window->OpenModel(std::string(), error)) << error;
        _window->show();
        // A fatal failure in SetUp skips the test's body, so no test runs on a window that did not
        // appear.
        ASSERT_TRUE(KOVWaitExposed(_window.get()));
        // Shortcuts reach the active window only.
        _window->activateWindow();
        ASSERT_TRUE(KOVWaitActive(_window.get()));
    }
    void TearDown() override { _window.reset(); }
    // The picture the view holds, not a grab of the screen. The tests compare two of them with ==,
    // so a single differing pixel counts as a change.
    QImage Shown() const { return _window->View()->Picture(); }
    // Runs an action by its object name without opening a menu. The assertion returns from this
    // helper only: after an unknown name the test is marked failed but goes on with its next line.
    void Trigger(const char* iAction) {
        QAction* action = _window->Action(iAction);
        ASSERT_NE(action, nullptr) << iAction;
        action->trigger();
    }

    ConfigHome _config;
    TempDir _out;
    std::unique_ptr<KOVViewerWindow> _window;
};

// Walks a menu and its submenus, adding to the caller's two lists. The set of letters taken is
// made anew for each call, because a mnemonic has to be unique only within one menu: the same
// letter in a submenu is no clash.
void CollectMnemonics(QMenu* iMenu, std::vector<std::string>& oClashes, std::vector<std::string>& oUntipped) {
    std::set<QChar> taken;
    for (QAction* action : iMenu->actions()) {
        if (action->isSeparator())
            continue;
        const QString text = action->text();
        const qsizetype at = text.indexOf('&');
        // The letter after the first ampersand is compared in lower case, so "&Top" and "Rese&t"
        // clash on t: the second insert finds the letter there and returns false. A text without
        // an ampersand, or with one as its last character, takes no letter.
        if (at >= 0 && at + 1 < text.size() && !taken.insert(text[at + 1].toLower()).second)
            oClashes.push_back(iMenu->title().toStdString() + ": " + text.toStdString());
        // An entry that opens a submenu is not asked for a status tip, only the entries inside it
        // are. The recent files and the entry that clears them are exempt.
        if (action->menu())
            CollectMnemonics(action->menu(), oClashes, oUntipped);
        else if (action->statusTip().isEmpty() && !action->objectName().startsWith("recent") &&
                 action->objectName() != "clearRecent")
            oUntipped.push_back(text.toStdString());
    }
}

TEST_F(KovViewerDesktop, TitleMenusShortcutsAndTheDialogsTitles) {
    EXPECT_EQ(_window->windowTitle(), "demo part - kovviewer");
    std::vector<std::string> clashes, untipped;
    for (QAction* menu : _window->menuBar()->actions())
        CollectMnemonics(menu->menu(), clashes, untipped);
    // The streamed part of an expectation is evaluated only when it fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(clashes.empty()) << "mnemonics taken twice, first: " << clashes.front();
    EXPECT_TRUE(untipped.empty()) << "no status tip: " << untipped.front();

    // A preset view's shortcut gives its menu entry's picture; so does the projection's.
    Trigger("view-top");
    const QImage top = Shown();
    // Leaves the top view first. If the view were still at the top, Ctrl+6 could do nothing and
    // the comparison would hold all the same.
    Trigger("view-iso");
    QTest::keyClick(_window->View(), Qt::Key_6, Qt::ControlModifier);
    EXPECT_EQ(Shown(), top) << "Ctrl+6 is not the top view";
    QTest::keyClick(_window->View(), Qt::Key_9, Qt::ControlModifier);
    EXPECT_FALSE(_window->Scene().Options().perspective) << "Ctrl+9 is not the parallel projection";

    const struct {
        const char* entry;
        const char* title;
    } dialogs[] = {{"captureSize", "Capture Size"},
                   {"captureSelection", "Capture at a Percentage"},
                   {"captureTabArea", "Capture with Resolutions per Axis"}};
    for (const auto& d : dialogs) {
        // Each dialog is opened, measured and dismissed before the next one. Its title must be the
        // words a user reads, not the entry's object name.
        ASSERT_TRUE(Viewer::OpenCaptureDialog(*_window, d.entry));
        EXPECT_EQ(_window->CaptureDialog()->Box().windowTitle().toStdString(), d.title);
        // Centred on the window.
        const QPoint offset =
            _window->CaptureDialog()->Box().frameGeometry().center() - _window->frameGeometry().center();
        // Adds the distances across and down and leaves a few points for rounding and window
        // frames: an offset of (5, 3) passes with 8, one of (5, 4) fails with 9.
        EXPECT_LE(offset.manhattanLength(), 8) << d.entry;
        Hands::PressEscape(&_window->CaptureDialog()->Box());
        // Closing the dialog is not yet the end of the flow; the next entry is tried only once the
        // flow is idle again.
        ASSERT_TRUE(KOVWaitFor([&] { return !_window->Flow().IsBusy(); }));
    }
}

TEST_F(KovViewerDesktop, FitAllFramesTheModelAndResetGoesBackToThePreset) {
    const QImage preset = Shown();
    const QPoint centre(kWidth / 2, kHeight / 2);
    // A wheel step is 120 units, so -600 is five steps towards the user. sendEvent returns after
    // the view has handled the event, and the picture can be compared on the next line.
    QWheelEvent wheel(QPointF(centre), QPointF(_window->View()->mapToGlobal(centre)), QPoint(),
                      QPoint(0, -600), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(_window->View(), &wheel);
    // Without this check the test of Fit All would pass on a view that had not moved at all.
    ASSERT_NE(Shown(), preset);
    QTest::keyClick(_window->View(), Qt::Key_F);
    EXPECT_EQ(Shown(), preset) << "Fit All from the preset's direction is not the preset's framing";
    QTest::mousePress(_window->View(), Qt::LeftButton, Qt::NoModifier, centre);
    // A move names no button as its cause; the held left button stands in the buttons argument,
    // and that is how a drag differs from a mere hover.
    QMouseEvent move(QEvent::MouseMove, centre + QPoint(50, 20),
                     _window->View()->mapToGlobal(centre + QPoint(50, 20)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(_window->View(), &move);
    QTest::mouseRelease(_window->View(), Qt::LeftButton, Qt::NoModifier, centre + QPoint(50, 20));
    ASSERT_NE(Shown(), preset);
    // The drag turned the camera, so Home has to bring back the direction as well as the framing.
    // F was tried above with the direction unchanged.
    QTest::keyClick(_window->View(), Qt::Key_Home);
    EXPECT_EQ(Shown(), preset) << "Reset View is not the preset";
}

// kovcapture takes the top-left view's camera only: once another view of a layout is moved,
// the copied command would draw it at its preset, and the status line must say so.
TEST_F(KovViewerDesktop, TheCopiedCommandSaysWhenALayoutsOtherViewsLeftTheirPresets) {
    Trigger("layout-2x2");
    // Drags by (40, 15) from the given point. The drag has to stay in the view it began in: with
    // four views of 300 x 200, the one from (150, 100) ends at (190, 115) and the one from (450,
    // 100) at (490, 115).
    const auto orbit = [this](QPoint from) {
        QTest::mousePress(_window->View(), Qt::LeftButton, Qt::NoModifier, from);
        const QPoint to = from + QPoint(40, 15);
        QMouseEvent move(QEvent::MouseMove, to, _window->View()->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(_window->View(), &move);
        QTest::mouseRelease(_window->View(), Qt::LeftButton, Qt::NoModifier, to);
    };
    // Copies the command and returns what the status line says about it. The message is read at
    // once, as it is a passing one; the clipboard itself is not looked at.
    const auto copied = [this] {
        Trigger("copyCommand");
        return _window->statusBar()->currentMessage().toStdString();
    };
    const std::string plain = "Copied: kovcapture ";
    // rfind with position 0 can match only at the very start, so this asks whether the message
    // begins with the plain words.
    EXPECT_EQ(copied().rfind(plain, 0), 0u) << "the presets as the layout made them";
    const QImage presets = Shown();
    orbit({kWidth / 4, kHeight / 4});
    // A drag that missed the view would leave the message plain too, and the next line would prove
    // nothing.
    ASSERT_NE(Shown(), presets) << "the top-left view did not turn";
    EXPECT_EQ(copied().rfind(plain, 0), 0u) << "the top-left view's camera is the command's own";
    const QImage topLeftTurned = Shown();
    // Three quarters across and one quarter down, (450, 100), is the middle of the top-right view.
    orbit({3 * kWidth / 4, kHeight / 4});
    ASSERT_NE(Shown(), topLeftTurned) << "the top-right view did not turn";
    const std::string warned = copied();
    EXPECT_NE(warned.find("top-left view's camera only"), std::string::npos) << warned;
    // The warning comes along with the command, not in place of it.
    EXPECT_NE(warned.find("kovcapture --"), std::string::npos) << warned;
    Trigger("resetView");
    EXPECT_EQ(copied().rfind(plain, 0), 0u) << "Reset View puts every view back at its preset";
}

// A model opened by a name relative to kovviewer's folder is named from the root in the copied
// command, which is pasted into a shell of another folder.
TEST_F(KovViewerDesktop, TheCopiedCommandNamesTheModelFromTheRoot) {
    const std::string model = Wedge(_out);
    // The working folder belongs to the whole process, so it is noted here to be put back for the
    // tests that follow.
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(_out.path());
    std::string error;
    const bool opened = _window->OpenModel("./wedge.stl", error);
    const std::string command = _window->CaptureCommand(600, 400, 96.f, 96.f, "capture.png");
    // Put back before the first assertion: a failed ASSERT returns at once and would leave later
    // tests in a folder that is deleted with this test. The results wait in locals until then.
    std::filesystem::current_path(started);
    ASSERT_TRUE(opened) << error;
    // The blank after the name makes sure the path ends there and that another option follows it.
    EXPECT_NE(command.find("--model " + model + " "), std::string::npos) << command;
}

// The copied command is read by people too: a resolution of 200 is "200", not "2e+02", and
// every one gives its value back to kovcapture.
TEST(KovViewerCommand, ResolutionsAreWrittenInPlainDecimalsThatGiveTheirValueBack) {
    // 114.3 and 0.1 have no exact binary form, so their text needs enough digits to come back as
    // the same float. The large values are there because a short general format may turn to an
    // exponent for them.
    for (const float dpi : {96.f, 200.f, 150.5f, 72.25f, 114.3f, 1.f, 30000.f, 100000.f, 0.1f}) {
        const std::string text = KOVDpiText(dpi);
        // Digits and a point only: an exponent's e, a sign or a decimal comma would be found here.
        EXPECT_EQ(text.find_first_not_of("0123456789."), std::string::npos) << text;
        // An exact comparison of floats on purpose: nearly the same resolution is not good enough.
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), dpi) << text;
    }
    EXPECT_EQ(KOVDpiText(200.f), "200");
    EXPECT_EQ(KOVDpiText(150.5f), "150.5");
}

TEST_F(KovViewerDesktop, ADroppedModelOpensAndIsARecentFile) {
    const std::string model = Wedge(_out);
    // The drag and drop events hold only a pointer to this data, so it has to live until both have
    // been handled.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(model))});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(_window.get(), &enter);
    // Under a real drag Qt delivers the drop only to a target that accepted the enter. Here both
    // events are sent by hand, so the acceptance has to be checked by itself.
    EXPECT_TRUE(enter.isAccepted()) << "a model file cannot be dropped";
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(_window.get(), &drop);
    // Waits instead of looking at once, which leaves the window free to open the model after the
    // drop event has returned.
    ASSERT_TRUE(KOVWaitFor([&] { return _window->Scene().Options().model == model; }));
    EXPECT_EQ(_window->windowTitle(), "wedge.stl - kovviewer");
    const QImage wedge = Shown();
    // Goes away from the wedge so that the recent entry has something to bring back. The wedge
    // must still be entry 1 afterwards: opening the demo part does not push it down.
    Trigger("openDemo");
    EXPECT_NE(Shown(), wedge);
    Trigger("recent-1");
    EXPECT_EQ(_window->Scene().Options().model, model);
    EXPECT_EQ(Shown(), wedge);
    // A second window (the next session) lists it too.
    KOVViewerWindow next{KOVCaptureOptions()};
    // The first window is still open here, so the list must have been stored when the model was
    // opened and not first at closing.
    ASSERT_NE(next.Action("recent-1"), nullptr);
    EXPECT_EQ(next.Action("recent-1")->statusTip().toStdString(), model);
}

TEST_F(KovViewerDesktop, TheUpAxisTurnsTheModel) {
    const QImage zUp = Shown();
    Trigger("up-y");
    EXPECT_EQ(_window->Scene().UpAxis(), 'y');
    EXPECT_NE(Shown(), zUp);
    // Compared with the picture from before any choice, pixel for pixel: turning the model and
    // back may leave nothing behind in the camera.
    Trigger("up-file");
    EXPECT_EQ(Shown(), zUp);
}

TEST_F(KovViewerDesktop, AModelThatCannotBeReadIsSaidInTheUsersWords) {
    // A well-formed STL file without a single facet: it can be read, but there is nothing in it to
    // show.
    std::ofstream(_out.file("empty.stl")) << "solid nothing\nendsolid nothing\n";
    // Set up before the call. The text is read right after OpenModelOrSay returns, so the box has
    // to be closed while that call is still running.
    const MessageWatch watch;
    _window->OpenModelOrSay(QString::fromStdString(_out.file("empty.stl")));
    EXPECT_TRUE(watch.Text().contains("empty.stl could not be opened")) << watch.Text().toStdString();
    // Two dashes would mean that an option's name, written for the command line, had reached a
    // person who used the window.
    EXPECT_FALSE(watch.Text().contains("--")) << "command-line words: " << watch.Text().toStdString();
    EXPECT_EQ(_window->windowTitle(), "demo part - kovviewer") << "the window did not stay as it was";
}

TEST_F(KovViewerDesktop, TheHintComesBackAfterAMessage) {
    auto* hint = _window->findChild<QLabel*>("hint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    // A status bar hides its ordinary widgets while a passing message shows and brings them back
    // after it, here after 100 ms. A message without a time limit would keep the hint away until
    // it is cleared.
    _window->statusBar()->showMessage("Saved somewhere", 100);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_TRUE(KOVWaitFor([&] { return hint->isVisible(); })) << "the hint is gone for good";
}

TEST_F(KovViewerDesktop, ResizingShowsNoBandsAndThePlaceIsKept) {
    _window->resize(_window->width() + 200, _window->height() + 120);
    // Lets the new size reach the view, but does not wait for a picture of that size; the moment
    // in between is what is tested.
    QCoreApplication::processEvents();
    // Before the viewer of the new size has drawn: the last picture stretched, no background.
    const QImage now = _window->View()->grab().toImage();
    ASSERT_EQ(now.width(), kWidth + 200);
    // Three pixels in from the right edge at half height. With the old picture stretched from 600
    // x 400 to 800 x 520, the point (797, 260) falls on about (597, 200) of the old one, which is
    // the pixel it is compared with. A band of background would show another colour.
    const QColor corner = now.pixelColor(now.width() - 3, now.height() / 2);
    EXPECT_EQ(corner, Shown().pixelColor(Shown().width() - 3, Shown().height() / 2))
        << "a band beside the picture";
    // The stretched picture is only for the meantime: a real one of the new width has to follow.
    ASSERT_TRUE(KOVWaitFor([&] { return Shown().width() == kWidth + 200; }));

    _window->move(120, 90);
    // The move has to arrive before the geometry is read, or the old place would be taken for the
    // kept one.
    QCoreApplication::processEvents();
    const QRect place = _window->geometry();
    // The next window is made only after this one has closed, with the place noted beforehand as
    // the measure.
    _window->close();
    // Braces, because with parentheses this line would declare a function and make no window.
    KOVViewerWindow next{KOVCaptureOptions()};
    EXPECT_EQ(next.geometry().size(), place.size()) << "the size was not kept";
    EXPECT_EQ(next.geometry().topLeft(), place.topLeft()) << "the place was not kept";
}

TEST_F(KovViewerDesktop, DefaultsThatCouldNotBeSavedAreSaid) {
    // A file where the settings folder would be: the store refuses every save.
    std::filesystem::remove_all(_config.settingsDir());
    std::ofstream(_config.settingsDir()) << "not a folder\n";
    ASSERT_TRUE(Viewer::OpenCaptureDialog(*_window, "captureTabArea"));
    auto* tick = qobject_cast<QCheckBox*>(_window->CaptureDialog()->Box().WidgetOf("Save As Default"));
    ASSERT_NE(tick, nullptr);
    // The box may come up ticked already, and a click would then untick it.
    if (!tick->isChecked())
        Hands::Click(tick);
    // Started before OK, which brings up the message. The capture dialog is no message box, so the
    // watch leaves it open.
    const MessageWatch watch;
    Viewer::PressOK(*_window);
    ASSERT_TRUE(KOVWaitFor([&] { return !watch.Text().isEmpty(); })) << "nothing said";
    EXPECT_TRUE(watch.Text().contains("could not be saved")) << watch.Text().toStdString();
    // The save dialog shows that failing to keep the defaults does not stop the capture itself.
    QFileDialog* dialog = Viewer::WaitForSaveDialog(*_window);
    ASSERT_NE(dialog, nullptr) << "the capture did not go on";
    Hands::PressEscape(dialog);
}

TEST_F(KovViewerDesktop, ThePercentageDialogSaysThePixelSizeItGives) {
    ASSERT_TRUE(Viewer::OpenCaptureDialog(*_window, "captureSelection"));
    QLabel* note = _window->CaptureDialog()->PixelSizeNote();
    ASSERT_NE(note, nullptr);
    // This is the note at the dialog's starting 100 percent. Both sides are UTF-8, as the
    // multiplication sign lies outside ASCII.
    EXPECT_EQ(note->text().toStdString(), "Capture size: 600 \u00d7 400 pixels");
    Hands::TypeInto(Viewer::EditorOf(*_window, "percentEdt"), "333");
    // Copied as a string now, because after OK the dialog and its label can no longer be relied
    // on.
    const std::string said = note->text().toStdString();
    KOVSaveScreenshot(_window->CaptureDialog()->Box(), "kovviewer-capture-percentage");
    Viewer::PressOK(*_window);
    QFileDialog* dialog = Viewer::WaitForSaveDialog(*_window);
    ASSERT_NE(dialog, nullptr);
    // What the dialog said is compared with what the flow was really asked for, so the two cannot
    // round a percentage differently unnoticed.
    const KOVViewerCaptureFlow::Request& asked = _window->Flow().LastRequest();
    EXPECT_EQ(said, "Capture size: " + std::to_string(asked.width) + " \u00d7 " +
                        std::to_string(asked.height) + " pixels");
    // Pins the number itself, 600 x 3.33 = 1998; the comparison above would also hold if both
    // sides were wrong together.
    EXPECT_EQ(asked.width, 1998);
    Hands::PressEscape(dialog);
}

// On a screen of two device pixels a point (QT_SCALE_FACTOR=2, its own CTest run), the view is
// drawn at the device pixels and 100% captures them.
TEST_F(KovViewerDesktop, TheViewIsDrawnAtTheScreensDevicePixels) {
    const qreal ratio = _window->devicePixelRatioF();
    if (ratio == 1.0)
        GTEST_SKIP() << "a screen of one device pixel a point (run with QT_SCALE_FACTOR=2)";
    // At a ratio of 2 the 600 points are 1200 pixels. The picture of that width may come a little
    // after the window shows, hence the wait.
    ASSERT_TRUE(KOVWaitFor([&] { return Shown().width() == static_cast<int>(kWidth * ratio); }))
        << "the view is drawn at " << Shown().width() << " pixels";
    // The widget's own size stays in points; only the picture in it grows with the ratio.
    EXPECT_EQ(_window->View()->width(), kWidth);
    EXPECT_EQ(Shown().height(), static_cast<int>(kHeight * ratio));
    KOVSaveScreenshot(*_window, "kovviewer-scale2");
    ASSERT_TRUE(Viewer::CaptureInto(*_window, "captureSelection", _out.file("device.png")));
    KOVRef<KOVPixelImage> saved = ReadTestPng(_out.file("device.png"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->GetWidth(), static_cast<int>(kWidth * ratio)) << "100% is not the device pixels";
}

// A started kovviewer is watched until its window shows and says what it should (a slow
// machine takes its time); it must then still be running a while later: the window stays open.
constexpr int kStaysOpenMs = 3000;
// The title by which the tests below find the started program's window from outside its process.
constexpr const char* kDemoWindow = "demo part - kovviewer";

TEST(KovViewerStart, ABadModelOpensTheWindowAndSaysSo) {
    ConfigHome config;
    TempDir work;
    KOVRunningProcess viewer(KOVVIEWER_PATH, {work.file("none.stl")}, work.path());
    // Both windows must be up at the same moment: the main one on the demo part and the message
    // box titled "Open a model".
    const auto said = [&] {
        return Viewer::WindowIsShown(kDemoWindow) && Viewer::WindowIsShown("Open a model");
    };
    // Also ends when the program does, so that a crash fails at once instead of using up the whole
    // patience. The result is not used, as the next line checks the outcome itself.
    KOVWaitFor([&] { return !viewer.Running() || said(); });
    EXPECT_TRUE(said()) << "no window on the demo part with a message box after " << kKOVGuiPatienceMs / 1000
                        << " s";
    // Here the wait is meant to run out: it looks for the program's end for 3000 ms and must not
    // find it.
    EXPECT_FALSE(KOVWaitFor([&] { return !viewer.Running(); }, kStaysOpenMs))
        << "kovviewer ended (" << viewer.ExitCode() << "): " << viewer.Err();
    const std::string err = viewer.Err();
    EXPECT_NE(err.find("none.stl"), std::string::npos) << err;
    // The model was given as a bare argument, so naming an option the user did not type would only
    // confuse.
    EXPECT_EQ(err.find("--model"), std::string::npos) << err;
}

TEST(KovViewerStart, AWindowLargerThanTheScreenIsSaid) {
    ConfigHome config;
    TempDir work;
    KOVRunningProcess viewer(KOVVIEWER_PATH, {"--window", "4000x3000"}, work.path());
    // Reads the error output afresh at each call, because the message may arrive at any time after
    // the start.
    const auto cut = [&] { return viewer.Err().find("does not fit on the screen") != std::string::npos; };
    // The message and the window are awaited together, as either may come first; a program that
    // has ended stops the wait.
    KOVWaitFor([&] { return !viewer.Running() || (cut() && Viewer::WindowIsShown(kDemoWindow)); },
               kKOVGuiPatienceMs);
    EXPECT_TRUE(cut()) << viewer.Err();
    EXPECT_TRUE(Viewer::WindowIsShown(kDemoWindow)) << "the window is not shown";
    EXPECT_FALSE(KOVWaitFor([&] { return !viewer.Running(); }, kStaysOpenMs))
        << "kovviewer ended (" << viewer.ExitCode() << "): " << viewer.Err();
}

} // namespace

namespace {

// The pictures of the manual (docs/): the window with a model, each dialog, the picture
// settings and the progress with Cancel, named by the screen's scale (run again with
// QT_SCALE_FACTOR=2 by its own CTest entry).
class KovViewerScreenshots : public KovViewerDesktop {
protected:
    // Names the picture by widget and scale: "window" becomes "manual-window-scale1" at a ratio of
    // 1 and "manual-window-scale2" at 2. The runs at the two scales therefore do not overwrite
    // each other's files. Any ratio above 1 counts as scale2.
    void Shoot(QWidget& iWidget, const std::string& iName) const {
        const qreal ratio = _window->devicePixelRatioF();
        KOVSaveScreenshot(iWidget, "manual-" + iName + (ratio > 1.0 ? "-scale2" : "-scale1"));
    }
};

TEST_F(KovViewerScreenshots, EveryDialogOfTheCaptureFlow) {
    Trigger("layout-mixed");
    Shoot(*_window, "window");
    // Back to a single view before the dialogs are opened, since the capture at the end is made
    // from this layout.
    Trigger("layout-single");
    // The size dialog last: the capture goes on from it.
    for (const auto& [entry, name] :
         {std::pair{"captureSelection", "percentage"}, std::pair{"captureTabArea", "axes"},
          std::pair{"captureSize", "size"}}) {
        ASSERT_TRUE(Viewer::OpenCaptureDialog(*_window, entry));
        Shoot(_window->CaptureDialog()->Box(), "dialog-" + std::string(name));
        // Compared as strings, since == on two char pointers would compare addresses. The first
        // two dialogs are dismissed; the size dialog stays open for the steps after the loop.
        if (std::string(name) != "size") {
            Hands::PressEscape(&_window->CaptureDialog()->Box());
            ASSERT_TRUE(KOVWaitFor([&] { return !_window->Flow().IsBusy(); }));
        }
    }
    // The size dialog goes on: 40 times the view, into a file, captured with the progress shown.
    Hands::TypeInto(Viewer::EditorOf(*_window, "percentEdt"), "4000");
    // 4000 percent of 600 x 400 points is 24000 x 16000 pixels at a ratio of 1, work enough for
    // the progress to be seen and cancelled midway.
    Viewer::PressOK(*_window);
    QFileDialog* dialog = Viewer::WaitForSaveDialog(*_window);
    ASSERT_NE(dialog, nullptr);
    // The test's own folder, so that the manual's picture does not show whatever lies where the
    // tests were started.
    dialog->setDirectory(QString::fromStdString(_out.path()));
    QCoreApplication::processEvents();
    Shoot(*dialog, "file");
    bool shot = false;
    QTimer hand;
    // An interval of 0 fires whenever the event loop has nothing else to do, so it gets its turn
    // each time the capture lets events run.
    hand.setInterval(0);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        QProgressDialog* progress = _window->Flow().Progress();
        // Waits until a twentieth is done, 5 of 100 for instance, so that the picture shows a bar
        // that has begun. Before the capture starts there may be no progress dialog at all.
        if (!progress || !progress->isVisible() || progress->value() < progress->maximum() / 20)
            return;
        // Stopped first, because waiting for the window to become active runs events and would
        // call this function again from within itself.
        hand.stop();
        Shoot(*progress, "progress");
        shot = true;
        // Esc is the dialog's shortcut for Cancel: pressed on its window, as the keyboard does.
        progress->activateWindow();
        EXPECT_TRUE(KOVWaitActive(progress));
        QTest::keyClick(progress->windowHandle(), Qt::Key_Escape);
    });
    // Started before the file name is typed, as that is what sets the capture going.
    hand.start();
    Viewer::TypeFileName(dialog, _out.file("poster.tif"));
    // Both are needed: after the shot the cancelled capture still has to wind up, and an idle flow
    // without a shot would mean that Esc was never pressed.
    ASSERT_TRUE(KOVWaitFor([&] { return shot && !_window->Flow().IsBusy(); }));
    EXPECT_TRUE(Viewer::Names(_out.path()).empty()) << "Esc left " << Viewer::Names(_out.path()).front();

    // This dialog too runs its own loop inside Trigger, so the timer has to photograph and close
    // it from there.
    QTimer settings;
    settings.setInterval(50);
    QObject::connect(&settings, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Checked by object name, so that another modal dialog is neither photographed nor closed
        // by mistake.
        if (!box || box->objectName() != "pictureSettings")
            return;
        settings.stop();
        Shoot(*box, "picture-settings");
        // Rejecting closes the dialog without accepting its settings and lets the Trigger below
        // return.
        box->reject();
    });
    // Has to run before Trigger, which does not come back while the dialog is open.
    settings.start();
    Trigger("pictureSettings");
}

} // namespace
