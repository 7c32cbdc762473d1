#pragma once

#include "TempDir.h"

#include <string>

// A fontconfig configuration that names no font folder, written into `dir`: with
// FONTCONFIG_FILE set to it, fontconfig finds no font at all, as on a machine without fonts.
std::string KOVWriteEmptyFontconfig(const TempDir& dir);
