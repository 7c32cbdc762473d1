// kovviewer's capture flow used as a person would, under the test's own X server: the size,
// then the file (its folder and type remembered), then the capture with its progress and
// Cancel; a failed write and the way on from it; resolutions per axis in the files; picture
// settings giving kovcapture's pictures; the view's camera as a kovcapture command.
#include "KOVViewerCaptureFlow.h"
#include "ConfigHome.h"
#include "KOVCaptureProcess.h"
#include "KOVGuiScreenshot.h"
#include "KOVGuiWait.h"
#include "KOVImageCompare.h"
#include "KOVPixelImage.h"
#include "KOVQtUserHands.h"
#include "KOVViewerHands.h"
#include "KOVViewerPictureDialog.h"
#include "KOVViewerView.h"
#include "KOVViewerWindow.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "TestImageFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace Hands = KOVQtUserHands;
namespace Viewer = KOVViewerHands;
using Picture = KOVViewerPictureSettings;

// Only the window size is set here; the other options keep the defaults of KOVCaptureOptions.
KOVCaptureOptions View(int iWidth, int iHeight) {
    KOVCaptureOptions options;
    options.windowWidth = iWidth;
    options.windowHeight = iHeight;
    return options;
}

// Fixture that gives each test a shown window of 600 by 400 and folders of its own. The tests
// drive the window through its menus and dialogs, then read the outcome from LastSaved(),
// Flow().GrabCount() and the files on disk. Members are destroyed in reverse order, so the window,
// declared last, goes before the environment and folders declared above it; TearDown already drops
// it earlier.
class KovViewerCapture : public ::testing::Test {
protected:
    // Returns void because the ASSERT macros need that. Called from SetUp, a fatal failure here
    // keeps the test body from running. A test that wants another size resets _window first and
    // calls Open again.
    void Open(int iWidth = 600, int iHeight = 400) {
        _window = std::make_unique<KOVViewerWindow>(View(iWidth, iHeight));
        std::string error;
        ASSERT_TRUE(_window->OpenModel(std::string(), error)) << error;
        _window->show();
        // The hands click and type into real widgets, so the window has to be on screen before a
        // test begins.
        ASSERT_TRUE(KOVWaitExposed(_window.get()));
    }
    void SetUp() override { Open(); }
    void TearDown() override { _window.reset(); }

    // Makes the folder under the test's temporary directory and returns its full path. Calling it
    // again for an existing folder is harmless, since create_directories accepts that.
    std::string Folder(const char* iName) const {
        std::string folder = _out.file(iName);
        std::filesystem::create_directories(folder);
        return folder;
    }

    ConfigHome _config;
    TempDir _out;
    // Set before SetUp opens the window. The kovcapture runs below are given the same value in
    // their environment, so both programs work under the same limit when their pictures are
    // compared.
    ScopedEnv _tiles{"KOV_MAX_PBUFFER_SIZE", "256x256"};
    std::unique_ptr<KOVViewerWindow> _window;
};

