// kovviewer in a real window under the test's own X server, used as a person would: the
// Capture menu, a dialog typed into, the progress, the save dialog, the mouse on the view.
#include "ConfigHome.h"
#include "KOV3DViewpoint.h"
#include "KOVCaptureProcess.h"
#include "KOVGuiScreenshot.h"
#include "KOVGuiWait.h"
#include "KOVImageCompare.h"
#include "KOVQtUserHands.h"
#include "KOVRef.h"
#include "KOVViewerHands.h"
#include "KOVViewerView.h"
#include "KOVViewerWindow.h"
#include "TempDir.h"
#include "TestImageFiles.h"

#include <QApplication>
#include <QColorSpace>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace {

namespace Hands = KOVQtUserHands;
namespace Viewer = KOVViewerHands;

// The same size is written out as "600x400" for kovcapture in the comparison below; the two must
// stay equal, or different scenes are compared.
constexpr int kViewWidth = 600;
constexpr int kViewHeight = 400;

KOVCaptureOptions SmallView() {
    KOVCaptureOptions options;
    options.windowWidth = kViewWidth;
    options.windowHeight = kViewHeight;
    return options;
}

using KOVViewerHands::EditorOf;
using KOVViewerHands::TypeFileName;

// Types the path into the save dialog and returns once the window reports it as saved. The path
// must differ from the last one saved by the same window, or the wait would end before the new
// file is written. A failed assertion leaves only this helper; the caller goes on and fails when
// it reads the file.
void SaveAs(KOVViewerWindow& iWindow, const std::string& iPath) {
    QFileDialog* dialog = Viewer::WaitForSaveDialog(iWindow);
    ASSERT_NE(dialog, nullptr) << "no save dialog after the capture dialog";
    TypeFileName(dialog, iPath);
    ASSERT_TRUE(KOVWaitFor([&] { return iWindow.LastSaved() == iPath; })) << "nothing saved as " << iPath;
}

std::string Png(const TempDir& iDir, const char* iName) {
    return iDir.file(iName);
}

// Exact: another size or one other pixel is a difference, with no tolerance for noise.
bool PicturesDiffer(const QImage& a, const QImage& b) {
    return a.size() != b.size() || a != b;
}

// A fresh window on the demo part for each test. The members are made before SetUp runs, so the
// settings home and the tile limit are in force when the window is built, and they end only after
// TearDown has dropped it.
class KovViewerGui : public ::testing::Test {
protected:
    void SetUp() override {
        _window = std::make_unique<KOVViewerWindow>(SmallView());
        std::string error;
        ASSERT_TRUE(_window->OpenModel(std::string(), error)) << error;
        _window->show();
        ASSERT_TRUE(KOVWaitExposed(_window.get()));
    }
    void TearDown() override { _window.reset(); }

    ConfigHome _config;
    TempDir _out;
    // Small tiles, so that the capture is put together from many.
    ScopedEnv _tiles{"KOV_MAX_PBUFFER_SIZE", "256x256"};
    std::unique_ptr<KOVViewerWindow> _window;
};

