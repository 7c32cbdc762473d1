#pragma once

#include "KOVBaseUnknown.h"
#include "KOVRawCollPV.h"

#include <vector>

class KOVSupport;
class KOVViewpoint;
class KOV3DViewpoint;

// One element of a viewer's viewpoint list, as GetViewpointEntries hands it out.
class KOV_PLATFORM_API KOVViewpointEntry {
public:
    explicit KOVViewpointEntry(KOVViewpoint* viewpoint) : _viewpoint(viewpoint) {}
    KOVViewpoint* GetViewpoint() const { return _viewpoint; }

private:
    KOVViewpoint* _viewpoint;
};

KOV_PLATFORM_API extern const KOVIID IID_KOVI3DMultiViewpointViewer;

// Viewpoint list of a viewer that shows several viewpoints side by side.
class KOV_PLATFORM_API KOVI3DMultiViewpointViewer : public KOVBaseUnknown {
public:
    // Appends one KOVViewpointEntry* per viewpoint of the layout (owned by the viewer).
    virtual void GetViewpointEntries(KOVRawCollPV& entries) = 0;
};

// The platform's fallback list of viewpoint entries (KOVViewpointEntry*).
KOV_PLATFORM_API extern KOVRawCollPV vpListViewerDup;

// A viewer: a drawing area of a given size, its window support, and the viewpoints of its
// layout, each in its own GL viewport.
class KOV_PLATFORM_API KOVViewer : public KOVBaseUnknown {
public:
    // A viewer with a window support of width x height made by the rendering backend
    // (KOVGetVisBackend), or null when there is none or it has no device (KOVGetVisBackendFailure).
    // The first viewer created becomes the current one.
    static KOVViewer* Create(int width, int height);
    static KOVViewer* GetCurrentViewer();
    void MakeCurrent();

    void GetGraphicSize(float* width, float* height) const;
    KOVSupport* GetSupport() const { return _support; }
    KOV3DViewpoint* GetMain3DViewpoint() const;

    // Adds a viewpoint shown in the GL viewport (x, y, w, h) (lower-left, y up; all zero: the
    // whole area). The first 3D viewpoint added is the main one.
    void AddViewpoint(KOVViewpoint* viewpoint, int x, int y, int width, int height);
    int GetViewpointCount() const { return static_cast<int>(_entries.size()); }

    KOVResult QueryInterface(const KOVIID& iid, void** out) override;

protected:
    KOVViewer(KOVSupport* support, float width, float height);
    ~KOVViewer() override;

private:
    class MultiViewpoint;
    KOVSupport* _support;
    float _width;
    float _height;
    std::vector<KOVViewpointEntry*> _entries;
    std::vector<KOVViewpoint*> _viewpoints;
};
