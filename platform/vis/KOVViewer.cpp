/*
 * Ties one support to the viewpoints shown in it. Create obtains a window support from the
 * backend, AddViewpoint sets a viewport and passes the viewpoint on to that support, and the
 * destructor gives back the references taken on the way. The active viewer is a plain pointer
 * shared by the whole process and holds no reference. QueryInterface hands out a small object
 * through which callers reach the viewpoint entries.
 */
#include "KOVViewer.h"

#include "KOV3DViewpoint.h"
#include "KOVSupport.h"
#include "KOVViewpoint.h"
#include "KOVVisBackend.h"

const KOVIID IID_KOVI3DMultiViewpointViewer{"KOVI3DMultiViewpointViewer"};

KOVRawCollPV vpListViewerDup;

namespace {
// The active viewer; the viewer clears it when it dies.
KOVViewer* currentViewer = nullptr;
} // namespace

// The multi-viewpoint interface of one viewer; it keeps the viewer alive while it is held.
class KOVViewer::MultiViewpoint : public KOVI3DMultiViewpointViewer {
public:
    explicit MultiViewpoint(KOVViewer* viewer) : _viewer(viewer) { _viewer->AddRef(); }

    // The entries stay the viewer's property and are deleted in its destructor, so these pointers
    // must not be used once the viewer is gone.
    void GetViewpointEntries(KOVRawCollPV& entries) override {
        for (KOVViewpointEntry* entry : _viewer->_entries)
            entries.Append(entry);
    }

protected:
    ~MultiViewpoint() override { _viewer->Release(); }

private:
    KOVViewer* _viewer;
};

KOVViewer* KOVViewer::Create(int width, int height) {
    KOVVisBackend* backend = KOVGetVisBackend();
    KOVSupport* support = backend ? backend->CreateWindowSupport(width, height) : nullptr;
    if (!support)
        return nullptr;
    auto* viewer = new KOVViewer(support, static_cast<float>(width), static_cast<float>(height));
    // The constructor took its own reference, so the one that came with creation is given back
    // here.
    support->Release();
    if (!currentViewer)
        currentViewer = viewer;
    return viewer;
}

KOVViewer::KOVViewer(KOVSupport* support, float width, float height)
    : _support(support), _width(width), _height(height) {
    _support->AddRef();
}

KOVViewer::~KOVViewer() {
    if (currentViewer == this)
        currentViewer = nullptr;
    for (KOVViewpointEntry* entry : _entries)
        delete entry;
    for (KOVViewpoint* viewpoint : _viewpoints)
        viewpoint->Release();
    _support->Release();
}

KOVViewer* KOVViewer::GetCurrentViewer() {
    return currentViewer;
}

void KOVViewer::MakeCurrent() {
    currentViewer = this;
}

void KOVViewer::GetGraphicSize(float* width, float* height) const {
    if (width)
        *width = _width;
    if (height)
        *height = _height;
}

KOV3DViewpoint* KOVViewer::GetMain3DViewpoint() const {
    for (KOVViewpoint* viewpoint : _viewpoints)
        if (viewpoint->IsAKindOf(KOV3DViewpoint::ClassName()))
            return static_cast<KOV3DViewpoint*>(viewpoint);
    return nullptr;
}

void KOVViewer::AddViewpoint(KOVViewpoint* viewpoint, int x, int y, int width, int height) {
    if (!viewpoint)
        return;
    // A viewer's viewpoints always say where they are: all zero stands for the whole area.
    if (x == 0 && y == 0 && width == 0 && height == 0) {
        // In a 640 x 480 viewer, four zeros become the viewport 0, 0, 640, 480.
        width = static_cast<int>(_width);
        height = static_cast<int>(_height);
    }
    viewpoint->SetGLViewport(x, y, width, height);
    viewpoint->AddRef();
    _viewpoints.push_back(viewpoint);
    _entries.push_back(new KOVViewpointEntry(viewpoint));
    _support->AddViewpoint(viewpoint, 0);
}

KOVResult KOVViewer::QueryInterface(const KOVIID& iid, void** out) {
    // The IID is matched by its address, so a copy with equal contents is not recognised here.
    if (out && &iid == &IID_KOVI3DMultiViewpointViewer) {
        *out = static_cast<KOVI3DMultiViewpointViewer*>(new MultiViewpoint(this));
        return KOV_S_OK;
    }
    return KOVBaseUnknown::QueryInterface(iid, out);
}
