#pragma once

#include "KOVMMediaCaptureTabAreaDefaults.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <optional>
#include <string>

// The caller's variables whose addresses a dialog receives, named as the constructor's
// parameters. A variable the dialog only writes starts with a marker value and reads as null
// until the dialog has written it; an in-out variable holds the caller's value from the start;
// an absent one (a null address) always reads as null. The addresses stay valid for the
// lifetime of this object.
class KOVDialogToolVariables {
public:
    int* AddOutputInt(const std::string& iName);
    float* AddOutputFloat(const std::string& iName);
    int* AddInOutInt(const std::string& iName, int iValue);
    float* AddInOutFloat(const std::string& iName, float iValue);
    void AddAbsent(const std::string& iName);

    // {"oXPixel":..., ...} in the order the variables were added.
    nlohmann::ordered_json ToJson() const;

    // Where a dialog with saved defaults says what became of them when it closed.
    KOVMMediaDefaultsOutcome* AddDefaultsOutcome();
    // "saved", "no store" or "not saved" once the dialog has written the outcome, else null.
    nlohmann::ordered_json DefaultsJson() const;
    // True once, after the dialog has said that the store refused its defaults.
    bool TakeDefaultsRefusal();

private:
    enum class Kind { Int, Float, Absent };
    struct Variable {
        std::string name;
        Kind kind;
        bool outputOnly;
        int intValue;
        float floatValue;
    };

    Variable& Add(const std::string& iName, Kind iKind, bool iOutputOnly);

    std::deque<Variable> _variables;                          // a deque never moves what it holds
    std::optional<KOVMMediaDefaultsOutcome> _defaultsOutcome; // its address goes to the dialog
    bool _refusalTaken = false;
};
