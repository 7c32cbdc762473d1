#include "KOVSupport.h"
#include "KOVSystem.h"
#include "KOVVisBackend.h"

#include <cstdlib>

namespace {
// "WxH" with two positive whole numbers; anything else is not a size.
bool ParseSize(const char* text, int& width, int& height) {
    char* end = nullptr;
    const long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X'))
        return false;
    const char* second = end + 1;
    const long h = std::strtol(second, &end, 10);
    if (end == second || *end != '\0' || w < 1 || h < 1 || w > 1L << 30 || h > 1L << 30)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}
} // namespace

// The test aid is the platform's, not the backend's: it must hold whatever renders.
void GetMaxPBufferSize(int& width, int& height) {
    if (const char* text = KOVGetEnv("KOV_MAX_PBUFFER_SIZE"))
        if (ParseSize(text, width, height))
            return;
    width = 0;
    height = 0;
    if (KOVVisBackend* backend = KOVGetVisBackend())
        backend->GetMaxPBufferSize(width, height);
}
