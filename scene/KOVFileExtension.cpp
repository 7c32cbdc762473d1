/*
 * Tests whether a path ends in a given suffix, lowering only the path's letters, so the suffix
 * must come in lower case.
 */
#include "KOVFileExtension.h"

#include <cctype>
#include <cstring>

bool KOVHasExtension(const std::string& path, const char* extension) {
    const size_t n = std::strlen(extension);
    if (path.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != extension[i])
            return false;
    return true;
}
