#pragma once

class KOVPixelImage;

// A new picture of width x height in the format `code`, every byte cleared (the parts no tile
// covers stay black and transparent), that tiles are composed into; the caller owns one
// reference. Null when its pixels cannot be allocated. The memory rule is the caller's to ask
// first (KOVMMediaMemoryHolds).
KOVPixelImage* KOVMMediaNewComposition(int width, int height, int code);
