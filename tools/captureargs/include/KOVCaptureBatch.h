#pragma once

#include <string>
#include <vector>

// One line of a --batch file: its number (from 1) and the options it asks for as command-line
// words ({"output": "a.png", "multithread": true} gives --output a.png --multithread), or why
// it asks for none.
struct KOVBatchLine {
    int number = 0;
    std::vector<std::string> words;
    std::string error; // not empty: the line is refused
};

// The lines of `path` that are not empty. False with a reason when the file cannot be read or
// holds no line at all.
bool KOVReadBatchFile(const std::string& path, std::vector<KOVBatchLine>& lines, std::string& error);

// A line's JSON object as command-line words; false with the reason in `error`.
bool KOVBatchLineWords(const std::string& text, std::vector<std::string>& words, std::string& error);