// The file comes before the grab; the next capture offers the last one's folder and type, and
// the format follows the name typed (or the type chosen, for a name without one).
TEST_F(KovViewerCapture, TheFileIsChosenFirstAndItsFolderAndTypeAreRemembered) {
    const std::string first = Folder("first");
    ASSERT_TRUE(Viewer::OpenCaptureDialog(*_window, "captureSelection"));
    Viewer::PressOK(*_window);
    QFileDialog* dialog = Viewer::WaitForSaveDialog(*_window);
    ASSERT_NE(dialog, nullptr) << "no file dialog after the size dialog";
    // The file dialog is open and no name has been given yet, so a count above zero would mean the
    // grab came too early.
    EXPECT_EQ(_window->Flow().GrabCount(), 0) << "the view was captured before the file was chosen";
    KOVSaveScreenshot(*dialog, "kovviewer-capture-into");
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    Hands::Choose(types, 1); // TIFF
    // The name has no extension on purpose: the type chosen in the list has to supply the ".tif"
    // expected below.
    Viewer::TypeFileName(dialog, first + "/poster");
    // LastSaved() is empty until the first save of this window, so any value will do here. Later
    // waits compare with the full path, because the previous one is still there.
    ASSERT_TRUE(KOVWaitFor([&] { return !_window->LastSaved().empty(); }));
    EXPECT_EQ(_window->LastSaved(), first + "/poster.tif");
    EXPECT_TRUE(ReadTestTiff(first + "/poster.tif")) << "not a TIFF";
    EXPECT_EQ(_window->Flow().GrabCount(), 1);

    ASSERT_TRUE(Viewer::OpenCaptureDialog(*_window, "captureSize"));
    Viewer::PressOK(*_window);
    dialog = Viewer::WaitForSaveDialog(*_window);
    ASSERT_NE(dialog, nullptr);
    // Compared as paths rather than as strings, and against the folder typed as part of the first
    // file name, which the dialog itself was never pointed at.
    EXPECT_EQ(std::filesystem::path(dialog->directory().absolutePath().toStdString()),
              std::filesystem::path(first));
    EXPECT_EQ(dialog->selectedNameFilter().toStdString(), "TIFF image (*.tif *.tiff)");
    // A name with its own type is written in that type, whatever the list says.
    Viewer::TypeFileName(dialog, first + "/second.png");
    ASSERT_TRUE(KOVWaitFor([&] { return _window->LastSaved() == first + "/second.png"; }));
    EXPECT_TRUE(ReadTestPng(first + "/second.png")) << "not a PNG";

    // Cancel in the file dialog: no grab, nothing written.
    ASSERT_TRUE(Viewer::OpenCaptureDialog(*_window, "captureSize"));
    Viewer::PressOK(*_window);
    dialog = Viewer::WaitForSaveDialog(*_window);
    ASSERT_NE(dialog, nullptr);
    Hands::PressEscape(dialog);
    // A cancelled capture leaves LastSaved() unchanged, so the end of the flow is the only thing
    // to wait for.
    ASSERT_TRUE(KOVWaitFor([&] { return !_window->Flow().IsBusy(); }));
    // The two grabs are those of poster.tif and second.png; the cancelled round adds none.
    EXPECT_EQ(_window->Flow().GrabCount(), 2);
    // The whole listing is compared, so a temporary left behind would fail this as well as an
    // unwanted picture.
    EXPECT_EQ(Viewer::Names(first), (std::vector<std::string>{"poster.tif", "second.png"}));
}

// The dialogs offer what kovcapture takes: up to 200000 pixels a side.
TEST_F(KovViewerCapture, TheDialogsOfferWhatKovcaptureTakes) {
    ASSERT_TRUE(Viewer::OpenCaptureDialog(*_window, "captureSize"));
    Hands::TypeInto(Viewer::EditorOf(*_window, "XpixelEdt"), "200000");
    EXPECT_EQ(Viewer::EditorOf(*_window, "XpixelEdt")->text(), "200000");
    // Whether the editor refuses the last digit or brings the value back to the limit does not
    // matter here; the text has to end up at 200000.
    Hands::TypeInto(Viewer::EditorOf(*_window, "XpixelEdt"), "250000");
    EXPECT_EQ(Viewer::EditorOf(*_window, "XpixelEdt")->text(), "200000")
        << "the largest side is not kovcapture's";
    // Closes the size dialog without starting a capture, so that none is open when TearDown
    // destroys the window.
    Hands::PressEscape(&_window->CaptureDialog()->Box());
}

