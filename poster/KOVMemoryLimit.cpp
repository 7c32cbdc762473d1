#include "KOVMemoryLimit.h"

#include <cstdio>
#include <sys/resource.h>

uint64_t KOVAddressSpaceLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    return static_cast<uint64_t>(limit.rlim_cur);
}

std::string KOVAddressSpaceLimitText() {
    const uint64_t limit = KOVAddressSpaceLimit();
    if (limit == 0)
        return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(limit) / (1024.0 * 1024.0));
    return std::string("the address-space limit of ") + text + " (ulimit -v)";
}

std::string KOVNoImageText() {
    const std::string limit = KOVAddressSpaceLimitText();
    if (!limit.empty())
        return "the capture gave no image: memory ran short within " + limit;
    return "the capture gave no image (OpenGL could not draw it, or memory ran short while it ran)";
}
