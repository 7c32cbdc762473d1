#pragma once

#include <sstream>
#include <string>
#include <vector>

// The parts between the separators; a trailing separator gives a last empty part, so "1,2,"
// is three parts and a value left out is seen, not dropped.
inline std::vector<std::string> KOVSplitText(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.push_back("");
    return parts;
}
