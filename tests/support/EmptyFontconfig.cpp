/*
 * Writes a fontconfig file with an empty root element; it lasts as long as dir does.
 */
#include "EmptyFontconfig.h"

#include <fstream>

std::string KOVWriteEmptyFontconfig(const TempDir& dir) {
    std::string path = dir.file("fonts.conf");
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                           "<fontconfig></fontconfig>\n";
    return path;
}
