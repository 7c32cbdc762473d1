#pragma once

// The text of a repository file. A file is a JSON object
//   {"version": 1, "settings": {"Key": {"type": "int" | "float", "values": [n, ...]}, ...}}
// An entry this build cannot read (unknown type, wrong values) reads as missing but is kept,
// as it was, when the file is rewritten: a newer or hand-edited file loses nothing.

#include "KOVSettingValue.h"

#include <string>

enum class KOVSettingTextState {
    Valid,   // a repository file; the values hold its readable entries
    Corrupt, // not JSON, nested more than 64 deep, or not shaped like a repository file
};

struct KOVSettingParsedText {
    KOVSettingTextState state = KOVSettingTextState::Corrupt;
    KOVSettingMap values;
};

KOVSettingParsedText KOVParseSettingText(const std::string& text);

// The text of a file holding every entry of `base` (the current text of a valid file, or null
// for a new file) with the entries of `changes` put in over the ones of the same key.
std::string KOVMergeSettingText(const std::string* base, const KOVSettingMap& changes);
