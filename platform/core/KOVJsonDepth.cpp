/*
 * Measures how deeply arrays and objects nest in JSON text by counting brackets outside strings,
 * without checking that the text is well formed.
 */
#include "KOVJsonDepth.h"

// String, escape and depth state live in members, so text may arrive in pieces split anywhere.
void KOVJsonDepthScanner::Feed(const char* text, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (_inString) {
            if (_escaped)
                _escaped = false; // an escaped quote cannot end the string
            else if (c == '\\')
                _escaped = true;
            else if (c == '"')
                _inString = false;
        } else if (c == '"') {
            _inString = true;
        } else if (c == '[' || c == '{') {
            if (++_depth > _deepest)
                _deepest = _depth;
        } else if ((c == ']' || c == '}') && _depth > 0) {
            --_depth;
        }
    }
}

size_t KOVJsonNestingDepth(const char* text, size_t size) {
    KOVJsonDepthScanner scanner;
    scanner.Feed(text, size);
    return scanner.Deepest();
}
