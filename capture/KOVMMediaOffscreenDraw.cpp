/*
 * Sets up an offscreen support and starts its drawing on construction; one of the two finishing
 * calls then ends the drawing and reads the support's failure flag.
 */
#include "KOVMMediaOffscreenDraw.h"

#include "KOVSupport.h"

KOVMMediaOffscreenDraw::KOVMMediaOffscreenDraw(KOVSupport* drawing, KOVPixelImage* target, int blankingMode,
                                               int optimised, float secondProjection)
    : _offscreen(createSupport(drawing, target, nullptr, optimised)) {
    if (!_offscreen)
        return;
    // A pending refresh is traded for an update flag before StartDraw, so this drawing carries it
    // out.
    if (_offscreen->GetPendingSpritesMapsFlag()) {
        _offscreen->SetPendingSpritesMapsFlag(0);
        _offscreen->SetUpdateSpritesMapsFlag(1);
    }
    _offscreen->SetNbJitteringSamples(0);
    _offscreen->SetBlankingPolygonMode(blankingMode);
    _offscreen->SetSecondProjectionParameter(secondProjection);
    _offscreen->StartDraw();
}

bool KOVMMediaOffscreenDraw::Finish() {
    if (!_offscreen)
        return true;
    _offscreen->FinishDraw();
    return !_offscreen->LastDrawFailed();
}

bool KOVMMediaOffscreenDraw::FinishInto(KOVPixelImage& image, int column, int line, int width, int height,
                                        bool& drawn) {
    // On false `drawn` is left unset and the drawing is still open, so the caller must go on to
    // Finish.
    if (!_offscreen || !_offscreen->FinishDrawInto(image, column, line, width, height))
        return false;
    drawn = !_offscreen->LastDrawFailed();
    return true;
}

bool KOVMMediaDrawOffscreen(KOVSupport* drawing, KOVPixelImage* target, int blankingMode, int optimised,
                            float secondProjection) {
    // The temporary lives until Finish has returned, so the support is released only after the
    // drawing ends.
    return KOVMMediaOffscreenDraw(drawing, target, blankingMode, optimised, secondProjection).Finish();
}
