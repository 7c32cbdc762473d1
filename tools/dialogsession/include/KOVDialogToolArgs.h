#pragma once

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>

// The constructor inputs given with --args, one JSON object such as
// {"iXPixel":1000,"iYPixel":500,"iDpi":100,"iMaxPixel":4000,"ioPercent":100}.
// Every reader throws KOVDialogToolError naming the key and the value it did not accept.
class KOVDialogToolArgs {
public:
    explicit KOVDialogToolArgs(const std::string& iJsonText);

    // Refuses keys outside iKnown (a misspelt key would otherwise be ignored silently).
    void AcceptOnly(std::initializer_list<const char*> iKnown) const;

    bool Has(const char* iKey) const;
    int Int(const char* iKey) const;     // required, an integer in the range of int
    float Float(const char* iKey) const; // required, a finite number

private:
    const nlohmann::json& Required(const char* iKey) const;

    nlohmann::json _object;
};
