/*
 * Holds the variables a dialog writes through raw pointers and turns them into JSON. The Add
 * methods append an entry and return the address of its value; ToJson and DefaultsJson later read
 * whatever the dialog has stored there. Marker values tell an unwritten variable from a written
 * one.
 */
#include "KOVDialogToolVariables.h"

#include "KOVDialogToolJson.h"

#include <cmath>
#include <limits>

namespace {
// What an output variable holds until the dialog writes it.
constexpr int kUnwrittenInt = std::numeric_limits<int>::min();
} // namespace

KOVDialogToolVariables::Variable& KOVDialogToolVariables::Add(const std::string& iName, Kind iKind,
                                                              bool iOutputOnly) {
    // Both markers are set whatever the kind; the in-out methods then overwrite the one they use.
    _variables.push_back({iName, iKind, iOutputOnly, kUnwrittenInt, std::numeric_limits<float>::quiet_NaN()});
    return _variables.back();
}

int* KOVDialogToolVariables::AddOutputInt(const std::string& iName) {
    return &Add(iName, Kind::Int, true).intValue;
}

float* KOVDialogToolVariables::AddOutputFloat(const std::string& iName) {
    return &Add(iName, Kind::Float, true).floatValue;
}

int* KOVDialogToolVariables::AddInOutInt(const std::string& iName, int iValue) {
    Variable& v = Add(iName, Kind::Int, false);
    v.intValue = iValue;
    return &v.intValue;
}

float* KOVDialogToolVariables::AddInOutFloat(const std::string& iName, float iValue) {
    Variable& v = Add(iName, Kind::Float, false);
    v.floatValue = iValue;
    return &v.floatValue;
}

void KOVDialogToolVariables::AddAbsent(const std::string& iName) {
    Add(iName, Kind::Absent, false);
}

namespace {
// Not an outcome: the dialog has not closed yet.
constexpr auto kNoOutcome = static_cast<KOVMMediaDefaultsOutcome>(-1);
} // namespace

KOVMMediaDefaultsOutcome* KOVDialogToolVariables::AddDefaultsOutcome() {
    _defaultsOutcome = kNoOutcome;
    // The address points inside the optional, so it stays good while this object stays in place; a
    // second call would reset the same variable.
    return &*_defaultsOutcome;
}

nlohmann::ordered_json KOVDialogToolVariables::DefaultsJson() const {
    if (!_defaultsOutcome)
        return nullptr;
    switch (*_defaultsOutcome) {
    case KOVMMediaDefaultsSaved:
        return "saved";
    case KOVMMediaDefaultsNoStore:
        return "no store";
    case KOVMMediaDefaultsNotSaved:
        return "not saved";
    }
    // Reached while the marker is still there, so an open dialog reads as null, just like one
    // without saved defaults.
    return nullptr;
}

bool KOVDialogToolVariables::TakeDefaultsRefusal() {
    // Before a refusal is seen this returns false without setting the flag, so it can be asked
    // after each step.
    if (_refusalTaken || !_defaultsOutcome || *_defaultsOutcome != KOVMMediaDefaultsNotSaved)
        return false;
    _refusalTaken = true;
    return true;
}

nlohmann::ordered_json KOVDialogToolVariables::ToJson() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const Variable& v : _variables) {
        nlohmann::ordered_json value = nullptr;
        // The marker counts only for output-only variables: an in-out int holding the lowest int
        // is printed as that number, whereas an output holding it reads as null. An absent
        // variable matches neither branch and keeps the null.
        if (v.kind == Kind::Int && !(v.outputOnly && v.intValue == kUnwrittenInt))
            value = v.intValue;
        else if (v.kind == Kind::Float && !(v.outputOnly && std::isnan(v.floatValue)))
            value = KOVDialogToolFloat(v.floatValue);
        out[v.name] = value;
    }
    return out;
}
