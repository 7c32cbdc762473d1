#pragma once

#include <string>

// The environment variables a tool reads, itself and through the libraries under it, for the
// Environment section of its --help and manual page. One list for all, so that the tools, the
// manual pages and the README tell the same.
enum class KOVEnvironmentReader { Kovcapture, Kovviewer, Kovdialog };

// Lines of at most 78 characters: each variable on its own, then what it does, indented.
std::string KOVEnvironmentText(KOVEnvironmentReader reader);