TEST_F(KovViewerGui, ACaptureFromTheMenuIsKovcapturesPictureOfTheSameSceneAndSize) {
    ASSERT_TRUE(Viewer::OpenCaptureDialog(*_window, "captureSize"));
    ASSERT_TRUE(KOVWaitExposed(&_window->CaptureDialog()->Box()));
    KOVSaveScreenshot(_window->CaptureDialog()->Box(), "kovviewer-capture-size");
    // 600 x 400 at 250 percent: the size the dialog shows is the size to capture.
    Hands::TypeInto(EditorOf(*_window, "percentEdt"), "250");
    // Read from the dialog before OK closes it, then handed to kovcapture as they stand, so that
    // both programs work from the size the user saw: 600 x 2.5 = 1500 across and 400 x 2.5 = 1000
    // down.
    const std::string width = EditorOf(*_window, "XpixelEdt")->text().toStdString();
    const std::string height = EditorOf(*_window, "YpixelEdt")->text().toStdString();
    EXPECT_EQ(width, "1500");
    // The progress dialog shows while the capture runs: a timer (which the capture's progress
    // reports let run) notes what it shows.
    std::vector<int> shown;
    QTimer watch;
    // Looks far more often than the value is likely to change, as a small capture may be over
    // quickly.
    watch.setInterval(1);
    // A value is noted only when it differs from the one before, which keeps the list short and in
    // the order shown.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* progress = _window->findChild<QProgressDialog*>("captureProgress");
        if (progress && progress->isVisible() && (shown.empty() || shown.back() != progress->value()))
            shown.push_back(progress->value());
    });
    watch.start();
    // The watch is already running, so the dialog is seen from its first moment.
    Viewer::PressOK(*_window);
    const std::string ours = Png(_out, "ours.png");
    SaveAs(*_window, ours);
    // SaveAs returns only after the file is reported saved, so nothing of the progress is missed
    // by stopping here.
    watch.stop();
    ASSERT_FALSE(shown.empty()) << "no progress dialog during the capture";
    // A dialog that jumped from 0 straight to 100 would fail here, since it tells the user nothing
    // while he waits.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](int v) { return v > 0 && v < 100; }))
        << "the progress dialog showed no value between 0 and 100";
    // Equal neighbours would be allowed, a smaller value after a larger one is not.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << "the progress went back";

    const std::string theirs = Png(_out, "kovcapture.png");
    // The window's picture: its gradient, no boxes behind labels, RGB.
    const KOVProcessResult run =
        KOVRunCapture({"--window", "600x400", "--size", width + "x" + height, "--no-uniform-background",
                       "--text-blanking", "0", "--format", "rgb", "-o", theirs},
                      _out.path(), {{"KOV_MAX_PBUFFER_SIZE", "256x256"}});
    // Checked before the file is read, so that a failed run shows kovcapture's own error and not
    // just a missing picture.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    KOVRef<KOVPixelImage> a = ReadTestPng(ours), b = ReadTestPng(theirs);
    ASSERT_TRUE(a && b);
    // Compared as text with the dialog's own field: the file must have the size that was shown.
    EXPECT_EQ(std::to_string(a->GetWidth()), width);
    EXPECT_EQ(std::to_string(a->GetHeight()), height);
    EXPECT_TRUE(KOVImagesMatch(*a, *b, 0.0, 0, "kovviewer-vs-kovcapture"));
}

TEST_F(KovViewerGui, CancelInTheDialogOrInTheSaveDialogWritesNothing) {
    ASSERT_TRUE(Viewer::OpenCaptureDialog(*_window, "captureTabArea"));
    // A changed value, so that Cancel has something to throw away.
    Hands::TypeInto(EditorOf(*_window, "percentEdt"), "300");
    Viewer::PressCancel(*_window);
    ASSERT_TRUE(KOVWaitFor([&] { return _window->CaptureDialog() == nullptr; }));
    // That something does not happen cannot be waited for. The pause gives a save dialog that
    // should not come the time to show itself.
    QTest::qWait(300);
    EXPECT_EQ(_window->SaveDialog(), nullptr) << "Cancel went on to capture";

    ASSERT_TRUE(Viewer::OpenCaptureDialog(*_window, "captureSelection"));
    Viewer::PressOK(*_window);
    QFileDialog* dialog = Viewer::WaitForSaveDialog(*_window);
    ASSERT_NE(dialog, nullptr);
    // Set to the test's folder, so that a file written in spite of Escape would land where the
    // last check looks.
    dialog->setDirectory(QString::fromStdString(_out.path()));
    Hands::PressEscape(dialog);
    ASSERT_TRUE(KOVWaitFor([&] { return _window->SaveDialog() == nullptr; }));
    // Covers both halves of the test: neither the cancelled capture dialog nor the cancelled save
    // dialog may count as a save.
    EXPECT_TRUE(_window->LastSaved().empty());
    EXPECT_TRUE(std::filesystem::is_empty(_out.path())) << "a cancelled capture left a file";
}

