#pragma once

#include <map>
#include <string>
#include <vector>

// One stored setting: a non-empty list of values of one type. A key keeps the type it was last
// written with; reading it as the other type finds nothing.
struct KOVSettingValue {
    enum class Type { Int, Float };

    Type type = Type::Int;
    std::vector<int> ints;     // used when type is Int
    std::vector<float> floats; // used when type is Float

    int Count() const { return static_cast<int>(type == Type::Int ? ints.size() : floats.size()); }
};

using KOVSettingMap = std::map<std::string, KOVSettingValue>;
