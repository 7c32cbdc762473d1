/*
 * Holds the JSON object given with --args and hands out its members as range-checked numbers. The
 * constructor refuses anything but an object, which the lookups by key rely on. Int and Float
 * fetch their member through Required, and refusals raised here are thrown as KOVDialogToolError.
 */
#include "KOVDialogToolArgs.h"

#include "KOVDialogToolError.h"
#include "KOVDialogToolJsonText.h"

#include <cmath>
#include <limits>

KOVDialogToolArgs::KOVDialogToolArgs(const std::string& iJsonText) {
    _object = KOVDialogToolParse(iJsonText, "--args is not valid JSON:");
    if (!_object.is_object())
        throw KOVDialogToolError("--args must be a JSON object, got " + KOVDialogToolQuote(_object));
}

// Refuses only surplus keys; a missing one is noticed when Required asks for it.
void KOVDialogToolArgs::AcceptOnly(std::initializer_list<const char*> iKnown) const {
    for (const auto& item : _object.items()) {
        bool known = false;
        for (const char* key : iKnown)
            known = known || item.key() == key;
        if (!known) {
            std::string list;
            for (const char* key : iKnown)
                list += std::string(list.empty() ? "" : ", ") + key;
            throw KOVDialogToolError("--args: unknown key \"" + KOVDialogToolQuote(item.key()) +
                                     "\" (expected " + list + ")");
        }
    }
}

bool KOVDialogToolArgs::Has(const char* iKey) const {
    // A null counts as absent here, though Required returns it. The contains test must come first,
    // since [] on a const object is undefined for a missing key.
    return _object.contains(iKey) && !_object[iKey].is_null();
}

const nlohmann::json& KOVDialogToolArgs::Required(const char* iKey) const {
    if (!_object.contains(iKey))
        throw KOVDialogToolError(std::string("--args: missing \"") + iKey + "\"");
    return _object[iKey];
}

int KOVDialogToolArgs::Int(const char* iKey) const {
    const nlohmann::json& value = Required(iKey);
    if (value.is_number_integer()) {
        // Large unsigned values are caught before the signed read, where 18446744073709551615
        // would turn into -1 and pass the range check.
        const bool tooLarge = value.is_number_unsigned() &&
                              value.get<unsigned long long>() >
                                  static_cast<unsigned long long>(std::numeric_limits<int>::max());
        const long long n = tooLarge ? 0 : value.get<long long>();
        if (tooLarge || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            throw KOVDialogToolError(std::string("--args: \"") + iKey +
                                     "\" is out of range: " + KOVDialogToolQuote(value));
        return static_cast<int>(n);
    }
    throw KOVDialogToolError(std::string("--args: \"") + iKey + "\" must be an integer, got " +
                             KOVDialogToolQuote(value));
}

float KOVDialogToolArgs::Float(const char* iKey) const {
    const nlohmann::json& value = Required(iKey);
    if (!value.is_number())
        throw KOVDialogToolError(std::string("--args: \"") + iKey + "\" must be a number, got " +
                                 KOVDialogToolQuote(value));
    const double d = value.get<double>();
    // Tested after narrowing: 1e39 is finite as a double but infinite as a float.
    if (!std::isfinite(static_cast<float>(d)))
        throw KOVDialogToolError(std::string("--args: \"") + iKey +
                                 "\" is out of range: " + KOVDialogToolQuote(value));
    return static_cast<float>(d);
}
