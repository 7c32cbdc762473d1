#pragma once

#include "KOVGLCamera.h"
#include "KOVGLFont.h"
#include "KOVGLHandle.h"
#include "KOVGLPendingPicture.h"
#include "KOVGLRenderTarget.h"
#include "KOVGLSceneCache.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class KOVViewpoint;

// One viewpoint of a picture and the part of the target it is drawn into (lower-left corner,
// y up, target pixels; never empty).
struct KOVGLViewDraw {
    const KOVViewpoint* viewpoint = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
};

// What a support asks of a picture beyond its viewpoints.
struct KOVGLDrawOptions {
    bool uniformBackground = false;
    float background[4] = {1.f, 1.f, 1.f, 1.f}; // 0 to 1, used when uniformBackground
    bool blanking = false;                      // a filled box behind every label
    bool culling = true;                        // skip mesh chunks outside the frustum
    double pixelScale = 1.;                     // horizontal pixel scale of the support
    double jitterX = 0.;                        // sub-pixel shift of the whole picture
    double jitterY = 0.;
    int samples = 1;       // samples per pixel of the framebuffer
    float sizeScale = 1.f; // factor on every size in screen pixels
};

// True when the picture's uniform background lets what lies behind show through: it is then
// drawn with premultiplied colours, which the multisample resolve and the jitter average keep
// exact, and un-premultiplied once read back.
bool KOVGLIsTransparent(const KOVGLDrawOptions& options);

// Draws pictures in the shared context: compiled programs, the label font, the scene uploads
// and a few framebuffers reused by supports of the same size.
class KOVGLRenderer {
public:
    // readContext: the context has a read context, in which pictures can be read back while the
    // next one stays unsubmitted here.
    explicit KOVGLRenderer(bool readContext);
    ~KOVGLRenderer();
    KOVGLRenderer(const KOVGLRenderer&) = delete;
    KOVGLRenderer& operator=(const KOVGLRenderer&) = delete;

    bool IsValid() const;

    // Draws the views into a width x height framebuffer and reads it back into rgba (bottom
    // line first). False when no framebuffer of that size can be made.
    bool Render(int width, int height, const std::vector<KOVGLViewDraw>& views,
                const KOVGLDrawOptions& options, std::vector<unsigned char>& rgba);
    // The same in two halves: the drawing is handed over to the device, and the picture read
    // back later from what comes back here. Null when no framebuffer of that size can be made.
    std::unique_ptr<KOVGLPendingPicture> Start(int width, int height, const std::vector<KOVGLViewDraw>& views,
                                               const KOVGLDrawOptions& options);
    // Hands the drawing of the last picture started over to the device, if nothing did yet.
    void SubmitStarted();
    // What went wrong with the label font, for a user's message: empty until a picture had
    // labels, and while the font opened as asked.
    const char* GetFontProblem() const;

private:
    // A framebuffer of that size no pending picture holds.
    std::shared_ptr<KOVGLRenderTarget> AcquireTarget(int width, int height, int samples);
    void DrawView(const KOVGLViewDraw& view, const KOVGLDrawOptions& options);
    void DrawBackground(const KOVGLViewDraw& view, const KOVGLCamera& camera,
                        const KOVGLDrawOptions& options);
    void DrawMeshes(const KOVGLSceneUpload& scene, const KOVGLCamera& camera, const KOVGLViewDraw& view,
                    const KOVGLDrawOptions& options);
    void DrawScreenPrimitives(const KOVGLSceneUpload& scene, const KOVGLCamera& camera,
                              const KOVGLViewDraw& view, const KOVGLDrawOptions& options);
    void DrawLabels(const KOVGLSceneUpload& scene, const KOVGLCamera& camera, const KOVGLViewDraw& view,
                    const KOVGLDrawOptions& options);
    // The label font, looked up when a picture first has labels: a scene without any needs no
    // font, and a missing one is no news to it. Null when none can be opened.
    KOVGLFont* LabelFont();

    KOVGLProgram _meshProgram;
    KOVGLProgram _lineProgram;
    KOVGLProgram _pointProgram;
    KOVGLProgram _textProgram;
    KOVGLProgram _gradientProgram;
    KOVGLVertexArray _emptyVertexArray;
    KOVGLVertexArray _textVertexArray;
    KOVGLBuffer _textBuffer;
    std::unique_ptr<KOVGLFont> _font;
    std::string _fontProblem;
    // Set once the lookup is over; GetFontProblem may be asked from another thread.
    std::atomic<bool> _fontLookedUp{false};
    KOVGLSceneCache _scenes;
    // Most recently used first; tiles of one grab come in two or three sizes, two of each
    // while one is read back and the next drawn. A pending picture shares its framebuffer,
    // which outlives being dropped from here until the picture is read.
    std::vector<std::shared_ptr<KOVGLRenderTarget>> _targets;
    int _maxSamples = 1;
    // Pictures are read back in the read context, their drawing submitted late (see
    // KOVGLPendingPicture).
    bool _readInReadContext = false;
    std::weak_ptr<KOVGLPictureFence> _started; // the last picture's, until submitted
};
