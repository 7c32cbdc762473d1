#pragma once

#include "KOVSupport.h"

// A support of the null backend (KOVNullBackend.h): the window support owns a picture of the
// window's size; an offscreen one fills the pixel image it was made for. Viewports are in pixels
// of the layout size (the window's) and scaled to the target's, as the drawing backend does.
class KOVNullSupport : public KOVSupport {
public:
    // Null when the size is not positive or the picture cannot be had.
    static KOVNullSupport* CreateWindowSupport(int width, int height);

    void Draw() override;
    KOVPixelImage* GetTarget() const override { return _target; }

protected:
    KOVSupport* CreateOffscreenSupport(KOVPixelImage* target, int optimised) override;
    ~KOVNullSupport() override;

private:
    // Takes its own reference to target.
    KOVNullSupport(KOVPixelImage* target, float layoutWidth, float layoutHeight);

    KOVPixelImage* _target;
    float _layoutWidth;
    float _layoutHeight;
};
