#pragma once

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

// A finite decimal number as strtod reads it, the whole text: nothing before or after it, no
// overflow, no NaN. False on any other text; the caller names it. The options' values and the
// camera's words are read with it.
inline bool KOVParseDecimal(const std::string& text, double& value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(value);
}
