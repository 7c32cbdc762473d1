#pragma once

#include <string>

// Whether `path` ends in `extension` (given in lower case, with its dot), whatever the case of
// the path's letters: "Part.STL" has the extension ".stl".
bool KOVHasExtension(const std::string& path, const char* extension);
