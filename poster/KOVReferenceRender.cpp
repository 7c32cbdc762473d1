/*
 * Draws the full picture in a single pass per viewpoint instead of in tiles. Each viewpoint is
 * cloned into an offscreen support of its own and drawn over the part of the picture it covers.
 * Parts smaller than the picture are drawn into an image of their own and then placed. When all
 * are in, the picture is converted to the requested format, cut and resampled to the frame, and
 * passed to the caller, who then owns the reference.
 */
#include "KOVReferenceRender.h"

#include "KOVMMediaComposition.h"
#include "KOVMMediaFullPicture.h"
#include "KOVPixelScale.h"
#include "KOVSupport.h"
#include "KOVTileAssembly.h"
#include "KOVViewer.h"
#include "KOVViewpoint.h"
#include "KOVVisInfiniteEnvPrintOverload.h"

#include <vector>

namespace {

void PrepareSupport(KOVSupport& offscreen, const KOVCaptureOptions& o, float pixelScale, float sizeScale) {
    if (o.uniformBackground) {
        KOVRef<KOVVisInfiniteEnvPrintOverload> overload(KOVVisInfiniteEnvPrintOverload::Create());
        if (overload) {
            // Colour parts are scaled to bytes and truncated, so 0.5 gives 127. The last value is
            // the opacity: 0 for a transparent background, 255 otherwise.
            overload->SetUniformBackgroundMode(
                static_cast<int>(o.background[0] * 255), static_cast<int>(o.background[1] * 255),
                static_cast<int>(o.background[2] * 255), o.transparentBackground ? 0 : 255);
            offscreen.SetBackgroundOverload(overload.get());
        }
        offscreen.ActivateMirroring(0);
    }
    offscreen.SetNbJitteringSamples(0);
    offscreen.SetBlankingPolygonMode(o.textBlanking);
    offscreen.SetSecondProjectionParameter(pixelScale);
    offscreen.SetScreenSizeScale(sizeScale);
}

// Draws one viewpoint alone over the whole of `target`, its pixels `pixelScale` times as wide
// as high and its screen sizes `sizeScale` times the window's: a copy of its camera given the
// whole area, in an offscreen support of the source's that draws nothing else.
bool DrawAlone(KOVSupport& source, const KOVViewpoint& viewpoint, KOVPixelImage& target,
               const KOVCaptureOptions& o, float pixelScale, float sizeScale) {
    KOVRef<KOVSupport> offscreen(createSupport(&source, &target, nullptr, 1));
    if (!offscreen)
        return false;
    // Index 0 is removed each time because the list shrinks with every removal. Whatever the new
    // support came with has to go, so that only the clone added below is drawn.
    while (offscreen->GetViewpointCount() > 0)
        offscreen->RemoveViewpoint(offscreen->GetViewpoint(0));
    KOVRef<KOVViewpoint> alone(viewpoint.FullClone());
    // Four zeros stand for the whole area, so the clone fills the target wherever the original
    // sits in the window. Only the clone is changed.
    alone->SetGLViewport(0, 0, 0, 0);
    offscreen->AddViewpoint(alone.get(), 0);
    PrepareSupport(*offscreen, o, pixelScale, sizeScale);
    offscreen->Draw();
    return true;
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
    const int W = frame.fullWidth, H = frame.fullHeight, gw = frame.graphicWidth, gh = frame.graphicHeight;
    KOVRef<KOVPixelImage> picture(KOVMMediaNewComposition(W, H, KOVPixelFormatRGBA));
    if (!picture) {
        // The shift turns bytes into whole MiB, rounded down: 50,000,000 bytes are reported as 47.
        error = "--reference: not enough memory for one " + size + " picture (" +
                std::to_string(KOVPictureBytes(W, H, KOVPixelFormatRGBA) >> 20) + " MiB)";
        return nullptr;
    }
    const std::string tooLarge =
        "--reference: OpenGL cannot draw " + size + " pixels in one pass; ask for a smaller --size";
    const double windowScale = KOVPixelScale(source->GetSecondProjectionParameter());
    std::vector<KOVViewpoint*> viewpoints;
    for (int i = 0; i < source->GetViewpointCount(); ++i)
        viewpoints.push_back(source->GetViewpoint(i));
    for (KOVViewpoint* viewpoint : viewpoints) {
        int x = 0, y = 0, w = 0, h = 0;
        viewpoint->GetGLViewport(x, y, w, h);
        // The same convention as in DrawAlone: a viewport of four zeros covers the window, and its
        // real size is needed for the divisions below.
        if (x == 0 && y == 0 && w == 0 && h == 0) {
            w = gw;
            h = gh;
        }
        // Each viewpoint fills the part of the full picture the capture gives it, its own area
        // of the window stretched to that part when the proportions differ.
        const KOVMMediaFullPicture::Piece piece = KOVMMediaFullPicture::PieceOf(x, y, w, h, W, H, gw, gh);
        // Skips viewpoints with nothing to draw and keeps the divisions by the window and piece
        // sizes below away from zero.
        if (piece.width < 1 || piece.height < 1 || w < 1 || h < 1)
            continue;
        // Horizontal stretch over vertical stretch, times the window's own scale. A 400 by 300
        // area drawn as 1600 by 600 is stretched 4 times across and 2 times up, which doubles the
        // scale; equal stretches leave it unchanged.
        const float pixelScale = static_cast<float>(windowScale * (static_cast<double>(piece.width) / w) /
                                                    (static_cast<double>(piece.height) / h));
        // A piece as large as the picture is drawn straight into it, which saves a second image
        // and the placing afterwards.
        const bool whole = piece.width == W && piece.height == H;
        KOVRef<KOVPixelImage> part(whole ? picture.get()
                                         : new KOVPixelImage(piece.width, piece.height, KOVPixelFormatRGBA));
        if (whole)
            part->AddRef(); // the picture keeps its own reference
        // A failed allocation shows in the image's format, not as a null pointer.
        if (part->GetFormat() == KOVPixelFormatFailed) {
            error = "--reference: not enough memory for a " + std::to_string(piece.width) + "x" +
                    std::to_string(piece.height) + " viewpoint";
            return nullptr;
        }
        // Screen sizes at the viewpoint's vertical magnification, as the library scales its tiles.
        const float sizeScale =
            options.scaleScreenSizes
                ? source->GetScreenSizeScale() * static_cast<float>(piece.height) / static_cast<float>(h)
                : source->GetScreenSizeScale();
        if (!DrawAlone(*source, *viewpoint, *part, options, pixelScale, sizeScale)) {
            error = tooLarge;
            return nullptr;
        }
        // The piece is placed by its column and its bottom line.
        if (!whole)
            KOVPlaceTile(*picture, *part, piece.column, piece.bottomLine);
    }
    // Converted only now because the pieces are RGBA, like the picture they are placed into.
    const int code = KOVFormatCodeOf(options.imageFormat);
    if (code != KOVPixelFormatRGBA)
        picture->ChangeFormat(code);
    KOVCutAndResample(picture, frame);
    // Gives the reference to the caller; the error returns above release the picture through its
    // KOVRef instead.
    return picture.Detach();
}
