#pragma once

#include "KOVJobProgress.h"

#include <QString>

#include <chrono>

class QProgressDialog;
class QWidget;

// The progress dialog of a capture: what is captured (the size, into which file), the tiles
// handed out so far and the time left, with Cancel (or Esc) stopping the job between two
// tiles. The job runs on the window's thread; the dialog handles its events whenever the job
// reports, and blocks the window meanwhile.
class KOVViewerCaptureProgress : public KOVJobProgress {
public:
    KOVViewerCaptureProgress(QWidget* iParent, int iWidth, int iHeight, const QString& iFile,
                             long long iTiles);
    ~KOVViewerCaptureProgress() override;
    KOVViewerCaptureProgress(const KOVViewerCaptureProgress&) = delete;
    KOVViewerCaptureProgress& operator=(const KOVViewerCaptureProgress&) = delete;

    QProgressDialog* Dialog() const { return _dialog; }
    bool Cancelled() const;

    void BeginPhase(const std::string& iName, int iViewpointCount) override;
    void Advance(double iFraction, int iViewpoint) override;
    void TileHandedOut(int64_t iDone, int64_t iCount) override;
    void EndPhase() override;
    bool StopRequested() override;

private:
    void Show(double iOverall);

    QProgressDialog* _dialog;
    QString _what;
    std::string _phase;
    int _viewpointCount = 1;
    int _viewpoint = 1;
    long long _tiles;
    long long _tilesDone = 0;
    double _overall = 0.0;
    std::chrono::steady_clock::time_point _start;
};
