/*
 * Draws by filling rectangles in a pixel image, with no device behind it. A window support makes
 * its own picture, and an offscreen one shares a caller's image but keeps the window's layout
 * size, so viewports laid out for the window can be placed on a target of another size. Each draw
 * clears the whole target first, then paints one block per viewpoint it can place.
 */
#include "KOVNullSupport.h"

#include "KOVNullBackend.h"
#include "KOVPixelImage.h"
#include "KOVViewpoint.h"
#include "KOVVisInfiniteEnvPrintOverload.h"

#include <algorithm>
#include <new>

namespace {

// One pixel of the target's format from 0xRRGGBB and an alpha; grey as the image's own
// conversion makes it (Rec. 601 luma).
void FillRect(KOVPixelImage& target, int x0, int y0, int width, int height, uint32_t rgb, int alpha) {
    const int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF),
              b = static_cast<int>(rgb & 0xFF);
    const unsigned char pixel[4] = {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                    static_cast<unsigned char>(b), static_cast<unsigned char>(alpha)};
    // The 500 rounds to the nearest level: pure red gives (76245 + 500) / 1000 = 76.
    const unsigned char grey = static_cast<unsigned char>((299 * r + 587 * g + 114 * b + 500) / 1000);
    const int bytes = target.GetBytesPerPixel();
    // The far edges come from the unclamped origin, so they must be worked out before x0 and y0
    // are raised to 0. With x0 = -10 and width 30, x1 is 20 and columns 0 to 19 are filled;
    // clamping first would fill 30. An empty or outside rectangle leaves the loops with nothing to
    // do.
    const int x1 = std::min(x0 + width, target.GetWidth()), y1 = std::min(y0 + height, target.GetHeight());
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    unsigned char* pixels = target.GetPixelsToModify();
    for (int y = y0; y < y1; ++y) {
        unsigned char* line = pixels + (static_cast<size_t>(y) * target.GetWidth() + x0) * bytes;
        for (int x = x0; x < x1; ++x, line += bytes) {
            if (bytes == 1)
                *line = grey;
            else
                std::copy(pixel, pixel + bytes, line);
        }
    }
}

} // namespace

KOVNullSupport* KOVNullSupport::CreateWindowSupport(int width, int height) {
    if (width < 1 || height < 1)
        return nullptr;
    auto* picture = new (std::nothrow) KOVPixelImage(width, height, KOVPixelFormatRGBA);
    if (!picture)
        return nullptr;
    KOVNullSupport* support = nullptr;
    // An image whose pixels could not be had is still an object with a failed format, so it has to
    // be released like a good one.
    if (picture->GetFormat() != KOVPixelFormatFailed)
        support =
            new (std::nothrow) KOVNullSupport(picture, static_cast<float>(width), static_cast<float>(height));
    // Gives up the creator's reference. The support took its own in the constructor; without a
    // support this was the last one.
    picture->Release();
    return support;
}

KOVNullSupport::KOVNullSupport(KOVPixelImage* target, float layoutWidth, float layoutHeight)
    : KOVSupport(static_cast<float>(target->GetWidth()), static_cast<float>(target->GetHeight())),
      _target(target), _layoutWidth(layoutWidth), _layoutHeight(layoutHeight) {
    _target->AddRef();
}

KOVNullSupport::~KOVNullSupport() {
    _target->Release();
}

KOVSupport* KOVNullSupport::CreateOffscreenSupport(KOVPixelImage* target, int /*optimised*/) {
    // Passes on the window's layout size, not the target's: the scale from viewport to tile
    // depends on the difference.
    auto* support = new (std::nothrow) KOVNullSupport(target, _layoutWidth, _layoutHeight);
    if (!support)
        return nullptr;
    try {
        support->CopyDrawingStateFrom(*this);
    } catch (const std::bad_alloc&) {
        // Running out of memory while copying the state is turned into the same null result as a
        // failed allocation, and the half-made support is not leaked.
        support->Release();
        return nullptr;
    }
    support->SetNbJitteringSamples(GetNbJitteringSamples());
    return support;
}

void KOVNullSupport::Draw() {
    const int width = _target->GetWidth(), height = _target->GetHeight();
    // The uniform background a capture asks for, else transparent black.
    uint32_t background = 0;
    int alpha = 0;
    if (KOVVisInfiniteEnvPrintOverload* overload = GetBackgroundOverload()) {
        int r = 0, g = 0, b = 0;
        overload->GetUniformBackgroundColor(r, g, b, alpha);
        background = static_cast<uint32_t>(r & 0xFF) << 16 | static_cast<uint32_t>(g & 0xFF) << 8 |
                     static_cast<uint32_t>(b & 0xFF);
    }
    FillRect(*_target, 0, 0, width, height, background, alpha);
    // Viewpoints are painted in list order, so a later one covers an earlier one where they
    // overlap. One that cannot be placed leaves the background showing.
    for (KOVViewpoint* viewpoint : Viewpoints()) {
        int x = 0, y = 0, w = 0, h = 0;
        if (PlaceViewpoint(*viewpoint, width, height, _layoutWidth, _layoutHeight, x, y, w, h))
            FillRect(*_target, x, y, w, h, KOVNullCameraColour(*viewpoint), 255);
    }
    SetLastDrawFailed(false);
}