// Cancel at a tenth of a large poster: within a second the capture stops, no file and no
// temporary are left, and the view is as before.
TEST_F(KovViewerCapture, CancelAtATenthOfALargePosterLeavesNothingAndTheViewAsItWas) {
    // SetUp has already opened a window under the fixture's 256x256. It is dropped before the
    // variable changes, so that the new window lives wholly under the larger limit. The local
    // ScopedEnv ends with the test body, before the fixture's own.
    _window.reset();
    const ScopedEnv tiles("KOV_MAX_PBUFFER_SIZE", "2048x2048");
    Open(500, 400);
    const QImage before = _window->View()->Picture();
    const std::string folder = Folder("poster");
    ASSERT_TRUE(Viewer::OpenCaptureDialog(*_window, "captureSize"));
    Hands::TypeInto(Viewer::EditorOf(*_window, "YpixelEdt"), "16000");
    // The width follows the window's proportions: 16000 * 500 / 400 = 20000. The progress text is
    // checked for this size further down, so a wrong width stops the test here.
    ASSERT_EQ(Viewer::EditorOf(*_window, "XpixelEdt")->text(), "20000");
    Viewer::PressOK(*_window);
    QFileDialog* dialog = Viewer::WaitForSaveDialog(*_window);
    ASSERT_NE(dialog, nullptr);
    // The hand waits for a tenth, then presses Cancel; it notes what the dialog said.
    std::chrono::steady_clock::time_point pressed;
    QString said;
    // Watches the tiles the progress counts after the press, until the dialog goes.
    QString last;
    QTimer eye;
    // An interval of zero fires on each pass of the event loop, so the label is read as often as
    // the capture lets events through.
    eye.setInterval(0);
    QObject::connect(&eye, &QTimer::timeout, [&] {
        // Once the flow has no progress dialog, the last text read stays in place for the
        // comparison after the wait.
        if (QProgressDialog* progress = _window->Flow().Progress())
            last = progress->labelText();
    });
    bool shot = false;
    QTimer hand;
    hand.setInterval(0);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        QProgressDialog* progress = _window->Flow().Progress();
        // Waits for the dialog to exist, to be visible and to reach a tenth. The division is in
        // whole numbers: with a maximum of 85, the hand acts from 8 on.
        if (!progress || !progress->isVisible() || progress->value() < progress->maximum() / 10)
            return;
        // Stopped before anything else, so that events handled during the steps below cannot make
        // the hand press a second time.
        hand.stop();
        // Read before the click, as the count that the tiles finished afterwards are measured
        // against.
        said = progress->labelText();
        if (!shot) {
            KOVSaveScreenshot(*progress, "kovviewer-capture-progress");
            shot = true;
        }
        // Taken before the button is looked up and clicked, so the measured time includes the
        // handling of the click itself.
        pressed = std::chrono::steady_clock::now();
        auto* cancel = progress->findChild<QPushButton*>("cancelCapture");
        ASSERT_NE(cancel, nullptr);
        Hands::Click(cancel);
        // Gives the text a first value at once, in case the dialog is gone before the eye's first
        // turn.
        last = progress->labelText();
        eye.start();
    });
    // Has to run before the file name is typed, because that starts the capture the hand is
    // waiting for.
    hand.start();
    Viewer::TypeFileName(dialog, folder + "/poster.tif");
    ASSERT_TRUE(KOVWaitFor([&] {
        // A default time point counts zero, so the first half means that Cancel was really
        // pressed. Without it, a capture that ran to its end would also satisfy the wait.
        return pressed.time_since_epoch().count() != 0 && !_window->Flow().IsBusy();
    })) << "the capture did not reach a tenth, or did not stop";
    eye.stop();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
    // The tile under way is the last: a statement a slow machine cannot break, beside the
    // second a person waits (measured at 0.02-0.06 s here).
    const auto tilesIn = [](const QString& iText) {
        // Takes the first number of the count: "8 of 80 tiles" gives 8. A text without such a
        // count gives -1, which no real count can be.
        const QRegularExpressionMatch count = QRegularExpression("(\\d+) of \\d+ tiles").match(iText);
        return count.hasMatch() ? count.captured(1).toInt() : -1;
    };
    // Fatal, because the next comparison means something only if the text before the press held a
    // count.
    ASSERT_GE(tilesIn(said), 0) << said.toStdString();
    // The tile being drawn when Cancel is pressed may still finish: with 8 before the press, 9 is
    // accepted and 10 is not.
    EXPECT_LE(tilesIn(last), tilesIn(said) + 1) << "tiles went on after Cancel: " << last.toStdString();
    EXPECT_LT(seconds, 1.0) << "Cancel took " << seconds << " s";
    EXPECT_FALSE(_window->Flow().LastWasHeld()) << "a 20000 x 16000 picture was held whole";
    EXPECT_TRUE(said.contains("20000 \u00d7 16000")) << said.toStdString();
    EXPECT_TRUE(said.contains("tiles")) << said.toStdString();
    EXPECT_TRUE(said.contains("left")) << said.toStdString();
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Viewer::Names(folder).empty()) << "left behind: " << Viewer::Names(folder).front();
    EXPECT_TRUE(_window->LastSaved().empty());
    EXPECT_TRUE(_window->statusBar()->currentMessage().contains("cancelled"));
    // Draws the view afresh, so that the comparison shows its present state and not a picture kept
    // from before the capture.
    _window->View()->Redraw();
    EXPECT_EQ(_window->View()->Picture(), before) << "the view is not as before the capture";
}

