/*
 * Leads a capture from the size dialog through the file dialog and the grab to the written file,
 * as steps chained by queued calls. Start opens the size dialog, DialogFinished stores the
 * request, AskForFile and FileChosen settle and check the path, and Capture grabs, ending in
 * Succeeded, WriteFailed or a cancel message. The steps share _request and _held, the picture kept
 * after a failed write: while it is set, the next chosen file receives it without another grab.
 * The retry button of a message leads back to AskForFile.
 */
#include "KOVViewerCaptureFlow.h"

#include "KOVCaptureGrab.h"
#include "KOVCaptureOutput.h"
#include "KOVCapturePicture.h"
#include "KOVOutputFormat.h"
#include "KOVPixelImage.h"
#include "KOVPosterCapture.h"
#include "KOVScopedSamples.h"
#include "KOVSupport.h"
#include "KOVTileCount.h"
#include "KOVViewCamera.h"
#include "KOVViewer.h"
#include "KOVViewerCaptureProgress.h"
#include "KOVViewerPictureSettings.h"
#include "KOVViewerStore.h"
#include "KOVViewerView.h"
#include "KOVViewerWindow.h"
#include "KOVVisTilingVersion.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

// These texts are also keys: the stored and the chosen filter are compared with them whole. After
// a change of wording, a filter stored earlier no longer matches and AskForFile falls back to PNG.
const char* const kPngFilter = "PNG image (*.png)";
const char* const kTiffFilter = "TIFF image (*.tif *.tiff)";
const char* const kBmpFilter = "BMP image (*.bmp)";

QString SuffixOf(const QString& iFilter) {
    if (iFilter == kTiffFilter)
        return "tif";
    if (iFilter == kBmpFilter)
        return "bmp";
    // Anything else, an empty filter included, counts as PNG.
    return "png";
}

bool IsKnownSuffix(const QString& iSuffix) {
    // Lower case first, so that "capture.PNG" is known and gets no second suffix.
    const QString s = iSuffix.toLower();
    return s == "png" || s == "tif" || s == "tiff" || s == "bmp";
}

// Whether a file can be made in the folder (made first when missing), found by making one.
bool FolderTakesFiles(const std::string& iPath, std::string& oError) {
    const std::filesystem::path folder = std::filesystem::path(iPath).parent_path();
    std::error_code code;
    // A file standing where the folder should be gets its own message before any attempt to make
    // the folder. The error_code overloads keep these queries from throwing.
    if (std::filesystem::exists(folder, code) && !std::filesystem::is_directory(folder, code)) {
        oError = "\u201c" + folder.string() + "\u201d is a file, not a folder";
        return false;
    }
    // A folder made here stays, even when a later check turns the file down.
    if (!KOVMakeDirectories(folder.string(), oError))
        return false;
    std::string probe = (folder / ".kovviewer-write-check-XXXXXX").string();
    // mkstemp puts the real name in place of the X's inside probe itself, so the same string names
    // the file to remove below.
    const int fd = mkstemp(probe.data());
    if (fd < 0) {
        oError = "the folder \u201c" + folder.string() + "\u201d does not take new files (" +
                 std::strerror(errno) + ")";
        return false;
    }
    close(fd);
    // The error code is not looked at: the folder has proved that it takes files, whether or not
    // the probe could be removed.
    std::filesystem::remove(probe, code);
    return true;
}

} // namespace

// The window is also the Qt parent, so it deletes the flow along with itself unless the flow goes
// first.
KOVViewerCaptureFlow::KOVViewerCaptureFlow(KOVViewerWindow& iWindow) : QObject(&iWindow), _window(iWindow) {}

KOVViewerCaptureFlow::~KOVViewerCaptureFlow() {
    // The file dialog and the message tell this flow of their end: they go while it is whole.
    delete _saveDialog;
    delete _message;
    _dialog.reset();
}

