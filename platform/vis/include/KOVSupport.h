#pragma once

#include "KOVBaseUnknown.h"

#include <cstddef>
#include <vector>

class KOVPixelImage;
class KOVViewpoint;
class KOVVisInfiniteEnvPrintOverload;

// A drawing support: an ordered list of viewpoints (shared objects, each with a reference
// held by the list) drawn into a target. The viewer's support stands for the window; the
// offscreen supports of createSupport draw into a pixel image.
class KOV_PLATFORM_API KOVSupport : public KOVBaseUnknown {
public:
    // Draws every viewpoint of the list, as its camera is now, into the target.
    virtual void Draw() = 0;
    // Draw in two halves, for a caller that draws several pictures in a row: StartDraw hands
    // the drawing over to the device, as the cameras are now, and returns; FinishDraw waits
    // for the picture and puts it into the target, after which LastDrawFailed tells as after
    // Draw. In between the caller may move the cameras and start another support's draw,
    // which the device then takes on while it still draws this one. StartDraw then FinishDraw
    // gives the pixels of Draw. A support that cannot split its drawing draws it all here.
    virtual void StartDraw() { Draw(); }
    virtual void FinishDraw() {}
    // FinishDraw with the picture's lower-left width x height pixels put straight into an RGBA
    // image at column, line (its lines counted from the bottom, as stored) instead of into the
    // target, which keeps what it had: a tile then goes into the composed picture without a
    // copy in between. False, with nothing done, when this support cannot (no split drawing,
    // another format, a mirrored picture, a region outside the image): FinishDraw then as usual.
    virtual bool FinishDrawInto(KOVPixelImage& image, int column, int line, int width, int height) {
        (void)image, (void)column, (void)line, (void)width, (void)height;
        return false;
    }
    // Whether the last Draw left the target without a new picture: memory ran short (for the
    // read-back or the scene's upload) or the GL device failed. Never throws for either.
    bool LastDrawFailed() const { return _lastDrawFailed; }

    // The picture of the last Draw, bottom line first; the window support's is what the screen
    // shows. Not AddRef'ed.
    virtual KOVPixelImage* GetTarget() const = 0;

    // Drawing size in pixels.
    float GetDrawingWidth() const { return _width; }
    float GetDrawingHeight() const { return _height; }

    void SetNbJitteringSamples(int samples) { _jitteringSamples = samples; }
    int GetNbJitteringSamples() const { return _jitteringSamples; }
    // Samples per pixel of the drawing targets (1, 2, 4 or 8; 1 = no multisampling), copied into
    // offscreen supports. Unlike jittering it needs one pass only, and since every pixel keeps
    // its own samples a tile is the same region of the full picture at the same count.
    void SetNbMultisamples(int samples) { _multisamples = samples > 1 ? samples : 1; }
    int GetNbMultisamples() const { return _multisamples; }
    // Factor on every size given in screen pixels (label heights, line widths, point sizes, the
    // blanking box's margin), 1 by default, copied into offscreen supports: a capture at n times
    // the window's size sets n, so that the picture looks like the window, only sharper.
    void SetScreenSizeScale(float scale) { _screenSizeScale = scale > 0.f && scale < 1e6f ? scale : 1.f; }
    float GetScreenSizeScale() const { return _screenSizeScale; }
    void SetBlankingPolygonMode(int mode) { _blankingMode = mode; }
    int GetBlankingPolygonMode() const { return _blankingMode; }
    void ActivateMirroring(int active) { _mirroring = active != 0; }
    int IsMirroringActive() const { return _mirroring ? 1 : 0; }
    void SetUpdateSpritesMapsFlag(short flag) { _updateSpritesMaps = flag; }
    short GetUpdateSpritesMapsFlag() const { return _updateSpritesMaps; }
    // Sprites maps the support still has to rebuild before its next draw.
    int GetPendingSpritesMapsFlag() const { return _pendingSpritesMaps; }
    void SetPendingSpritesMapsFlag(int flag) { _pendingSpritesMaps = flag; }

