#include "KOVMMediaComposition.h"

#include "KOVPixelImage.h"

#include <cstring>

KOVPixelImage* KOVMMediaNewComposition(int width, int height, int code) {
    auto* picture = new KOVPixelImage(width, height, code);
    if (picture->GetFormat() == KOVPixelFormatFailed || !picture->GetPixelsToModify()) {
        picture->Release();
        return nullptr;
    }
    // A new image is zeroed already (untouched pages): clearing it again would write the whole
    // picture once more before the first tile is placed.
    return picture;
}