QString KOVViewerCaptureFlow::TitleOf(KOVViewerDialogKind iKind) {
    switch (iKind) {
    case KOVViewerDialogKind::Selection:
        return QStringLiteral("Capture at a Percentage");
    case KOVViewerDialogKind::TabArea:
        return QStringLiteral("Capture with Resolutions per Axis");
    // Size leaves the switch for the common return, which also gives a title to a value outside
    // the enumeration.
    case KOVViewerDialogKind::Size:
        break;
    }
    return QStringLiteral("Capture Size");
}

bool KOVViewerCaptureFlow::IsBusy() const {
    // Each stage of the chain has its own mark here. An open message counts too: a new Start would
    // drop the held picture while the user is still being asked what to do with it.
    return _dialog || _saveDialog || _capturing || _message;
}

void KOVViewerCaptureFlow::Start(KOVViewerDialogKind iKind) {
    if (IsBusy() || !_window.Scene().Viewer())
        return; // one capture at a time
    // Kept apart from the dialog, because DialogFinished needs the title after it has destroyed
    // the dialog.
    _kind = iKind;
    // A picture left from an earlier capture must go, or FileChosen would write it for the new
    // request instead of grabbing.
    _held.Reset();
    const KOVCaptureOptions& o = _window.Scene().Options();
    // 100 percent is the view on the screen, in its device pixels.
    _dialog = std::make_unique<KOVViewerCaptureDialog>(iKind, &_window, o.windowWidth, o.windowHeight,
                                                       KOVViewerCaptureDialog::kScreenDpi, kMaxPixel);
    _dialog->Box().setWindowTitle(TitleOf(iKind));
    // The narrow percentage dialog is made wide enough for its title bar to show the title.
    if (QLabel* note = _dialog->PixelSizeNote())
        note->setMinimumWidth(note->fontMetrics().horizontalAdvance(TitleOf(iKind)) + 120);
    connect(&_dialog->Box(), &QDialog::finished, this, [this] {
        // The box is still unwinding the click that closed it: carry on once it has returned.
        QMetaObject::invokeMethod(
            this, [this] { DialogFinished(); }, Qt::QueuedConnection);
    });
    // open() returns at once; the answer arrives through the finished signal connected above,
    // which therefore has to be in place first.
    _dialog->Box().open();
}

void KOVViewerCaptureFlow::DialogFinished() {
    // This runs from the event queue, so the dialog may have gone in the meantime.
    if (!_dialog)
        return;
    const bool ok = _dialog->Box().GetAnswer() == KOVQtDialogBox::Answer::OK;
    // The answer and the outcome of saving the defaults live in the dialog object, so both are
    // copied before the reset.
    const KOVViewerCaptureDialog::Answer answer = _dialog->GetAnswer();
    const bool defaultsLost = _dialog->DefaultsNotSaved();
    _dialog.reset();
    // Shown before ok is looked at. After OK the capture still goes on, since the size just
    // answered does not depend on the stored defaults.
    if (defaultsLost)
        QMessageBox::warning(&_window, TitleOf(_kind),
                             "The capture defaults could not be saved: the settings folder does not take "
                             "them (read-only, full, or locked by another program). The next capture "
                             "starts from the earlier defaults.");
    if (!ok)
        return;
    // The request outlives this step: a retry after a failure goes back to the file dialog and
    // uses the same size and resolutions.
    _request = {answer.width, answer.height, answer.xDpi, answer.yDpi};
    AskForFile();
}