    void SetBackgroundOverload(KOVVisInfiniteEnvPrintOverload* overload); // holds a reference
    void ClearBackgroundOverload(int flags);
    KOVVisInfiniteEnvPrintOverload* GetBackgroundOverload() const { return _overload; }

    // Viewpoint list. RemoveViewpoint remembers the slot; AddViewpoint(vp, 1) puts vp back at
    // the slot it was removed from (other modes, or a viewpoint never removed: at the end).
    void AddViewpoint(KOVViewpoint* viewpoint, int mode);
    void RemoveViewpoint(KOVViewpoint* viewpoint);
    int GetViewpointCount() const { return static_cast<int>(_viewpoints.size()); }
    KOVViewpoint* GetViewpoint(int index) const; // 0-based; null out of range
    bool HasViewpoint(const KOVViewpoint* viewpoint) const;

    // The first sets where ComputeModelFromPixel puts its nearer point (0: its default); the
    // second is the horizontal pixel scale (KOVPixelScale.h, 1: square pixels), which the
    // capture sets on its tile supports to draw a request in other proportions than its area.
    float GetFirstProjectionParameter() const { return _projection[0]; }
    float GetSecondProjectionParameter() const { return _projection[1]; }
    void SetFirstProjectionParameter(float value) { _projection[0] = value; }
    void SetSecondProjectionParameter(float value) { _projection[1] = value; }

protected:
    friend KOV_PLATFORM_API KOVSupport* createSupport(KOVSupport*, KOVPixelImage*, void*, int);

    KOVSupport(float width, float height);
    ~KOVSupport() override;

    // A new offscreen support drawing this support's viewpoints into target; null when the
    // target has no pixels or is larger than one GL pass can draw.
    virtual KOVSupport* CreateOffscreenSupport(KOVPixelImage* target, int optimised) = 0;
    // Copies list, background override, blanking, mirroring, multisamples, the screen size
    // scale and projection parameters.
    void CopyDrawingStateFrom(const KOVSupport& source);
    void SetLastDrawFailed(bool failed) { _lastDrawFailed = failed; }
    // Where a viewpoint is drawn in a target of targetWidth x targetHeight: its GL viewport, given
    // in pixels of a layout of layoutWidth x layoutHeight, scaled to the target (all zero: the
    // whole target). x, y is the lower-left corner; false when nothing of it is left to draw.
    static bool PlaceViewpoint(const KOVViewpoint& viewpoint, int targetWidth, int targetHeight,
                               float layoutWidth, float layoutHeight, int& x, int& y, int& width,
                               int& height);
    const std::vector<KOVViewpoint*>& Viewpoints() const { return _viewpoints; }

private:
    float _width;
    float _height;
    std::vector<KOVViewpoint*> _viewpoints;
    // Every viewpoint in its place, those taken out included: where AddViewpoint(vp, 1) puts
    // one back. Removed ones are only compared, never used.
    std::vector<KOVViewpoint*> _homeOrder;
    KOVVisInfiniteEnvPrintOverload* _overload = nullptr;
    int _jitteringSamples = 0;
    int _multisamples = 1;
    float _screenSizeScale = 1.f;
    int _blankingMode = 0;
    bool _mirroring = false;
    bool _lastDrawFailed = false;
    short _updateSpritesMaps = 0;
    int _pendingSpritesMaps = 0;
    float _projection[2] = {0.f, 1.f};
};

// New offscreen support (caller owns it, it holds its own reference to target) that draws the
// source's viewpoints into target at target's size, or null. `optimised` 1 selects the fast
// path, 0 the generic one; both give the same pixels.
KOV_PLATFORM_API KOVSupport* createSupport(KOVSupport* source, KOVPixelImage* target, void* reserved,
                                           int optimised);

// Largest offscreen buffer the tiling should use (EGL's largest pbuffer, or KOV_MAX_PBUFFER_SIZE
// "WxH"); 0 means no limit. Does not limit createSupport.
KOV_PLATFORM_API void GetMaxPBufferSize(int& width, int& height);
