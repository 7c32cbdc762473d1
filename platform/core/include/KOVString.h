/*
 * Wraps std::string in two unrelated classes, one for names and paths and one for user text. Both
 * build implicitly from a C string or a std::string, but neither converts to the other, so
 * crossing over takes an explicit str().
 */
#pragma once

#include "KOVPlatformExport.h"

#include <string>

// Narrow text, used for names and paths.
class KOV_PLATFORM_API KOVString {
public:
    KOVString() = default;
    // A null pointer becomes empty text, since std::string cannot be built from null.
    KOVString(const char* text) : _text(text ? text : "") {}
    KOVString(std::string text) : _text(std::move(text)) {}

    // The pointer belongs to this object and dies with it, so copy the characters to keep them
    // longer.
    const char* CastToCharPtr() const { return _text.c_str(); }
    int GetLengthInByte() const { return static_cast<int>(_text.size()); }
    bool operator==(const KOVString& other) const { return _text == other._text; }
    bool operator!=(const KOVString& other) const { return _text != other._text; }
    const std::string& str() const { return _text; }

private:
    std::string _text;
};

// Text shown to a user (UTF-8 inside).
class KOV_PLATFORM_API KOVUnicodeString {
public:
    KOVUnicodeString() = default;
    KOVUnicodeString(const char* text) : _text(text ? text : "") {}
    KOVUnicodeString(std::string text) : _text(std::move(text)) {}

    KOVUnicodeString& Append(const KOVUnicodeString& other);
    // Replaces the content with n printed through a printf format such as "%d".
    KOVUnicodeString& BuildFromNum(int n, const char* format = "%d");
    KOVUnicodeString operator+(const KOVUnicodeString& other) const;
    bool operator==(const KOVUnicodeString& other) const { return _text == other._text; }
    bool operator!=(const KOVUnicodeString& other) const { return _text != other._text; }
    const char* CastToCharPtr() const { return _text.c_str(); }
    // Counts bytes, not characters: "é" gives 2.
    int GetLengthInByte() const { return static_cast<int>(_text.size()); }
    const std::string& str() const { return _text; }

private:
    std::string _text;
};
