/*
 * Gives window supports that need no graphics device and turns a viewpoint's camera into a fill
 * colour. The backend object hands window creation on to the null support, whose drawing calls
 * back into the colour function here for each viewpoint it places. The colour hashes the zoom and
 * then the fields of the 3D or 2D camera, in a fixed order.
 */
#include "KOVNullBackend.h"

#include "KOV2DViewpoint.h"
#include "KOV3DViewpoint.h"
#include "KOVNullSupport.h"
#include "KOVVisBackend.h"

#include <cstring>

namespace {

class KOVNullBackend : public KOVVisBackend {
public:
    KOVSupport* CreateWindowSupport(int width, int height) override {
        return KOVNullSupport::CreateWindowSupport(width, height);
    }
    void GetMaxPBufferSize(int& width, int& height) override {
        width = 0;
        height = 0;
    }
};

// FNV-1a over the bytes of each value: stable across runs and platforms of one byte order.
class CameraHash {
public:
    // Hashes the raw bytes, so 0.0f and -0.0f count as different values. Pass plain scalars one at
    // a time: padding inside a struct would make the result unpredictable.
    template <typename T> void Add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char byte : bytes)
            _hash = (_hash ^ byte) * 16777619u;
    }
    uint32_t Value() const { return _hash; }

private:
    uint32_t _hash = 2166136261u;
};

} // namespace

KOVVisBackend* KOVGetNullVisBackend() {
    static KOVNullBackend backend;
    return &backend;
}

uint32_t KOVNullCameraColour(const KOVViewpoint& viewpoint) {
    CameraHash hash;
    hash.Add(viewpoint.GetZoom());
    if (viewpoint.IsAKindOf(KOV3DViewpoint::ClassName())) {
        const KOV3DPictureFrame frame = static_cast<const KOV3DViewpoint&>(viewpoint).GetPictureFrame();
        for (int i = 0; i < 3; ++i) {
            hash.Add(frame.origin[i]);
            hash.Add(frame.forward[i]);
            hash.Add(frame.up[i]);
        }
        hash.Add(frame.centerX);
        hash.Add(frame.centerY);
        hash.Add(frame.halfHeight);
        hash.Add(frame.perspective);
    } else if (viewpoint.IsAKindOf(KOV2DViewpoint::ClassName())) {
        const auto& flat = static_cast<const KOV2DViewpoint&>(viewpoint);
        hash.Add(flat.GetOrigin().x);
        hash.Add(flat.GetOrigin().y);
        hash.Add(flat.GetBaseHeight());
        hash.Add(flat.GetAnchor());
    }
    // Folded to 24 bits; 0 is the background's, so it moves to 1.
    const uint32_t colour = (hash.Value() ^ (hash.Value() >> 24)) & 0xFFFFFFu;
    // The fold XORs the top byte into the lowest: a hash of 0xAB000012 gives 0x12 ^ 0xAB, so the
    // colour is 0x0000B9.
    return colour ? colour : 1u;
}
