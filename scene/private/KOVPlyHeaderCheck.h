#pragma once

#include <string>

// PLY importers allocate what the header claims before they read the body: a header that
// claims billions of vertices in a file of a few bytes would take gigabytes first. Checks the
// claimed element counts against the bytes the file holds after its header (each element
// needs at least its fixed-size properties in a binary file, and a character a property in an
// ASCII one), and refuses elements of other kinds declared before the vertices and faces,
// which the importer misreads. True when the header is consistent or not a PLY header at all
// (the importer then says what is wrong); false with a one-line reason naming the file in
// `error`.
bool KOVCheckPlyCounts(const std::string& path, std::string& error);
