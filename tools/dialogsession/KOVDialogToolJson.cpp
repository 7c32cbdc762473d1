#include "KOVDialogToolJson.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

nlohmann::ordered_json KOVDialogToolFloat(float iValue) {
    if (!std::isfinite(iValue))
        return nullptr;
    // The shortest double that prints back as these 9 digits is what the JSON writer emits.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(iValue));
    return std::strtod(text, nullptr);
}
