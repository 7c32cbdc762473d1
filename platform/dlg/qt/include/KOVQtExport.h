#pragma once

// Symbols of the Qt dialog backend library, marked as the platform's are.
#if defined(__GNUC__)
#define KOV_QT_API __attribute__((visibility("default")))
#else
#define KOV_QT_API
#endif
