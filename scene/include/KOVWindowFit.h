#pragma once

// How kovcapture sizes the viewer's drawing area for a request. Pure arithmetic, so the choice
// can be checked without a viewer.

// The drawing area that frames a width x height request anew: the request's proportions and
// about `area` pixels (the default window's), each side kept within [minSide, maxSide]. A
// request in the proportions of a window of that area gets that window back.
void KOVFramedWindow(int width, int height, double area, int minSide, int maxSide, int& windowWidth,
                     int& windowHeight);

// True when a w x h picture of an aw x ah area shows it in its own proportions, up to the
// rounding of a side to whole pixels; otherwise the capture stretches the area.
bool KOVSameProportions(int aw, int ah, int w, int h);
