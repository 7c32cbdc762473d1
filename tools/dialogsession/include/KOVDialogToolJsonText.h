#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

// Deeper than any argument object or script action (one level, two with a list): a text
// nested beyond it is refused before the parser and the printer, which recurse, meet it.
constexpr size_t kKOVDialogToolMaxJsonDepth = 16;

// Parses one JSON text given to kovdialog (--args, a script line). Every refusal, malformed
// text, too deep a nesting, a number beyond double range, throws KOVDialogToolError whose
// message starts with iWhat ("script line 3: bad JSON:") and quotes at most a short piece of the input.
nlohmann::json KOVDialogToolParse(const std::string& iText, const std::string& iWhat);

// A value or text as a message quotes it: its JSON, cut to a readable length.
std::string KOVDialogToolQuote(const nlohmann::json& iValue);
std::string KOVDialogToolQuote(const std::string& iText);
