#include "KOVMMediaComposition.h"

#include "KOVPixelImage.h"

#include <cstring>

KOVPixelImage* KOVMMediaNewComposition(int width, int height, int code) {
    auto* picture = new KOVPixelImage(width, height, code);
    if (picture->GetFormat() == KOVPixelFormatFailed || !picture->GetPixelsToModify()) {
        picture->Release();
        return nullptr;
    }
    std::memset(picture->GetPixelsToModify(), 0, picture->GetByteCount());
    return picture;
}