void KOVViewerCaptureFlow::AskForFile() {
    // Serves the first try and the retries alike; _held tells them apart, here and in the message
    // on cancel.
    auto* dialog = new QFileDialog(&_window, _held ? "Save the capture elsewhere" : "Capture into");
    _saveDialog = dialog;
    dialog->setObjectName("saveDialog");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilters({kPngFilter, kTiffFilter, kBmpFilter});
    QString filter = KOVViewerStore::CaptureFilter();
    // The stored filter may be empty or unknown, so only the two other known texts are kept and
    // the rest becomes PNG.
    if (filter != kTiffFilter && filter != kBmpFilter)
        filter = kPngFilter;
    dialog->selectNameFilter(filter);
    dialog->setDefaultSuffix(SuffixOf(filter));
    const QString folder = KOVViewerStore::CaptureFolder();
    // The test for empty is needed because QDir takes an empty path as the working directory,
    // which exists. A remembered folder that has since vanished gives way to the home folder.
    dialog->setDirectory(!folder.isEmpty() && QDir(folder).exists() ? folder : QDir::homePath());
    dialog->selectFile("capture." + SuffixOf(filter));
    // The suffix follows the type chosen, as the name does.
    connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString& chosen) {
        dialog->setDefaultSuffix(SuffixOf(chosen));
        const QStringList names = dialog->selectedFiles();
        if (!names.isEmpty()) {
            const QFileInfo name(names.front());
            // Only a known suffix is exchanged: "engine.v2.png" becomes "engine.v2.bmp" when BMP
            // is chosen, while "engine.v2" stays as typed, its "v2" being part of the name.
            if (IsKnownSuffix(name.suffix()))
                dialog->selectFile(name.completeBaseName() + "." + SuffixOf(chosen));
        }
    });
    connect(dialog, &QFileDialog::fileSelected, this, [this, dialog](const QString& path) {
        // Read now and passed by value, since the dialog may be deleted before the queued call
        // runs.
        const QString chosenFilter = dialog->selectedNameFilter();
        QMetaObject::invokeMethod(
            this, [this, path, chosenFilter] { FileChosen(path, chosenFilter); }, Qt::QueuedConnection);
    });
    connect(dialog, &QFileDialog::rejected, this, [this] {
        _window.statusBar()->showMessage(_held ? "The capture was not saved: nothing was written."
                                               : "Capture cancelled: nothing was written.",
                                         8000);
        // Released only after the message above was chosen, because that choice depends on _held.
        // Cancelling here gives the picture up for good.
        _held.Reset();
    });
    // A closed dialog is deleted later, maybe after the next one opened: only the current
    // one's end counts.
    connect(dialog, &QObject::destroyed, this, [this, dialog] {
        if (_saveDialog == dialog)
            _saveDialog = nullptr;
    });
    dialog->open();
}

void KOVViewerCaptureFlow::FileChosen(const QString& iPath, const QString& iFilter) {
    _saveDialog = nullptr; // it is closing
    QFileInfo file(iPath);
    // The suffix is appended, not exchanged: "engine.v2" with the PNG type becomes
    // "engine.v2.png". A known suffix wins over the chosen type, so "a.bmp" stays a BMP under the
    // PNG filter.
    if (!IsKnownSuffix(file.suffix()))
        file.setFile(iPath + "." + SuffixOf(iFilter));
    // Remembered before the checks, so that a retry after a refusal opens in the same folder with
    // the same type.
    KOVViewerStore::SetCaptureFolder(file.absolutePath());
    KOVViewerStore::SetCaptureFilter(iFilter);
    const std::string path = file.absoluteFilePath().toStdString();

    // What would fail at the end is said now, before a long grab.
    const KOVViewerPictureSettings& picture = _window.Picture();
    KOVCaptureOptions options = _window.Scene().Options();
    // Applied to a copy: the scene's own options stay as they are.
    picture.ApplyTo(options);
    std::string error;
    // Each check below runs only if the ones before it passed, so error keeps the first reason
    // found.
    bool fits = FolderTakesFiles(path, error);
    if (fits && picture.NeedsAlpha() && KOVOutputKindOf(path) == KOVOutputKind::Bmp) {
        error =
            "a BMP file keeps no transparency; choose PNG or TIFF, or another background in Picture Settings";
        fits = false;
    }
    // A held picture has the pixel format it was grabbed with, whatever Picture Settings say by
    // now; only a capture still to come follows the settings.
    const int code = _held ? static_cast<int>(_held->GetFormat()) : KOVFormatCodeOf(options.imageFormat);
    if (fits && !KOVCheckOutputFits(path, _request.width, _request.height, code, error))
        fits = false;
    if (!fits) {
        // _held is not touched, so a picture waiting to be saved survives a refused file and the
        // retry offers it again.
        Say("Capture",
            QStringLiteral("%1 cannot be written: %2.").arg(file.fileName(), QString::fromStdString(error)),
            "Choose Another File\u2026", &KOVViewerCaptureFlow::AskForFile);
        if (!_held)
            _window.statusBar()->showMessage("Nothing was captured.", 8000);
        return;
    }
    // The picture exists already, so it is only written. If that fails too, WriteFailed finds
    // _held still set and offers another place once more.
    if (_held) {
        std::string writeError;
        if (WriteHeld(path, writeError))
            Succeeded(path);
        else
            WriteFailed(path, writeError);
        return;
    }
    Capture(path);
}