// The save dialog's three kinds of file hold the same picture.
TEST_F(KovViewerGui, SavesTheCaptureAsPngTiffOrBmp) {
    // One picture per kind of file, in the order of the names. Each comes from a capture of its
    // own, so the comparisons at the end also need the capture to give the same pixels each time.
    std::vector<QImage> pictures;
    for (const char* name : {"first.png", "second.tif", "third.bmp"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Viewer::OpenCaptureDialog(*_window, "captureSelection"));
        Viewer::PressOK(*_window); // 100 percent: the view's size
        // The ending of the name is all that changes from round to round, so it alone has to
        // choose the kind of file.
        SaveAs(*_window, _out.file(name));
        QImage picture;
        if (std::string(name).find(".png") != std::string::npos) {
            // This reader yields the pixels; the texts stored beside them are read through Qt
            // below.
            KOVRef<KOVPixelImage> png = ReadTestPng(_out.file(name));
            ASSERT_TRUE(png);
            picture = KOVViewerView::ToQImage(*png);
            // The file says it is kovviewer's, of which model and from which camera.
            const QImage described(QString::fromStdString(_out.file(name)));
            EXPECT_TRUE(described.text("Software").startsWith("kovviewer "))
                << described.text("Software").toStdString();
            EXPECT_EQ(described.text("Source").toStdString(), "built-in demo part");
            EXPECT_TRUE(described.text("View").startsWith("eye=")) << described.text("View").toStdString();
        } else if (std::string(name).find(".bmp") != std::string::npos) {
            KOVRef<KOVPixelImage> bmp(KOVPixelImage::CreateFromFile(KOVString(_out.file(name)), 1, 0));
            ASSERT_TRUE(bmp);
            picture = KOVViewerView::ToQImage(*bmp);
        } else {
            // The format is named instead of guessed from the content. Qt reads TIFF through an
            // image plugin, which has to be installed for this test.
            ASSERT_TRUE(picture.load(QString::fromStdString(_out.file(name)), "tiff"));
        }
        EXPECT_EQ(picture.size(), QSize(kViewWidth, kViewHeight));
        // The PNG's sRGB chunk and the TIFF's sRGB profile mean the same, yet Qt keeps them as
        // different colour spaces, which QImage compares too: the pixels are what is compared.
        picture.setColorSpace(QColorSpace());
        // The readers may lay out their pixels differently. One common format of 8 bits each for
        // red, green and blue leaves only the colours to compare.
        pictures.push_back(picture.convertToFormat(QImage::Format_RGB888));
    }
    // 0 is the PNG, 1 the TIFF and 2 the BMP. A picture that could not be read has ended the test
    // above, so all three are there.
    EXPECT_EQ(pictures[0], pictures[1]) << "the TIFF differs from the PNG";
    EXPECT_EQ(pictures[0], pictures[2]) << "the BMP differs from the PNG";
}

TEST_F(KovViewerGui, TheMouseOrbitsPansAndZoomsAndTheMenusChangeTheView) {
    KOVViewerView* view = _window->View();
    ASSERT_NE(view, nullptr);
    // The picture as the window opens, kept to the end of the gestures as the measure for the iso
    // preset.
    const QImage first = view->Picture();
    ASSERT_EQ(first.size(), QSize(kViewWidth, kViewHeight));
    // The part stands out of the background in the middle of the view.
    EXPECT_NE(first.pixelColor(kViewWidth / 2, kViewHeight / 2), first.pixelColor(2, kViewHeight / 2));
    KOVSaveScreenshot(*_window, "kovviewer");

    // Presses, moves in eight steps and releases, as a hand would. Multiplying before dividing
    // keeps rounding from adding up: for a drag of (80, 30) the first step is (10, 3.75), rounded
    // to (10, 4), and the eighth is exactly (80, 30).
    const auto drag = [view](Qt::MouseButton button, QPoint from, QPoint to) {
        QTest::mousePress(view, button, Qt::NoModifier, from);
        for (int i = 1; i <= 8; ++i) {
            const QPoint at = from + (to - from) * i / 8;
            // Built by hand so that the dragging button is reported as held; the button that
            // caused the event is none, as for any move.
            QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, button,
                             Qt::NoModifier);
            QApplication::sendEvent(view, &move);
        }
        QTest::mouseRelease(view, button, Qt::NoModifier, to);
    };
    const QPoint centre(kViewWidth / 2, kViewHeight / 2);
    // Taken anew before each gesture, since each one starts from what the last one left.
    QImage before = view->Picture();
    drag(Qt::LeftButton, centre, centre + QPoint(80, 30));
    EXPECT_TRUE(PicturesDiffer(before, view->Picture())) << "orbit changed nothing";
    before = view->Picture();
    drag(Qt::MiddleButton, centre, centre + QPoint(-60, 20));
    EXPECT_TRUE(PicturesDiffer(before, view->Picture())) << "pan changed nothing";
    before = view->Picture();
    // 240 units are two wheel steps away from the user. The pixel delta stays empty, as a plain
    // wheel mouse sends it.
    QWheelEvent wheel(QPointF(centre), QPointF(view->mapToGlobal(centre)), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_TRUE(PicturesDiffer(before, view->Picture())) << "zoom changed nothing";

    // A preset view starts from the preset: the orbit is gone.
    Hands::ChooseMenuEntry(_window->menuBar(), "View", "view-iso");
    // Pan and zoom must be gone as well as the orbit, for the picture has to equal the very first
    // one.
    EXPECT_FALSE(PicturesDiffer(first, view->Picture())) << "the iso preset is not the first picture";
    // The order matters little to the menu, but each entry is compared with the picture just
    // before it, so each has to change something by itself.
    for (const char* entry : {"view-top", "parallel"}) {
        before = view->Picture();
        Hands::ChooseMenuEntry(_window->menuBar(), "View", entry);
        EXPECT_TRUE(PicturesDiffer(before, view->Picture())) << entry << " changed nothing";
    }
    before = view->Picture();
    QAction* layout = _window->Action("layout-2x2");
    ASSERT_NE(layout, nullptr);
    layout->trigger(); // in a submenu
    EXPECT_TRUE(PicturesDiffer(before, view->Picture())) << "the 2 x 2 layout changed nothing";
    // A changed picture alone could be any layout; the count shows that there really are four
    // views.
    EXPECT_EQ(_window->Scene().Viewer()->GetViewpointCount(), 4);
    KOVSaveScreenshot(*_window, "kovviewer-2x2");
}

