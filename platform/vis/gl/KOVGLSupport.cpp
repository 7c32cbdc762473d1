/*
 * Renders a support's viewpoints with the shared context's renderer and brings the pixels into a
 * reference-counted target image. Without jitter a draw has two halves: StartDraw leaves a pending
 * picture, and FinishDraw or FinishDrawInto reads it back and drops it. With jitter all passes run
 * at once and nothing stays pending. Views and options are taken at the start, but mirroring is
 * looked up at the read-back, so it must not change in between. The context is made current before
 * each rendering or read-back.
 */
#include "KOVGLSupport.h"

#include "KOVGLContext.h"
#include "KOVGLErrors.h"
#include "KOVGLPixelTransfer.h"
#include "KOVGLStatistics.h"
#include "KOVPixelImage.h"
#include "KOVPixelScale.h"
#include "KOVViewpoint.h"
#include "KOVVisInfiniteEnvPrintOverload.h"

#include <cstdint>
#include <new>
#include <stdexcept>

namespace {
// Jitter samples beyond this add nothing visible and only cost time.
constexpr int MaxJitterSamples = 64;
} // namespace

KOVGLSupport* KOVGLSupport::CreateWindowSupport(int width, int height) {
    if (width < 1 || height < 1)
        return nullptr;
    KOVGLContext* context = KOVGLContext::Get();
    // Both limits count: the picture is rendered into a buffer of its full size and through
    // viewports that may cover all of it.
    if (!context || width > context->GetMaxRenderbufferSize() || width > context->GetMaxViewportWidth() ||
        height > context->GetMaxRenderbufferSize() || height > context->GetMaxViewportHeight())
        return nullptr;
    // The image tells of a failed construction through its format, so this is checked before a
    // support is built on it.
    auto* picture = new KOVPixelImage(width, height, KOVPixelFormatRGBA);
    if (picture->GetFormat() == KOVPixelFormatFailed) {
        picture->Release();
        return nullptr;
    }
    auto* support = new KOVGLSupport(picture, static_cast<float>(width), static_cast<float>(height), true);
    // The support took its own reference, so giving up the creator's leaves it as the owner and
    // the picture goes when the support does.
    picture->Release();
    return support;
}

KOVGLSupport::KOVGLSupport(KOVPixelImage* target, float layoutWidth, float layoutHeight, bool optimised)
    : KOVSupport(static_cast<float>(target->GetWidth()), static_cast<float>(target->GetHeight())),
      _target(target), _layoutWidth(layoutWidth), _layoutHeight(layoutHeight), _optimised(optimised) {
    _target->AddRef();
}

KOVGLSupport::~KOVGLSupport() {
    // A picture started and never finished gives its framebuffer back in the context.
    if (_pending)
        if (KOVGLContext* context = KOVGLContext::Get())
            context->MakeCurrent();
    _pending.reset();
    _target->Release();
}

KOVSupport* KOVGLSupport::CreateOffscreenSupport(KOVPixelImage* target, int optimised) {
    KOVGLContext* context = KOVGLContext::Get();
    if (!context)
        return nullptr;
    const int width = target->GetWidth(), height = target->GetHeight();
    if (width > context->GetMaxRenderbufferSize() || height > context->GetMaxRenderbufferSize() ||
        width > context->GetMaxViewportWidth() || height > context->GetMaxViewportHeight())
        return nullptr;
    KOVGLSupport* support = nullptr;
    try {
        // The layout size handed on is this support's, not the target's: viewports laid out for a
        // window 800 pixels wide still refer to 800 when the target is 1600 wide.
        support = new KOVGLSupport(target, _layoutWidth, _layoutHeight, optimised != 0);
        support->CopyDrawingStateFrom(*this);
    } catch (const std::bad_alloc&) {
        // Null here means the constructor ran out of memory; otherwise copying the state did, and
        // the half-prepared support has to be released.
        if (support)
            support->Release();
        return nullptr;
    }
    support->SetNbJitteringSamples(GetNbJitteringSamples());
    return support;
}