// The folder disappears while the view is captured: the write fails, nothing is left, and the
// picture, still at hand, is saved elsewhere without a second grab.
TEST_F(KovViewerCapture, AFailedWriteIsSavedElsewhereWithoutCapturingAgain) {
    const std::string gone = Folder("gone");
    const std::string good = Folder("good");
    ASSERT_TRUE(Viewer::OpenCaptureDialog(*_window, "captureSelection"));
    // 250 percent of the window's 600 pixels is the 1500 expected at the end of the test.
    Hands::TypeInto(Viewer::EditorOf(*_window, "percentEdt"), "250");
    Viewer::PressOK(*_window);
    QFileDialog* dialog = Viewer::WaitForSaveDialog(*_window);
    ASSERT_NE(dialog, nullptr);
    QTimer spoiler;
    spoiler.setInterval(0);
    QObject::connect(&spoiler, &QTimer::timeout, [&] {
        // The progress dialog marks the moment: the file name has been accepted and the capture is
        // under way. Spoiling the folder earlier could have the file refused before the grab,
        // which is the case of the next test.
        if (!_window->Flow().Progress())
            return;
        spoiler.stop();
        std::filesystem::remove_all(gone);
        // A plain file takes the folder's name, so the folder cannot simply be created again and
        // the write is bound to fail.
        std::ofstream(gone) << "a file where the folder was\n";
    });
    spoiler.start();
    Viewer::TypeFileName(dialog, gone + "/picture.png");
    QMessageBox* message = Viewer::WaitForMessage(*_window);
    ASSERT_NE(message, nullptr) << "the failed write was not said";
    EXPECT_TRUE(message->text().contains("picture.png")) << message->text().toStdString();
    EXPECT_TRUE(message->text().contains("without capturing again")) << message->text().toStdString();
    KOVSaveScreenshot(*message, "kovviewer-write-failed");
    EXPECT_TRUE(std::filesystem::is_regular_file(gone));
    // Only the plain file and the untouched folder remain, so the failed write left no temporary
    // beside them.
    EXPECT_EQ(Viewer::Names(_out.path()), (std::vector<std::string>{"gone", "good"}));
    Viewer::Press(message, "retry");
    dialog = Viewer::WaitForSaveDialog(*_window);
    ASSERT_NE(dialog, nullptr) << "no file dialog to save elsewhere";
    Viewer::TypeFileName(dialog, good + "/picture.png");
    ASSERT_TRUE(KOVWaitFor([&] { return _window->LastSaved() == good + "/picture.png"; }));
    // One grab in total, though two file names were given: the second save used the picture
    // already taken.
    EXPECT_EQ(_window->Flow().GrabCount(), 1) << "the view was captured again";
    KOVRef<KOVPixelImage> saved = ReadTestPng(good + "/picture.png");
    ASSERT_TRUE(saved);
    // The size is compared with the request of the only capture, to show that the picture saved on
    // the second try is the full one.
    EXPECT_EQ(saved->GetWidth(), _window->Flow().LastRequest().width);
    EXPECT_EQ(saved->GetHeight(), _window->Flow().LastRequest().height);
    EXPECT_EQ(saved->GetWidth(), 1500);
}

// A file that cannot be made is said before the grab, and another one chosen.
TEST_F(KovViewerCapture, AFileThatCannotBeMadeIsSaidBeforeTheGrab) {
    // A plain file used as if it were a folder in the path typed below, so no file can be created
    // under it.
    std::ofstream(_out.file("plain")) << "not a folder\n";
    const std::string good = Folder("good");
    ASSERT_TRUE(Viewer::OpenCaptureDialog(*_window, "captureSize"));
    Viewer::PressOK(*_window);
    QFileDialog* dialog = Viewer::WaitForSaveDialog(*_window);
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(QString::fromStdString(_out.path()));
    Viewer::TypeFileName(dialog, _out.file("plain") + "/picture.png");
    QMessageBox* message = Viewer::WaitForMessage(*_window, 10000);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(_window->Flow().GrabCount(), 0) << "captured before saying the file cannot be made";
    EXPECT_TRUE(message->text().contains("not a folder")) << message->text().toStdString();
    Viewer::Press(message, "retry");
    dialog = Viewer::WaitForSaveDialog(*_window);
    ASSERT_NE(dialog, nullptr);
    // The retry also changes the type, so the new name has to be taken in full, not only its
    // folder.
    Viewer::TypeFileName(dialog, good + "/picture.bmp");
    ASSERT_TRUE(KOVWaitFor([&] { return _window->LastSaved() == good + "/picture.bmp"; }));
    // The refused name cost no grab; the one counted belongs to the second name.
    EXPECT_EQ(_window->Flow().GrabCount(), 1);
}

