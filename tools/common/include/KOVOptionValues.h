#pragma once

#include "KOVDecimalText.h" // KOVParseDecimal, a finite decimal number
#include "KOVSplitText.h"

#include <string>
#include <vector>

// The values the tools' options take, read strictly: nothing before or after the number, no
// overflow, no NaN. Each answers false on text that is not such a value; the caller names it.

// 'text', as messages quote a value.
std::string KOVQuoted(const std::string& text);

// A whole decimal number (an optional leading '-').
bool KOVParseWholeNumber(const std::string& text, long& value);

// WIDTHxHEIGHT in whole pixels, each side from minSide to maxSide; false with a message that
// names the option and the value.
bool KOVParsePixelSize(const std::string& option, const std::string& value, int minSide, int maxSide,
                       int& width, int& height, std::string& error);
