#pragma once

#include "KOVGLPendingPicture.h"
#include "KOVGLRenderer.h"
#include "KOVSupport.h"

#include <memory>
#include <vector>

class KOVPixelImage;

// The GL drawing support. The window support owns a picture of the window's size (what the
// screen shows); an offscreen support draws into the pixel image it was made for. The GL
// viewports of the viewpoints are in pixels of the layout size (the window's); an offscreen
// support of another size scales them, and all-zero viewports cover the whole target.
class KOVGLSupport : public KOVSupport {
public:
    // Null when the size is not positive or no GL context can be opened.
    static KOVGLSupport* CreateWindowSupport(int width, int height);

    void Draw() override;
    // Jittered pictures take several passes, each read back: those are drawn at once.
    void StartDraw() override;
    void FinishDraw() override;
    bool FinishDrawInto(KOVPixelImage& image, int column, int line, int width, int height) override;
    KOVPixelImage* GetTarget() const override { return _target; }

protected:
    KOVSupport* CreateOffscreenSupport(KOVPixelImage* target, int optimised) override;
    ~KOVGLSupport() override;

private:
    // Takes its own reference to target.
    KOVGLSupport(KOVPixelImage* target, float layoutWidth, float layoutHeight, bool optimised);

    std::vector<KOVGLViewDraw> LayOutViews() const;
    KOVGLDrawOptions MakeOptions() const;
    // One picture of jitter samples averaged, as RGBA bottom line first; false on a GL failure.
    bool RenderJitteredPicture(std::vector<unsigned char>& rgba) const;
    // The picture read back (un-premultiplied), stored into the target; false when it cannot be.
    bool StorePicture(std::vector<unsigned char>& rgba, bool premultiplied) const;
    // The started picture read back into the target; false when it cannot be.
    bool ReadPendingPicture() const;

    KOVPixelImage* _target;
    float _layoutWidth;
    float _layoutHeight;
    bool _optimised;
    std::unique_ptr<KOVGLPendingPicture> _pending; // between StartDraw and FinishDraw
};
