#pragma once

#include "KOVRef.h"

class KOVPixelImage;
class KOVSupport;

// Draws the drawing support's viewpoints, as the cameras stand when it is made, once into
// target through a new offscreen support made for it (released when this dies): sprites maps
// refreshed when pending, no jittering, the grab's text blanking, and `secondProjection` as
// the horizontal pixel scale. The drawing starts here and ends at Finish, so that the caller
// can move the cameras and start another one in between.
class KOVMMediaOffscreenDraw {
public:
    KOVMMediaOffscreenDraw(KOVSupport* drawing, KOVPixelImage* target, int blankingMode, int optimised,
                           float secondProjection);

    // Waits for the picture. False when the support could not draw (memory ran short): the
    // target holds no picture then. No support for the target is no failure: nothing is drawn
    // and the target stays as it was made.
    bool Finish();
    // Finish, with the picture's lower-left width x height pixels put straight into an RGBA
    // image at column, line instead of into the target, when the support can: true then, and
    // `drawn` tells what Finish would. False, with nothing done, when it cannot.
    bool FinishInto(KOVPixelImage& image, int column, int line, int width, int height, bool& drawn);
    // False when no support could be made for the target: nothing is drawn into it.
    bool IsDrawing() const { return static_cast<bool>(_offscreen); }

private:
    KOVRef<KOVSupport> _offscreen;
};

// Start and finish at once.
bool KOVMMediaDrawOffscreen(KOVSupport* drawing, KOVPixelImage* target, int blankingMode, int optimised,
                            float secondProjection);
