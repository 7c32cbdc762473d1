#pragma once

// Symbols of the host platform libraries. The platform is built with default visibility; the
// macro marks what callers are meant to use and keeps the door open for a hidden build.
#if defined(__GNUC__)
#define KOV_PLATFORM_API __attribute__((visibility("default")))
#else
#define KOV_PLATFORM_API
#endif