bool KOVViewerCaptureFlow::HoldsPicture(const std::string& iPath) const {
    KOVCaptureOptions options = _window.Scene().Options();
    options.output = iPath;
    // Four bytes a pixel, reckoned in double because the largest request, 200000 by 200000, comes
    // to 160 billion bytes and overflows an int. 8192 by 8192 is exactly the limit of 268435456
    // bytes and is held; 10000 by 10000 needs 400 million and is streamed if the poster layer
    // takes it. Where it does not, the picture is held at whatever size.
    const double bytes = 4.0 * _request.width * _request.height;
    return bytes <= kHeldBytes || !KOVIsPosterCapture(options);
}

namespace {

// The options of the grab: the view, the picture settings, the request and the file.
KOVCaptureOptions GrabOptions(const KOVCaptureOptions& iScene, const KOVViewerPictureSettings& iPicture,
                              int iWidth, int iHeight, const std::string& iPath) {
    KOVCaptureOptions options = iScene;
    iPicture.ApplyTo(options);
    // The request's size and path are set after the picture settings, so they have the last word.
    options.width = iWidth;
    options.height = iHeight;
    options.output = iPath;
    options.tiles = KOVCaptureOptions::Tiles::Compose;
    return options;
}

// How the file is written: the picture settings' compression, the chosen resolutions, and what
// the file says it shows: the model and the camera the view's mouse moves (no preset names it).
KOVOutputSettings OutputSettingsOf(const KOVViewer* iViewer, const KOVCaptureOptions& iOptions, float iXDpi,
                                   float iYDpi) {
    KOVOutputSettings settings;
    // A resolution of zero or less counts as not given and becomes 96; each axis is decided by
    // itself.
    settings.xDpi = iXDpi > 0.f ? iXDpi : KOVViewerCaptureDialog::kScreenDpi;
    settings.yDpi = iYDpi > 0.f ? iYDpi : KOVViewerCaptureDialog::kScreenDpi;
    settings.compression = iOptions.compression;
    // Without a viewer or a camera the words stay empty and the file is still described.
    const KOV3DViewpoint* camera = iViewer ? iViewer->GetMain3DViewpoint() : nullptr;
    const std::string cameraWords = camera ? KOVFormatViewCamera(KOVViewCameraOf(*camera)) : std::string();
    settings.description =
        KOVDescribeCapture(std::string("kovviewer ") + KOV_VISTILING_VERSION, iOptions, cameraWords);
    settings.description.view = cameraWords;
    return settings;
}

} // namespace

