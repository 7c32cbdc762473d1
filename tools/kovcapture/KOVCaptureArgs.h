#pragma once

#include "KOVCaptureOptions.h"

#include <string>

// Parses argv. On failure returns false and sets `error` to one line that names the option and
// the offending value, e.g. "--size: '12x' is not WIDTHxHEIGHT".
bool KOVParseCaptureOptions(int argc, const char* const* argv, KOVCaptureOptions& options,
                            std::string& error);

// The text of --help.
std::string KOVCaptureUsage();