std::vector<KOVGLViewDraw> KOVGLSupport::LayOutViews() const {
    const int width = _target->GetWidth(), height = _target->GetHeight();
    std::vector<KOVGLViewDraw> views;
    for (KOVViewpoint* viewpoint : Viewpoints()) {
        KOVGLViewDraw view{viewpoint, 0, 0, 0, 0};
        if (PlaceViewpoint(*viewpoint, width, height, _layoutWidth, _layoutHeight, view.x, view.y, view.width,
                           view.height))
            views.push_back(view);
    }
    return views;
}

KOVGLDrawOptions KOVGLSupport::MakeOptions() const {
    KOVGLDrawOptions options;
    if (KOVVisInfiniteEnvPrintOverload* overload = GetBackgroundOverload()) {
        // Opaque white stands for any component the overload leaves alone.
        int rgba[4] = {255, 255, 255, 255};
        overload->GetUniformBackgroundColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        options.uniformBackground = true;
        for (int i = 0; i < 4; ++i)
            options.background[i] = static_cast<float>(rgba[i]) / 255.f;
    }
    options.blanking = GetBlankingPolygonMode() != 0;
    options.culling = _optimised;
    options.samples = GetNbMultisamples();
    options.pixelScale = KOVPixelScale(GetSecondProjectionParameter());
    options.sizeScale = GetScreenSizeScale();
    return options;
}

bool KOVGLSupport::RenderJitteredPicture(std::vector<unsigned char>& rgba) const {
    KOVGLContext* context = KOVGLContext::Get();
    if (!context || !context->MakeCurrent())
        return false;
    const int width = _target->GetWidth(), height = _target->GetHeight();
    const std::vector<KOVGLViewDraw> views = LayOutViews();
    KOVGLDrawOptions options = MakeOptions();
    // With the cap, a channel's sum is at most 64 * 255 = 16320, far within 32 bits. Draw comes
    // here only with a positive count.
    const int samples =
        GetNbJitteringSamples() > MaxJitterSamples ? MaxJitterSamples : GetNbJitteringSamples();
    std::vector<uint32_t> sum;
    std::vector<unsigned char> pass;
    for (int i = 0; i < samples; ++i) {
        KOVGLJitterOffset(i, options.jitterX, options.jitterY);
        KOVGLStatistics::CountDraw();
        if (!context->Renderer().Render(width, height, views, options, pass))
            return false;
        // Only the first pass makes the sums, filled with zeros; later passes find the size
        // unchanged and keep what has been added.
        sum.resize(pass.size(), 0);
        for (size_t k = 0; k < pass.size(); ++k)
            sum[k] += pass[k];
    }
    rgba.resize(sum.size());
    const uint32_t n = static_cast<uint32_t>(samples);
    // Adding half the divisor rounds to nearest: a sum of 10 over 4 samples gives (10 + 2) / 4 =
    // 3, where plain division would give 2.
    for (size_t k = 0; k < sum.size(); ++k)
        rgba[k] = static_cast<unsigned char>((sum[k] + n / 2) / n);
    return true;
}

bool KOVGLSupport::StorePicture(std::vector<unsigned char>& rgba, bool premultiplied) const {
    // Done after averaging, not per pass: premultiplied samples weigh each colour by its alpha, so
    // clear samples do not tint the average.
    if (premultiplied)
        KOVGLUnpremultiply(rgba);
    return KOVGLStorePicture(rgba, IsMirroringActive() != 0, *_target);
}

bool KOVGLSupport::ReadPendingPicture() const {
    // An RGBA target the right way round takes the read-back itself: a tile of a poster is
    // then written once, not read into a buffer of its own, copied and freed.
    unsigned char* pixels = _target->GetPixelsToModify();
    // A mirrored picture or another pixel format needs a conversion, and an image without
    // modifiable pixels has nowhere to read into; these take the longer way through StorePicture.
    if (pixels && _target->GetFormat() == KOVPixelFormatRGBA && IsMirroringActive() == 0) {
        _pending->Read(pixels);
        if (_pending->IsPremultiplied())
            KOVGLUnpremultiply(pixels, _target->GetByteCount());
        return true;
    }
    std::vector<unsigned char> rgba;
    _pending->Read(rgba);
    return StorePicture(rgba, _pending->IsPremultiplied());
}

