#pragma once

#include "KOVBaseUnknown.h"

class KOVScene;

// Base of the host's cameras. A viewpoint is shared by reference between supports; its
// camera state is copied only by operator= (and FullClone), which copy every camera field,
// the GL viewport and the scene pointer included.
class KOV_PLATFORM_API KOVViewpoint : public KOVBaseUnknown {
public:
    static const char* ClassName() { return "KOVViewpoint"; }
    virtual const char* GetClassName() const { return ClassName(); }
    // True when this object's class is className or derives from it.
    virtual int IsAKindOf(const char* className) const;

    // A new viewpoint of the same class with the same camera; the caller owns it.
    virtual KOVViewpoint* FullClone() const = 0;
    // Copies the camera of `other` (same class: every field; other class: the base fields).
    KOVViewpoint& operator=(const KOVViewpoint& other) {
        CopyCameraFrom(other);
        return *this;
    }
    virtual void CopyCameraFrom(const KOVViewpoint& other);

    // Modifications nest; EndModification of the outermost one bumps the revision.
    void BeginModification() { ++_modificationDepth; }
    void EndModification(int flags);
    int GetModificationDepth() const { return _modificationDepth; }
    unsigned long GetRevision() const { return _revision; }

    float GetZoom() const { return _zoom; }
    void SetZoom(const float& zoom) { _zoom = zoom; }

    // Lower-left corner, y up, in pixels of the target; all zero means the whole target.
    void GetGLViewport(int& x, int& y, int& width, int& height) const;
    void SetGLViewport(int x, int y, int width, int height);

    void SetScene(KOVScene* scene); // holds a reference
    KOVScene* GetScene() const { return _scene; }

protected:
    KOVViewpoint();
    KOVViewpoint(const KOVViewpoint& other);
    ~KOVViewpoint() override;

private:
    float _zoom = 1.f;
    int _viewport[4] = {0, 0, 0, 0};
    KOVScene* _scene = nullptr;
    int _modificationDepth = 0;
    unsigned long _revision = 0;
};
