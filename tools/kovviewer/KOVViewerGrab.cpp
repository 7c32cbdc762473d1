#include "KOVViewerGrab.h"

#include "KOVCaptureGrab.h"
#include "KOVMMediaCaptureViewer.h"
#include "KOVViewer.h"

namespace {

// The library's progress callback takes no user data: the running capture's hook is reached
// through this pointer, set only while GrabTiledViewer runs (on the user-interface thread).
struct ProgressHook {
    const std::function<void(int)>* report = nullptr;
    int viewpointCount = 1;
    int viewpoint = 0;
    int last = 0;
};
ProgressHook* s_hook = nullptr;

// Each viewpoint is grabbed on its own and reports 0 to 100; a value below the last one
// starts the next viewpoint.
void OnProgress(int iValue) {
    if (!s_hook || !*s_hook->report)
        return;
    if (iValue < s_hook->last && s_hook->viewpoint + 1 < s_hook->viewpointCount)
        ++s_hook->viewpoint;
    s_hook->last = iValue;
    const int overall = (s_hook->viewpoint * 100 + iValue) / s_hook->viewpointCount;
    (*s_hook->report)(overall < 0 ? 0 : (overall > 100 ? 100 : overall));
}

class ScopedHook {
public:
    explicit ScopedHook(ProgressHook* iHook) { s_hook = iHook; }
    ~ScopedHook() { s_hook = nullptr; }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;
};

} // namespace

KOVPixelImage* KOVViewerGrab(KOVViewer& iViewer, const KOVCaptureOptions& o, int iWidth, int iHeight,
                             const std::function<void(int)>& iProgress) {
    KOVMMediaCaptureViewer capture(&iViewer, static_cast<KOVMMediaCaptureMode>(o.captureMode), &OnProgress);
    KOVApplyPictureOptions(capture, o);
    capture.SetProgessIndicator(1);

    ProgressHook hook;
    hook.report = &iProgress;
    hook.viewpointCount = iViewer.GetViewpointCount() > 0 ? iViewer.GetViewpointCount() : 1;
    const ScopedHook scoped(&hook);
    iViewer.MakeCurrent();
    return capture.GrabTiledViewer(iWidth, iHeight);
}
