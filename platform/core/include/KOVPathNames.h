#pragma once

#include <string>

// The folder a path names its file in ("." for a bare name, "/" for a file at the root), and
// the file's own name: what every writer needs to put a temporary beside its file.
inline std::string KOVDirectoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

inline std::string KOVBaseNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
