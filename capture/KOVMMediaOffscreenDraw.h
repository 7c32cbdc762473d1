#pragma once

class KOVPixelImage;
class KOVSupport;

// Draws the drawing support's viewpoints, as the cameras now stand, once into target through a
// new offscreen support made for it (released before returning): sprites maps refreshed when
// pending, no jittering, the grab's text blanking, and `secondProjection` as the horizontal
// pixel scale. False when the support could not draw (memory ran short): the target holds no
// picture then. No support for the target is no failure: nothing is drawn and the target stays
// as it was made.
bool KOVMMediaDrawOffscreen(KOVSupport* drawing, KOVPixelImage* target, int blankingMode, int optimised,
                            float secondProjection);