void KOVViewerCaptureFlow::Capture(const std::string& iPath) {
    // While this is set, IsBusy refuses a second Start. It, the view's hold and the scene's
    // meshing are all undone below before the result is looked at, so no early return may come in
    // between.
    _capturing = true;
    _window.View()->Hold(true);
    std::string error;
    bool stopped = false;
    // Decided once before the grab; CaptureWithProgress follows this value, so the path taken and
    // what LastWasHeld reports agree.
    _lastHeld = HoldsPicture(iPath);
    // The model meshed for the picture, once, as kovcapture meshes it for the same one.
    _window.Scene().MeshForCapture(_request.width, _request.height);
    const bool ok = CaptureWithProgress(iPath, error, stopped);
    _window.Scene().EndCapture();
    _window.View()->Hold(false);
    _capturing = false;
    // Tested before ok, because a cancelled grab returns false as well and would otherwise be
    // reported as a failed write.
    if (stopped) {
        _held.Reset();
        _window.statusBar()->showMessage(QStringLiteral("Capture cancelled: nothing was written to %1.")
                                             .arg(QFileInfo(QString::fromStdString(iPath)).fileName()),
                                         10000);
        return;
    }
    if (ok)
        Succeeded(iPath);
    else
        WriteFailed(iPath, error);
}

bool KOVViewerCaptureFlow::CaptureWithProgress(const std::string& iPath, std::string& oError,
                                               bool& oStopped) {
    // Start has refused to begin without a viewer, which is why the pointer is not tested again.
    KOVViewer& viewer = *_window.Scene().Viewer();
    const KOVCaptureOptions options =
        GrabOptions(_window.Scene().Options(), _window.Picture(), _request.width, _request.height, iPath);
    // A tile is at most the offscreen buffer and at most the view.
    const KOVTileArea view{options.windowWidth, options.windowHeight, "window"};
    // The total covers the tiles of all viewpoints; the lower bound of one keeps it from being
    // zero when the viewer counts none.
    KOVViewerCaptureProgress progress(
        &_window, _request.width, _request.height, QString::fromStdString(iPath),
        KOVTileCountOf(_request.width, _request.height, view) * std::max(1, viewer.GetViewpointCount()));
    _progress = progress.Dialog();
    KOVCaptureReport report;
    bool ok = false;
    {
        // The sample count is changed for this block only: the scoped object ends with it, before
        // a held picture is written.
        const KOVScopedSamples samples(viewer, options.samples);
        viewer.MakeCurrent();
        // Counted before the result is known, so failed and cancelled grabs are included.
        ++_grabs;
        ok = _lastHeld ? GrabHeld(viewer, options, progress, oError, oStopped)
                       : KOVCapturePoster(viewer, options,
                                          OutputSettingsOf(&viewer, options, _request.xDpi, _request.yDpi),
                                          progress, report, oError, &oStopped);
    }
    // A failure with Cancel pressed is a cancel, not an error. A streamed capture that finished
    // before Cancel took effect remains a success.
    oStopped = oStopped || (!ok && progress.Cancelled());
    if (ok && _lastHeld) {
        progress.BeginPhase("writing", 1);
        // When this write fails, _held stays set, and that is how WriteFailed knows it can offer
        // to save elsewhere.
        ok = WriteHeld(iPath, oError);
        progress.EndPhase();
    }
    // The dialog belongs to the local progress object, so the pointer is cleared before that
    // object goes at the return.
    _progress = nullptr;
    return ok;
}

bool KOVViewerCaptureFlow::GrabHeld(KOVViewer& iViewer, const KOVCaptureOptions& iOptions,
                                    KOVViewerCaptureProgress& iProgress, std::string& oError,
                                    bool& oStopped) {
    iProgress.BeginPhase("capturing", iViewer.GetViewpointCount());
    KOVGrabOutcome outcome = KOVRunGrab(iViewer, iOptions, &iProgress);
    iProgress.EndPhase();
    // Checked before the image: a stopped grab may have none, and must not be reported as a lack
    // of memory.
    if (outcome.stopped || iProgress.Cancelled()) {
        oStopped = true;
        return false;
    }
    if (!outcome.image) {
        oError = "the capture gave no picture (not enough memory, or OpenGL could not draw it)";
        return false;
    }
    // Set only once the grab is complete, so a set _held always means a whole picture.
    _held = std::move(outcome.image);
    return true;
}