// Resizing the window resizes the drawing area, with the camera as the user left it.
TEST_F(KovViewerGui, ResizingTheWindowResizesTheViewAndKeepsTheCamera) {
    KOVViewerView* view = _window->View();
    // Widget and picture are checked separately: the first comes from the window's layout, the
    // second from the drawing.
    ASSERT_EQ(view->size(), QSize(kViewWidth, kViewHeight));
    ASSERT_EQ(view->Picture().size(), QSize(kViewWidth, kViewHeight));
    const QImage preset = view->Picture();
    // Three wheel steps, away from the centre of the view, so that the camera is no longer at its
    // preset when the window is resized.
    QWheelEvent wheel(QPointF(100, 100), QPointF(view->mapToGlobal(QPoint(100, 100))), QPoint(),
                      QPoint(0, 360), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    // Read after the wheel and before the resize: this is the zoom that has to survive.
    const float zoom = _window->Scene().Viewer()->GetMain3DViewpoint()->GetZoom();
    _window->resize(_window->width() + 200, _window->height() + 100);
    // The picture follows the widget's new size with a delay, so the sizes are waited for to
    // agree.
    ASSERT_TRUE(KOVWaitFor([&] { return view->Picture().size() == view->size(); }));
    EXPECT_EQ(view->size(), QSize(kViewWidth + 200, kViewHeight + 100));
    // The scene's options must follow as well, not just the picture: 600 + 200 = 800.
    EXPECT_EQ(_window->Scene().Options().windowWidth, kViewWidth + 200);
    EXPECT_FLOAT_EQ(_window->Scene().Viewer()->GetMain3DViewpoint()->GetZoom(), zoom) << "the zoom was lost";
    // Back at the first size, without the zoom, the preset's picture again.
    _window->resize(_window->width() - 200, _window->height() - 100);
    // Waits for the picture of the first size; choosing the preset earlier could compare one of
    // the larger size.
    ASSERT_TRUE(KOVWaitFor([&] { return view->Picture().size() == QSize(kViewWidth, kViewHeight); }));
    // Clears the zoom that was kept through both resizes, so that only a lasting effect of
    // resizing could make the pictures differ.
    Hands::ChooseMenuEntry(_window->menuBar(), "View", "view-iso");
    EXPECT_FALSE(PicturesDiffer(preset, view->Picture()));
}

TEST_F(KovViewerGui, FileOpenReadsAModel) {
    const std::string model = _out.file("wedge.stl");
    std::ofstream(model)
        << "solid wedge\n"
           "facet normal 0 0 -1\nouter loop\nvertex 0 0 0\nvertex 10 0 0\nvertex 0 10 0\nendloop\nendfacet\n"
           "facet normal 0 -1 0\nouter loop\nvertex 0 0 0\nvertex 0 0 10\nvertex 10 0 0\nendloop\nendfacet\n"
           "facet normal -1 0 0\nouter loop\nvertex 0 0 0\nvertex 0 10 0\nvertex 0 0 10\nendloop\nendfacet\n"
           "facet normal 1 1 1\nouter loop\nvertex 10 0 0\nvertex 0 0 10\nvertex 0 10 0\nendloop\nendfacet\n"
           "endsolid wedge\n";
    // Kept before the menu is used, to show at the end that another model is drawn.
    const QImage demo = _window->View()->Picture();
    // The open dialog runs its own loop: the hand types the name once it shows.
    QTimer hand;
    hand.setInterval(50);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        // Until the dialog is up the active modal widget is null or something else, and the cast
        // gives null: the hand waits for the next tick.
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            // Stopped before typing, since typing lets events run and a second tick would type the
            // name again.
            hand.stop();
            TypeFileName(dialog, model);
        }
    });
    // Has to run before the menu entry is chosen, because that call comes back only after the
    // dialog has closed. The model can then be checked without a further wait.
    hand.start();
    Hands::ChooseMenuEntry(_window->menuBar(), "File", "open");
    EXPECT_EQ(_window->Scene().Options().model, model);
    EXPECT_TRUE(_window->windowTitle().contains("wedge.stl"));
    EXPECT_TRUE(PicturesDiffer(demo, _window->View()->Picture()));
}

