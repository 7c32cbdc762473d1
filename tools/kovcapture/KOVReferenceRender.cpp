/*
 * Draws the viewer's contents in one pass into an offscreen picture of the frame's full size. The
 * picture is allocated first, a support made from the viewer's own draws into it, and the result
 * is converted, cut and resampled. Each failure returns null with a reason, and the references
 * held so far are given back by their holders.
 */
#include "KOVReferenceRender.h"

#include "KOVSupport.h"
#include "KOVViewer.h"
#include "KOVVisInfiniteEnvPrintOverload.h"

namespace {

void PrepareSupport(KOVSupport& offscreen, const KOVSupport& source, const KOVCaptureOptions& o) {
    if (o.uniformBackground) {
        KOVRef<KOVVisInfiniteEnvPrintOverload> overload(KOVVisInfiniteEnvPrintOverload::Create());
        if (overload) {
            // Components from 0 to 1 become 0 to 255 by truncation, so 0.5 gives 127. The last
            // argument is the alpha: 0 for a transparent background.
            overload->SetUniformBackgroundMode(
                static_cast<int>(o.background[0] * 255), static_cast<int>(o.background[1] * 255),
                static_cast<int>(o.background[2] * 255), o.transparentBackground ? 0 : 255);
            offscreen.SetBackgroundOverload(overload.get());
        }
        offscreen.ActivateMirroring(0);
    }
    offscreen.SetNbJitteringSamples(0);
    offscreen.SetBlankingPolygonMode(o.textBlanking);
    offscreen.SetSecondProjectionParameter(source.GetSecondProjectionParameter());
}

} // namespace

KOVPixelImage* KOVRenderReference(KOVViewer& viewer, const KOVCaptureOptions& options,
                                  const KOVPictureFrame& frame, std::string& error) {
    KOVSupport* source = viewer.GetSupport();
    const std::string size = std::to_string(frame.fullWidth) + "x" + std::to_string(frame.fullHeight);
    if (!source) {
        error = "--reference: the viewer has no drawing support";
        return nullptr;
    }
    KOVRef<KOVPixelImage> picture(new KOVPixelImage(frame.fullWidth, frame.fullHeight, KOVPixelFormatRGBA));
    // A failed allocation shows in the format, not as a null pointer, so it has to be tested
    // before anything draws into the picture.
    if (picture->GetFormat() == KOVPixelFormatFailed) {
        error = "--reference: not enough memory for one " + size + " picture (" +
                std::to_string(KOVPictureBytes(frame.fullWidth, frame.fullHeight, KOVPixelFormatRGBA) >> 20) +
                " MiB)";
        return nullptr;
    }
    // An offscreen support lays the window's viewports out at its own size: every viewpoint
    // lands in its area of the full picture, scaled as the capture places it.
    KOVRef<KOVSupport> offscreen(createSupport(source, picture.get(), nullptr, 1));
    if (!offscreen) {
        error = "--reference: OpenGL cannot draw " + size + " pixels in one pass; ask for a smaller --size";
        return nullptr;
    }
    PrepareSupport(*offscreen, *source, options);
    offscreen->Draw();
    // The support draws into this picture, so it is let go before the picture is converted or
    // replaced.
    offscreen.Reset();
    const int code = KOVFormatCodeOf(options.imageFormat);
    if (code != KOVPixelFormatRGBA)
        picture->ChangeFormat(code);
    // The cut may put another object in `picture`, so the reference is detached for the caller
    // only afterwards.
    KOVCutAndResample(picture, frame);
    return picture.Detach();
}
