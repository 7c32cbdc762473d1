#pragma once

#include "KOVRef.h"
#include "KOVViewerCaptureDialog.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>

class KOVPixelImage;
class KOVViewer;
class KOVViewerCaptureProgress;
struct KOVCaptureOptions;
class KOVViewerWindow;
class QFileDialog;
class QMessageBox;
class QProgressDialog;

// The Capture menu's work, one step after the other, none blocking the window: the size (one
// of the three capture size dialogs), then the file (the format from its name; the folder and
// type of the last capture offered again), then the capture itself into that file with a
// progress dialog that shows the size, the tiles and the time left and has Cancel (Esc too).
// Large pictures stream to the file through the poster layer as the tiles come; smaller ones
// are held whole until written, so that a failed write can be saved elsewhere without
// capturing again. Cancel, or a write that failed, leaves no file and no temporary. A file that
// cannot be written is found before the grab where it can be (a folder that cannot be made or
// written, a BMP too large, a transparent picture in a BMP).
class KOVViewerCaptureFlow : public QObject {
public:
    // The largest side a capture may have (kovcapture's bound).
    static constexpr int kMaxPixel = 200000;
    // Pictures up to this many bytes are held until written (and kept after a failed write).
    static constexpr double kHeldBytes = 256.0 * 1024 * 1024;

    explicit KOVViewerCaptureFlow(KOVViewerWindow& iWindow);
    ~KOVViewerCaptureFlow() override;
    KOVViewerCaptureFlow(const KOVViewerCaptureFlow&) = delete;
    KOVViewerCaptureFlow& operator=(const KOVViewerCaptureFlow&) = delete;

    // Opens the capture size dialog of that kind; nothing while a capture is under way.
    void Start(KOVViewerDialogKind iKind);
    bool IsBusy() const;

    // What is open now (null otherwise), for the window and its tests.
    KOVViewerCaptureDialog* CaptureDialog() const { return _dialog.get(); }
    QFileDialog* SaveDialog() const { return _saveDialog; }
    QProgressDialog* Progress() const { return _progress; }
    QMessageBox* Message() const { return _message; }
    // The file the last capture went to, empty until one was saved.
    const std::string& LastSaved() const { return _lastSaved; }
    // How many grabs were made (a save after a failed write makes none).
    int GrabCount() const { return _grabs; }
    // Whether the last capture held its picture whole (false: streamed to its file).
    bool LastWasHeld() const { return _lastHeld; }

    // The menu entry's text without its mnemonic and dots: the size dialog's title.
    static QString TitleOf(KOVViewerDialogKind iKind);

    struct Request {
        int width = 0; // 0: none asked yet
        int height = 0;
        float xDpi = 96.f;
        float yDpi = 96.f;
    };
    // The size and resolutions last asked for.
    const Request& LastRequest() const { return _request; }

private:
    void DialogFinished();
    void AskForFile();
    void FileChosen(const QString& iPath, const QString& iFilter);
    void Capture(const std::string& iPath);
    // The grab under its progress dialog: held whole, then written, or streamed into the file.
    bool CaptureWithProgress(const std::string& iPath, std::string& oError, bool& oStopped);
    bool GrabHeld(KOVViewer& iViewer, const KOVCaptureOptions& iOptions, KOVViewerCaptureProgress& iProgress,
                  std::string& oError, bool& oStopped);
    bool WriteHeld(const std::string& iPath, std::string& oError);
    void Succeeded(const std::string& iPath);
    void WriteFailed(const std::string& iPath, const std::string& iError);
    void Say(const QString& iTitle, const QString& iText, const QString& iRetry,
             void (KOVViewerCaptureFlow::*iThen)());
    // Whether the picture of the request is held whole rather than streamed to its file.
    bool HoldsPicture(const std::string& iPath) const;

    KOVViewerWindow& _window;
    std::unique_ptr<KOVViewerCaptureDialog> _dialog;
    KOVViewerDialogKind _kind = KOVViewerDialogKind::Size;
    Request _request;
    QFileDialog* _saveDialog = nullptr;
    QProgressDialog* _progress = nullptr;
    QMessageBox* _message = nullptr;
    KOVRef<KOVPixelImage> _held; // a picture whose write failed, until saved or given up
    std::string _lastSaved;
    int _grabs = 0;
    bool _lastHeld = false;
    bool _capturing = false;
};