// A host under a memory limit must see a failed draw, not die of an exception thrown through
// its own code: each half catches what running short throws.
void KOVGLSupport::Draw() {
    // StartDraw sends jittered supports back here, and this branch calls it only without jitter,
    // so the two cannot call each other endlessly. If the start fails with nothing pending,
    // FinishDraw returns at once and the failure stays recorded.
    if (GetNbJitteringSamples() <= 0) {
        StartDraw();
        FinishDraw();
        return;
    }
    // Stays false when either step fails or an exception cuts them short, so one line after the
    // handlers records every outcome.
    bool drawn = false;
    try {
        std::vector<unsigned char> rgba;
        drawn = RenderJitteredPicture(rgba) && StorePicture(rgba, KOVGLIsTransparent(MakeOptions()));
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    KOVGLReportErrors("drawing a support's picture");
    SetLastDrawFailed(!drawn);
}

void KOVGLSupport::StartDraw() {
    if (GetNbJitteringSamples() > 0) {
        Draw();
        return;
    }
    bool started = false;
    try {
        KOVGLContext* context = KOVGLContext::Get();
        if (context && context->MakeCurrent()) {
            _pending.reset(); // a draw started again replaces the one not finished
            KOVGLStatistics::CountDraw();
            _pending = context->Renderer().Start(_target->GetWidth(), _target->GetHeight(), LayOutViews(),
                                                 MakeOptions());
            // A null picture counts as a failed start, and FinishDraw will then leave that result
            // as it is.
            started = _pending != nullptr;
        }
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    KOVGLReportErrors("drawing a support's picture");
    SetLastDrawFailed(!started);
}

void KOVGLSupport::FinishDraw() {
    if (!_pending)
        return; // nothing started, or drawn at once: LastDrawFailed tells already
    bool drawn = false;
    try {
        KOVGLContext* context = KOVGLContext::Get();
        if (context && context->MakeCurrent())
            drawn = ReadPendingPicture();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // Dropped after a failure too: a picture is read back at most once, and a second FinishDraw
    // does nothing.
    _pending.reset();
    KOVGLReportErrors("reading a support's picture back");
    SetLastDrawFailed(!drawn);
}

// Reads the picture straight into a rectangle of a larger image, without passing through the
// target. A false result leaves the pending picture in place, so the caller can still use
// FinishDraw and copy from the target.
bool KOVGLSupport::FinishDrawInto(KOVPixelImage& image, int column, int line, int width, int height) {
    unsigned char* pixels = image.GetPixelsToModify();
    // The room left is found by subtraction, which cannot overflow once column and line are known
    // not to be negative: in an image 100 wide, column 80 takes a width of 20 but not 21.
    if (!_pending || !pixels || image.GetFormat() != KOVPixelFormatRGBA || IsMirroringActive() != 0 ||
        width < 1 || height < 1 || width > _target->GetWidth() || height > _target->GetHeight() ||
        column < 0 || line < 0 || width > image.GetWidth() - column || height > image.GetHeight() - line)
        return false;
    KOVGLContext* context = KOVGLContext::Get();
    if (!context || !context->MakeCurrent())
        return false;
    const size_t rowBytes = static_cast<size_t>(image.GetWidth()) * 4;
    unsigned char* corner = pixels + static_cast<size_t>(line) * rowBytes + static_cast<size_t>(column) * 4;
    _pending->Read(corner, width, height, image.GetWidth());
    // Goes row by row because the bytes between two rows of the rectangle belong to other parts of
    // the image and must stay untouched.
    if (_pending->IsPremultiplied())
        for (int k = 0; k < height; ++k)
            KOVGLUnpremultiply(corner + static_cast<size_t>(k) * rowBytes, static_cast<size_t>(width) * 4);
    _pending.reset();
    KOVGLReportErrors("reading a support's picture back");
    SetLastDrawFailed(false);
    return true;
}