bool KOVViewerCaptureFlow::WriteHeld(const std::string& iPath, std::string& oError) {
    if (!_held)
        return false;
    // The settings are read afresh at each write, so a compression changed between two tries holds
    // for the next one. The picture is not released here; Succeeded does that.
    KOVCaptureOptions options = _window.Scene().Options();
    _window.Picture().ApplyTo(options);
    const KOVOutputSettings settings =
        OutputSettingsOf(_window.Scene().Viewer(), options, _request.xDpi, _request.yDpi);
    return KOVWriteImageFile(*_held, iPath, settings, oError);
}

void KOVViewerCaptureFlow::Succeeded(const std::string& iPath) {
    _held.Reset();
    // Changed nowhere else, so a failed or cancelled capture leaves the path of the last file
    // saved.
    _lastSaved = iPath;
    _window.statusBar()->showMessage(QStringLiteral("Saved %1 (%2 \u00d7 %3 pixels)")
                                         .arg(QString::fromStdString(iPath))
                                         .arg(_request.width)
                                         .arg(_request.height),
                                     10000);
}

void KOVViewerCaptureFlow::WriteFailed(const std::string& iPath, const std::string& iError) {
    const QString name = QFileInfo(QString::fromStdString(iPath)).fileName();
    const QString reason = QString::fromStdString(iError);
    // With a held picture the retry only writes it again. Without one, AskForFile leads through
    // FileChosen to a new grab for the same request.
    if (_held) {
        Say("Capture",
            QStringLiteral(
                "%1 could not be written: %2.\n\nNothing was left in its place. The capture is still "
                "at hand: save it under another name or in another folder, without capturing again.")
                .arg(name, reason),
            "Save Elsewhere\u2026", &KOVViewerCaptureFlow::AskForFile);
        return;
    }
    Say("Capture",
        QStringLiteral(
            "%1 could not be written: %2.\n\nNothing was left in its place. The picture went straight "
            "into the file as it was captured, so it is gone: capturing again at the same size takes "
            "as long again.")
            .arg(name, reason),
        "Capture Again\u2026", &KOVViewerCaptureFlow::AskForFile);
}

void KOVViewerCaptureFlow::Say(const QString& iTitle, const QString& iText, const QString& iRetry,
                               void (KOVViewerCaptureFlow::*iThen)()) {
    // Shown without waiting: Say returns while the box is open, so callers must return after it
    // and leave the rest to iThen.
    auto* box = new QMessageBox(QMessageBox::Warning, iTitle, iText, QMessageBox::NoButton, &_window);
    _message = box;
    box->setObjectName("captureMessage");
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* retry = box->addButton(iRetry, QMessageBox::AcceptRole);
    retry->setObjectName("retry");
    box->addButton(_held ? QStringLiteral("Discard") : QStringLiteral("Close"), QMessageBox::RejectRole)
        ->setObjectName("giveUp");
    box->setDefaultButton(retry);
    connect(box, &QMessageBox::finished, this, [this, box, retry, iThen] {
        // Read while the box still exists, as it deletes itself on closing. Only the retry button
        // goes on; closing the box in another way counts as giving up and drops the held picture.
        const bool again = box->clickedButton() == retry;
        // Queued so that this box has finished closing before iThen opens the next dialog.
        QMetaObject::invokeMethod(
            this,
            [this, again, iThen] {
                if (again)
                    (this->*iThen)();
                else
                    _held.Reset();
            },
            Qt::QueuedConnection);
    });
    connect(box, &QObject::destroyed, this, [this, box] {
        if (_message == box)
            _message = nullptr;
    });
    box->open();
}
