/*
 * Runs the capture library's grab on the viewer with a copy of its options, changed to the asked
 * size and to composed tiles, and passes the progress on as whole percentages.
 */
#include "KOVViewerGrab.h"

#include "KOVCaptureGrab.h"
#include "KOVJobProgress.h"
#include "KOVViewer.h"

#include <algorithm>
#include <cmath>

namespace {

// The grab's progress over all its viewpoints, as a percentage for the dialog.
class PercentProgress : public KOVJobProgress {
public:
    explicit PercentProgress(const std::function<void(int)>& iReport) : _report(iReport) {}
    void BeginPhase(const std::string& /*name*/, int /*viewpointCount*/) override {}
    void Advance(double iFraction, int /*viewpoint*/) override {
        if (_report)
            _report(std::clamp(static_cast<int>(std::floor(iFraction * 100.0)), 0, 100));
    }
    void EndPhase() override {}

private:
    // Held by reference, so the caller's function must outlive this object; an empty one is
    // skipped in Advance.
    const std::function<void(int)>& _report;
};

} // namespace

KOVPixelImage* KOVViewerGrab(KOVViewer& iViewer, const KOVCaptureOptions& o, int iWidth, int iHeight,
                             const std::function<void(int)>& iProgress) {
    KOVCaptureOptions options = o;
    options.width = iWidth;
    options.height = iHeight;
    options.tiles = KOVCaptureOptions::Tiles::Compose;
    PercentProgress progress(iProgress);
    iViewer.MakeCurrent();
    KOVGrabOutcome outcome = KOVRunGrab(iViewer, options, &progress);
    // Detach hands the reference over to the caller, so the outcome's destructor does not release
    // the picture.
    return outcome.image.Detach();
}
