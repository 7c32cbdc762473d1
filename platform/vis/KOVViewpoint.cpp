/*
 * Holds the state viewpoints have in common: zoom, viewport, a counted reference to the scene and
 * a revision number. Copying goes through CopyCameraFrom, which shares the scene by way of
 * SetScene, so both viewpoints hold a reference of their own.
 */
#include "KOVViewpoint.h"

#include "KOVAssert.h"

#include "KOVScene.h"

#include <cstring>

KOVViewpoint::KOVViewpoint() = default;

KOVViewpoint::KOVViewpoint(const KOVViewpoint& other) : KOVBaseUnknown(other) {
    CopyCameraFrom(other);
}

KOVViewpoint::~KOVViewpoint() {
    if (_scene)
        _scene->Release();
}

int KOVViewpoint::IsAKindOf(const char* className) const {
    return className && std::strcmp(className, ClassName()) == 0 ? 1 : 0;
}

void KOVViewpoint::CopyCameraFrom(const KOVViewpoint& other) {
    if (&other == this)
        return;
    _zoom = other._zoom;
    for (int i = 0; i < 4; ++i)
        _viewport[i] = other._viewport[i];
    SetScene(other._scene);
}

// Nested modifications count as one: with a depth of 2, the first call lowers it to 1 and leaves
// the revision alone, and the second reaches 0 and raises the revision once.
void KOVViewpoint::EndModification(int /*flags*/) {
    KOV_ASSERT(_modificationDepth > 0, "EndModification without a matching BeginModification");
    if (_modificationDepth > 0 && --_modificationDepth == 0)
        ++_revision;
}

void KOVViewpoint::GetGLViewport(int& x, int& y, int& width, int& height) const {
    x = _viewport[0];
    y = _viewport[1];
    width = _viewport[2];
    height = _viewport[3];
}

void KOVViewpoint::SetGLViewport(int x, int y, int width, int height) {
    _viewport[0] = x;
    _viewport[1] = y;
    _viewport[2] = width;
    _viewport[3] = height;
}

void KOVViewpoint::SetScene(KOVScene* scene) {
    if (scene == _scene)
        return;
    // AddRef before Release: the new scene may only be alive through the old one's owner.
    if (scene)
        scene->AddRef();
    if (_scene)
        _scene->Release();
    _scene = scene;
}
