/*
 * Words the messages for captures that run out of memory, and reads the process's address-space
 * limit so that they can name it when one is set.
 */
#include "KOVMemoryLimit.h"

#include "KOVCapturePicture.h"

#include <cstdio>
#include <sys/resource.h>

// Zero stands for both "unlimited" and "could not be read", so callers treat the two alike. The
// value is the soft limit.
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

namespace {

// Small amounts are given in bytes, since one decimal of a MiB would show them as 0.0; 1572864
// reads "1.5 MiB".
std::string Mib(uint64_t bytes) {
    if (bytes < 1024 * 1024)
        return std::to_string(bytes) + " bytes";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

} // namespace

// The free memory quoted is measured while the text is built.
std::string KOVMemoryShortText(const std::string& what, uint64_t needed, const std::string& remedy) {
    const std::string limit = KOVAddressSpaceLimitText();
    return "not enough free memory to " + what + ": it needs more than " + Mib(needed) + " free, " +
           Mib(KOVAvailableMemory()) + " are available" + (limit.empty() ? "" : " within " + limit) + "; " +
           remedy;
}
