/*
 * Reads whole numbers and pixel sizes from option text, accepting a value only if all of it fits.
 */
#include "KOVOptionValues.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

std::string KOVQuoted(const std::string& text) {
    return "'" + text + "'";
}

bool KOVParseWholeNumber(const std::string& text, long& value) {
    // Eighteen characters cannot overflow a 64-bit long; where long is narrower, the errno check
    // below catches it.
    if (text.empty() || text.size() > 18 || text == "-")
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(std::isdigit(static_cast<unsigned char>(text[i])) || (i == 0 && text[i] == '-')))
            return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

bool KOVParsePixelSize(const std::string& option, const std::string& value, int minSide, int maxSide,
                       int& width, int& height, std::string& error) {
    // Splits at the first x, so 640x480x2 leaves "480x2" as the height and is refused.
    const size_t x = value.find('x');
    long w = 0, h = 0;
    if (x == std::string::npos || !KOVParseWholeNumber(value.substr(0, x), w) ||
        !KOVParseWholeNumber(value.substr(x + 1), h)) {
        error = option + ": " + KOVQuoted(value) + " is not WIDTHxHEIGHT";
        return false;
    }
    // Checked while still long, so the casts below cannot cut a large number down to a valid one;
    // on failure width and height stay untouched.
    if (w < minSide || h < minSide || w > maxSide || h > maxSide) {
        error = option + ": " + KOVQuoted(value) + " is out of range (each side " + std::to_string(minSide) +
                " to " + std::to_string(maxSide) + ")";
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}