// The processor time a running process has spent so far, its threads' included.
double ProcessorSeconds(pid_t iPid) {
    // Linux keeps these figures under /proc. The process must still exist, which the caller
    // asserts first: without the file there would be no text to cut up.
    std::ifstream stat("/proc/" + std::to_string(iPid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command's closing parenthesis: state is the 3rd, utime the 14th, stime the 15th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    // The cut is made at the last closing parenthesis because the command's name may itself hold
    // blanks or parentheses. From "12 (a b) S 1" it leaves "S 1", which begins with field 3, and
    // so the count below starts at 3.
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            user = std::stoull(field);
        if (i == 15)
            system = std::stoull(field);
    }
    // Both figures are in clock ticks: at 100 ticks a second, 200 of user and 50 of system time
    // make 2.5 s.
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The program itself: --dialog tabarea shows the dialog on this display within seconds of its
// own work. Measured in the processor time it spent, not the wall clock, which a loaded or slow
// machine stretches without the program doing more.
TEST(KovViewerProgram, DialogTabAreaShowsTheDialogWithinSeconds) {
    // Declared before the process, so that the program is gone before its settings and working
    // folders are removed.
    ConfigHome config;
    TempDir work;
    // The wall clock is only for the line printed at the end; no check depends on it.
    const auto start = std::chrono::steady_clock::now();
    KOVRunningProcess viewer(KOVVIEWER_PATH, {"--dialog", "tabarea"}, work.path());
    const auto shown = [] { return KOVViewerHands::WindowIsShown("Capture with Resolutions per Axis"); };
    // A program that ends early stops the wait too, and the next assertion then reports its exit
    // code and error output.
    ASSERT_TRUE(KOVWaitFor([&] { return !viewer.Running() || shown(); }))
        << "no window titled after its menu entry after " << kKOVGuiPatienceMs / 1000 << " s";
    ASSERT_TRUE(viewer.Running()) << "kovviewer ended (" << viewer.ExitCode() << "): " << viewer.Err();
    EXPECT_TRUE(shown()) << viewer.Err();
    // Taken as soon as the dialog is seen, before later work of the program can add to it.
    const double worked = ProcessorSeconds(viewer.Pid());
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Time on several threads adds up: four threads busy for 2 s each count as 8 s, even if only 2
    // s went by.
    EXPECT_LT(worked, 10.0) << "kovviewer worked " << worked << " s before its dialog showed";
    // Printed on success too, so that a slow growth can be seen in the logs before the limit is
    // reached.
    std::printf("kovviewer --dialog tabarea showed its dialog after %.2f s (%.2f s of processor time)\n",
                waited, worked);
}

TEST(KovViewerProgram, HelpVersionAndBadArguments) {
    // Each run below ends by itself without opening a window, so its exit code and output can be
    // checked as a whole.
    TempDir work;
    const KOVProcessResult help = KOVRunProcess(KOVVIEWER_PATH, {"--help"}, {}, work.path());
    EXPECT_EQ(help.exitCode, 0);
    for (const char* text : {"--dialog D", "size, selection or tabarea", "--window", "Capture", "PNG"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    const KOVProcessResult version = KOVRunProcess(KOVVIEWER_PATH, {"--version"}, {}, work.path());
    EXPECT_EQ(version.exitCode, 0);
    // The output must begin with the program's name; the number after it is left open so that a
    // new version does not break the test.
    EXPECT_EQ(version.out.rfind("kovviewer ", 0), 0u) << version.out;
    const KOVProcessResult bad = KOVRunProcess(KOVVIEWER_PATH, {"--dialog", "big"}, {}, work.path());
    // Wrong arguments end with 2, apart from the 1 of a missing display below, so that a script
    // can tell them apart. The message quotes the value it could not use.
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("'big'"), std::string::npos) << bad.err;
    // The tests themselves run with a display, so its variables are emptied for this run. Both X11
    // and Wayland have to go, and no Qt platform may be named that would do without them.
    const KOVProcessResult headless = KOVRunProcess(
        KOVVIEWER_PATH, {}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}, work.path());
    EXPECT_EQ(headless.exitCode, 1);
    // A plain sentence from the program is wanted here, where Qt by itself would abort with a
    // message about platform plugins.
    EXPECT_NE(headless.err.find("no display"), std::string::npos) << headless.err;
}

} // namespace