// What Pillow, a reader independent of ours, reads as a file's resolution.
std::pair<double, double> ResolutionInPillow(const TempDir& iDir, const std::string& iPath) {
    // The path is pasted between single quotes in the Python source, so it must hold no quote or
    // backslash. A file without a resolution prints zeros, which then fail the caller's checks.
    const std::string script =
        "from PIL import Image\nim = Image.open('" + iPath +
        "')\ndpi = im.info.get('dpi', (0, 0))\nprint(repr(float(dpi[0])), repr(float(dpi[1])))\n";
    // The script is passed as a single argument, so its line breaks and quotes need no escaping.
    // If Python fails, that is recorded here and the resolution returned is zero.
    const KOVProcessResult run = KOVRunProcess(KOV_PYTHON3, {"-c", script}, {}, iDir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::pair<double, double> dpi{0.0, 0.0};
    std::istringstream(run.out) >> dpi.first >> dpi.second;
    return dpi;
}

// The two axes get different values, so that swapping them, or writing one for both, shows up in
// either format.
TEST_F(KovViewerCapture, ResolutionsPerAxisReachTiffAndPngExactly) {
    for (const char* name : {"axes.tif", "axes.png"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Viewer::OpenCaptureDialog(*_window, "captureTabArea"));
        Hands::TypeInto(Viewer::EditorOf(*_window, "XDpiEdt"), "114.3");
        Hands::TypeInto(Viewer::EditorOf(*_window, "YDpiEdt"), "150");
        EXPECT_EQ(Viewer::EditorOf(*_window, "XDpiEdt")->text(), "114.3");
        Viewer::PressOK(*_window);
        QFileDialog* dialog = Viewer::WaitForSaveDialog(*_window);
        ASSERT_NE(dialog, nullptr);
        Viewer::TypeFileName(dialog, _out.file(name));
        ASSERT_TRUE(KOVWaitFor([&] { return _window->LastSaved() == _out.file(name); }));
        const auto [x, y] = ResolutionInPillow(_out, _out.file(name));
        if (std::string(name).find(".tif") != std::string::npos) {
            // TIFF holds rationals: the very values.
            EXPECT_NEAR(x, 114.3, 1e-4);
            // Tight enough to reject a value rounded to whole pixels per metre, which for 150 dpi
            // would read back as 150.0124.
            EXPECT_NEAR(y, 150.0, 1e-4);
        } else {
            // pHYs holds whole pixels per metre: 4500 and 5906, which read back within 0.02 dpi.
            EXPECT_NEAR(x, 114.3, 0.02);
            // 150 / 0.0254 is 5905.5, stored as 5906, and 5906 * 0.0254 gives 150.0124. The
            // horizontal value has no such loss, as 114.3 / 0.0254 is 4500.
            EXPECT_NEAR(y, 150.0, 0.02);
        }
    }
}

// Each picture setting changes the file as kovcapture's option does.
struct PictureCase {
    // Serves both as the trace label and as the stem of the two files written for the case, so it
    // has to be unique.
    const char* name;
    Picture settings;
    // The arguments that should make kovcapture draw the same picture as the settings above;
    // window, size and output are added by the test.
    std::vector<std::string> kovcapture;
};

// The order matters to the test using it: the first case is the picture others are compared with,
// and the second is the one set by hand in the dialog. The settings are reset before each later
// case, so none inherits from the one before.
std::vector<PictureCase> PictureCases() {
    std::vector<PictureCase> cases;
    Picture p; // what the window shows
    cases.push_back(
        {"AsOnTheScreen", p, {"--no-uniform-background", "--text-blanking", "0", "--format", "rgb"}});
    p = Picture();
    p.background = Picture::Background::White;
    p.labelBlanking = true;
    cases.push_back(
        {"WhiteWithBoxes", p, {"--background", "1,1,1", "--text-blanking", "1", "--format", "rgb"}});
    p = Picture();
    p.background = Picture::Background::Custom;
    p.custom[0] = 0.25f, p.custom[1] = 0.5f, p.custom[2] = 0.75f;
    p.samples = 1;
    cases.push_back(
        {"CustomColourOneSample",
         p,
         {"--background", "0.25,0.5,0.75", "--samples", "1", "--text-blanking", "0", "--format", "rgb"}});
    p = Picture();
    p.background = Picture::Background::Transparent;
    cases.push_back({"Transparent", p, {"--background", "none", "--text-blanking", "0", "--format", "rgba"}});
    p = Picture();
    p.format = Picture::Format::Grey;
    p.scaleScreenSizes = false;
    cases.push_back(
        {"GreyScreenSizesKept",
         p,
         {"--no-uniform-background", "--text-blanking", "0", "--format", "grey", "--screen-sizes", "keep"}});
    // The same pixels, a larger file.
    p = Picture();
    // The test recognises this case by its compression differing from the default and then expects
    // equal pixels instead of a change.
    p.compression = 0;
    cases.push_back(
        {"Uncompressed",
         p,
         {"--no-uniform-background", "--text-blanking", "0", "--format", "rgb", "--compression", "0"}});
    return cases;
}

TEST_F(KovViewerCapture, PictureSettingsGiveKovcapturesPicturesAndAreKept) {
    // The first case by hand, through Capture > Picture Settings.
    QTimer hand;
    // The menu entry opens a modal dialog, so the timer is started beforehand and does its work
    // while that dialog is up.
    hand.setInterval(50);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        // The cast gives null while no modal widget is active or another kind is, and the hand
        // then tries again at the next tick.
        auto* dialog = dynamic_cast<KOVViewerPictureDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        hand.stop();
        KOVSaveScreenshot(*dialog, "kovviewer-picture-settings");
        Hands::Choose(dialog->findChild<QComboBox*>("background"), 1); // white
        // One click turns the box on from its default, which together with the white background
        // makes the settings of the second case.
        Hands::Click(dialog->findChild<QCheckBox*>("labelBlanking"));
        dialog->accept();
    });
    hand.start();
    Hands::ChooseMenuEntry(_window->menuBar(), "Capture", "pictureSettings");
    const std::vector<PictureCase> cases = PictureCases();
    EXPECT_EQ(_window->Picture(), cases[1].settings) << "the dialog did not set what was chosen";
    // Loaded apart from the window, so this checks what was stored and not only what the window
    // holds in memory.
    EXPECT_EQ(Picture::Load(), cases[1].settings) << "the settings were not kept";

    KOVRef<KOVPixelImage> screenLike;
    std::uintmax_t screenLikeBytes = 0;
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        _window->SetPicture(c.settings);
        const std::string ours = _out.file(std::string(c.name) + ".png");
        // 200 percent: screen sizes scaled and kept differ.
        ASSERT_TRUE(Viewer::OpenCaptureDialog(*_window, "captureSelection"));
        Hands::TypeInto(Viewer::EditorOf(*_window, "percentEdt"), "200");
        Viewer::PressOK(*_window);
        QFileDialog* dialog = Viewer::WaitForSaveDialog(*_window);
        ASSERT_NE(dialog, nullptr);
        Viewer::TypeFileName(dialog, ours);
        ASSERT_TRUE(KOVWaitFor([&] { return _window->LastSaved() == ours; }));
        const std::string theirs = _out.file(std::string(c.name) + "-kovcapture.png");
        // kovcapture is asked for the very size the viewer used, so that rounding of the height
        // cannot make the two pictures differ. The width is 200 percent of 600.
        const KOVViewerCaptureFlow::Request& size = _window->Flow().LastRequest();
        EXPECT_EQ(size.width, 1200);
        std::vector<std::string> args{
            "--window", "600x400", "--size", std::to_string(size.width) + "x" + std::to_string(size.height),
            "-o",       theirs};
        args.insert(args.end(), c.kovcapture.begin(), c.kovcapture.end());
        const KOVProcessResult run = KOVRunCapture(args, _out.path(), {{"KOV_MAX_PBUFFER_SIZE", "256x256"}});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        KOVRef<KOVPixelImage> a = ReadTestPng(ours), b = ReadTestPng(theirs);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->GetFormat(), b->GetFormat());
        EXPECT_TRUE(KOVImagesMatch(*a, *b, 0.0, 0, std::string("kovviewer-picture-") + c.name));
        const std::uintmax_t bytes = std::filesystem::file_size(ours);
        // The first round only stores its picture and file size for the later ones. The move
        // empties a, which is not used again in that round.
        if (!screenLike) {
            screenLike = std::move(a);
            screenLikeBytes = bytes;
        } else if (c.settings.compression != Picture().compression) {
            EXPECT_TRUE(KOVImagesMatch(*a, *screenLike, 0.0, 0, "kovviewer-picture-compression"));
            EXPECT_GT(bytes, 2 * screenLikeBytes) << "the compression changed nothing";
            // The pixels are stored alike; only the text chunks (what made the file) differ.
            const double theirBytes = static_cast<double>(std::filesystem::file_size(theirs));
            // 4096 bytes leave room for the differing text but not for pixels stored with another
            // compression.
            EXPECT_NEAR(static_cast<double>(bytes), theirBytes, 4096.0) << "kovcapture compresses otherwise";
        } else if (a->GetFormat() == screenLike->GetFormat()) {
            // Here the match has to fail: a setting that never reached the renderer would give the
            // first picture again. Cases in another format, such as the grey one, are held to
            // kovcapture's picture alone.
            EXPECT_FALSE(KOVImagesMatch(*a, *screenLike, 0.0, 0, "")) << "the setting changed nothing";
        }
    }
}

