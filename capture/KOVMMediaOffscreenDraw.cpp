#include "KOVMMediaOffscreenDraw.h"

#include "KOVRef.h"
#include "KOVSupport.h"

bool KOVMMediaDrawOffscreen(KOVSupport* drawing, KOVPixelImage* target, int blankingMode, int optimised,
                            float secondProjection) {
    KOVRef<KOVSupport> offscreen(createSupport(drawing, target, nullptr, optimised));
    if (!offscreen)
        return true;
    if (offscreen->GetPendingSpritesMapsFlag()) {
        offscreen->SetPendingSpritesMapsFlag(0);
        offscreen->SetUpdateSpritesMapsFlag(1);
    }
    offscreen->SetNbJitteringSamples(0);
    offscreen->SetBlankingPolygonMode(blankingMode);
    offscreen->SetSecondProjectionParameter(secondProjection);
    offscreen->Draw();
    return !offscreen->LastDrawFailed();
}
