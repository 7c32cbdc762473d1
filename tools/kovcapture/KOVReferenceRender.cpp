#include "KOVReferenceRender.h"

#include "KOVSupport.h"
#include "KOVViewer.h"
#include "KOVViewpoint.h"
#include "KOVVisInfiniteEnvPrintOverload.h"

#include <vector>

namespace {

// Scales every viewpoint's GL viewport from the window to the full picture, with the same
// integer rounding as the capture's placement of each viewpoint's picture, and puts the
// window's viewports back when it goes.
class ScaledViewports {
public:
    ScaledViewports(KOVSupport& support, const KOVPictureFrame& f) {
        const auto gw = static_cast<float>(f.graphicWidth), gh = static_cast<float>(f.graphicHeight);
        const int64_t W = f.fullWidth, H = f.fullHeight, gwI = f.graphicWidth, ghI = f.graphicHeight;
        for (int i = 0; i < support.GetViewpointCount(); ++i) {
            KOVViewpoint* vp = support.GetViewpoint(i);
            Saved saved{vp, {0, 0, 0, 0}};
            vp->GetGLViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
            int x = saved.viewport[0], y = saved.viewport[1], w = saved.viewport[2], h = saved.viewport[3];
            if (w < 1 || h < 1) {
                x = y = 0;
                w = f.graphicWidth;
                h = f.graphicHeight;
            }
            const auto x0 = static_cast<int>(x * W / gwI);
            const auto top = static_cast<int>((ghI - h - y) * H / ghI);
            const auto scaledW = static_cast<int>(static_cast<float>(W) / gw * static_cast<float>(w));
            const auto scaledH = static_cast<int>(static_cast<float>(H) / gh * static_cast<float>(h));
            vp->SetGLViewport(x0, static_cast<int>(H) - top - scaledH, scaledW, scaledH);
            _saved.push_back(saved);
        }
    }
    ~ScaledViewports() {
        for (const Saved& s : _saved)
            s.viewpoint->SetGLViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    }
    ScaledViewports(const ScaledViewports&) = delete;
    ScaledViewports& operator=(const ScaledViewports&) = delete;

private:
    struct Saved {
        KOVViewpoint* viewpoint;
        int viewport[4];
    };
    std::vector<Saved> _saved;
};

void PrepareSupport(KOVSupport& offscreen, const KOVSupport& source, const KOVCaptureOptions& o) {
    if (o.uniformBackground) {
        KOVCaptureRef<KOVVisInfiniteEnvPrintOverload> overload(KOVVisInfiniteEnvPrintOverload::Create());
        if (overload) {
            overload->SetUniformBackgroundMode(static_cast<int>(o.background[0] * 255),
                                               static_cast<int>(o.background[1] * 255),
                                               static_cast<int>(o.background[2] * 255), 255);
            offscreen.SetBackgroundOverload(overload.get());
        }
        offscreen.ActivateMirroring(0);
    }
    offscreen.SetNbJitteringSamples(0);
    offscreen.SetBlankingPolygonMode(o.textBlanking);
    offscreen.SetSecondProjectionParameter(source.GetSecondProjectionParameter());
}

} // namespace

KOVPixelImage* KOVRenderReference(KOVViewer& viewer, const KOVCaptureOptions& options, const KOVPictureFrame& frame,
                                  std::string& error) {
    KOVSupport* source = viewer.GetSupport();
    const std::string size = std::to_string(frame.fullWidth) + "x" + std::to_string(frame.fullHeight);
    if (!source) {
        error = "--reference: the viewer has no drawing support";
        return nullptr;
    }
    KOVCaptureRef<KOVPixelImage> picture(new KOVPixelImage(frame.fullWidth, frame.fullHeight, KOVPixelFormatRGBA));
    if (picture->GetFormat() == KOVPixelFormatFailed) {
        error = "--reference: not enough memory for one " + size + " picture (" +
                std::to_string(KOVPictureBytes(frame.fullWidth, frame.fullHeight, KOVPixelFormatRGBA) >> 20) +
                " MiB)";
        return nullptr;
    }
    {
        ScaledViewports scaled(*source, frame);
        KOVCaptureRef<KOVSupport> offscreen(createSupport(source, picture.get(), nullptr, 1));
        if (!offscreen) {
            error = "--reference: OpenGL cannot draw " + size + " pixels in one pass; ask for a smaller --size";
            return nullptr;
        }
        PrepareSupport(*offscreen, *source, options);
        offscreen->Draw();
    }
    const int code = KOVFormatCodeOf(options.imageFormat);
    if (code != KOVPixelFormatRGBA)
        picture->ChangeFormat(code);
    KOVCutAndResample(picture, frame);
    return picture.Detach();
}
