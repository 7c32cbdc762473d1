#pragma once

#include <cstddef>

// How deeply the arrays and objects of a JSON text nest, counted without parsing it: brackets
// inside strings (escapes included) do not count. Recursive JSON parsers and printers use a
// stack frame a level, so a text nested far beyond any real document is refused with this
// before it reaches them. A malformed text gives the depth met so far; its parser refuses it.
class KOVJsonDepthScanner {
public:
    // The text may come in pieces of any size, cut anywhere.
    void Feed(const char* text, size_t size);
    size_t Deepest() const { return _deepest; }

private:
    size_t _depth = 0;
    size_t _deepest = 0;
    bool _inString = false;
    bool _escaped = false;
};

// The deepest nesting of a whole text.
size_t KOVJsonNestingDepth(const char* text, size_t size);
