#pragma once

#include "KOVCaptureOptions.h"

#include <string>
#include <vector>

// Parses argv. On failure returns false and sets `error` to one line that names the option and
// the offending value, e.g. "--size: '12x' is not WIDTHxHEIGHT".
bool KOVParseCaptureOptions(int argc, const char* const* argv, KOVCaptureOptions& options,
                            std::string& error);

// The options of one line of a --batch: the command line's, then the line's own words
// (e.g. {"--size", "3000x2400"}), checked as one command line would be.
bool KOVParseBatchLineOptions(int argc, const char* const* argv, const std::vector<std::string>& line,
                              KOVCaptureOptions& options, std::string& error);

// The text of --help, the manual page (roff) and the completion script of "bash" or "zsh", all
// made from the one declaration of each option.
std::string KOVCaptureUsage();
std::string KOVCaptureManPage(const std::string& version);
std::string KOVCaptureCompletion(const std::string& shell);
