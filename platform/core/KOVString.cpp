/*
 * Joins strings and formats integers; operator+ copies its left side, then reuses Append.
 */
#include "KOVString.h"

#include <algorithm>
#include <cstdio>

KOVUnicodeString& KOVUnicodeString::Append(const KOVUnicodeString& other) {
    _text += other._text;
    return *this;
}

KOVUnicodeString& KOVUnicodeString::BuildFromNum(int n, const char* format) {
    char text[64];
    const int written = std::snprintf(text, sizeof text, format ? format : "%d", n);
    // snprintf returns the full length wanted, so 80 is cut to the 63 characters stored; an error
    // gives empty text.
    _text.assign(text, written > 0 ? std::min<size_t>(written, sizeof text - 1) : 0);
    return *this;
}

KOVUnicodeString KOVUnicodeString::operator+(const KOVUnicodeString& other) const {
    KOVUnicodeString sum(*this);
    sum.Append(other);
    return sum;
}