// The view after an orbit and a pan, captured through the Capture menu, is the picture of the
// kovcapture command the View menu copies.
TEST_F(KovViewerCapture, TheCopiedCommandMakesTheCapturesPicture) {
    KOVViewerView* view = _window->View();
    // Presses, moves in six steps and releases. Multiplying before dividing makes the last step
    // land exactly on the end point: for a drag of 70 pixels, 70 * 6 / 6 is 70, while rounding 70
    // / 6 to 12 first would give 72.
    const auto drag = [view](Qt::MouseButton button, QPoint from, QPoint to) {
        QTest::mousePress(view, button, Qt::NoModifier, from);
        for (int i = 1; i <= 6; ++i) {
            const QPoint at = from + (to - from) * i / 6;
            // Built by hand so that the event reports the button as held, which a view needs to
            // tell a drag from a plain move. The button that caused the event is none, as is usual
            // for a move.
            QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, button,
                             Qt::NoModifier);
            QApplication::sendEvent(view, &move);
        }
        QTest::mouseRelease(view, button, Qt::NoModifier, to);
    };
    drag(Qt::LeftButton, {300, 200}, {370, 240});
    drag(Qt::MiddleButton, {300, 200}, {260, 215});
    const std::string ours = _out.file("ours.png");
    ASSERT_TRUE(Viewer::OpenCaptureDialog(*_window, "captureSize"));
    Hands::TypeInto(Viewer::EditorOf(*_window, "XpixelEdt"), "1350");
    Viewer::PressOK(*_window);
    Viewer::TypeFileName(Viewer::WaitForSaveDialog(*_window), ours);
    ASSERT_TRUE(KOVWaitFor([&] { return _window->LastSaved() == ours; }));
    // Copied after the capture, because the command is expected to carry that capture's size and
    // file name.
    Hands::ChooseMenuEntry(_window->menuBar(), "View", "copyCommand");
    const std::string command = QApplication::clipboard()->text().toStdString();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The cut made below relies on it.
    ASSERT_EQ(command.rfind("kovcapture ", 0), 0u) << command;
    EXPECT_NE(command.find("--camera"), std::string::npos) << command;
    const KOVViewerCaptureFlow::Request& size = _window->Flow().LastRequest();
    EXPECT_EQ(size.width, 1350);
    EXPECT_NE(command.find("--size 1350x" + std::to_string(size.height)), std::string::npos) << command;
    // The shell reads the line; the copy's output is put beside ours.
    const std::string theirs = _out.file("theirs.png");
    // The leading program name is replaced by the quoted path of the built program; the rest, from
    // the space after the name, stays as copied.
    std::string line =
        std::string("'") + KOVCAPTURE_PATH + "'" + command.substr(std::string("kovcapture").size());
    // The command has to contain the file's path exactly as typed: if it were not found, replace
    // would throw.
    line.replace(line.find(ours), ours.size(), theirs);
    // Running the line through a shell also tests its quoting, as a person pasting it into a
    // terminal would.
    const KOVProcessResult run =
        KOVRunProcess("/bin/sh", {"-c", line}, {{"KOV_MAX_PBUFFER_SIZE", "256x256"}}, _out.path());
    ASSERT_EQ(run.exitCode, 0) << line << "\n" << run.err;
    KOVRef<KOVPixelImage> a = ReadTestPng(ours), b = ReadTestPng(theirs);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(KOVImagesMatch(*a, *b, 0.0, 0, "kovviewer-copied-command")) << line;
}

} // namespace
