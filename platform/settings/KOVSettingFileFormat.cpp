#include "KOVSettingFileFormat.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

using Json = nlohmann::json;

constexpr int kFormatVersion = 1;
// Deepest nesting of objects and arrays a file may have. Ours nest four deep; a file of a
// newer build may nest somewhat more. Writing a file back walks its tree recursively, so a
// file nested without bound (a member 200,000 arrays deep) would overflow the stack: it counts
// as unreadable instead.
constexpr int kMaxDepth = 64;
constexpr const char* kVersionKey = "version";
constexpr const char* kSettingsKey = "settings";

bool readInts(const Json& values, std::vector<int>& out) {
    for (const Json& v : values) {
        if (!v.is_number_integer())
            return false;
        if (v.is_number_unsigned()) {
            const auto n = v.get<uint64_t>();
            if (n > uint64_t(std::numeric_limits<int>::max()))
                return false;
            out.push_back(int(n));
        } else {
            const auto n = v.get<int64_t>();
            if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
                return false;
            out.push_back(int(n));
        }
    }
    return true;
}

bool readFloats(const Json& values, std::vector<float>& out) {
    for (const Json& v : values) {
        if (!v.is_number())
            return false;
        const double d = v.get<double>();
        // A value outside the float range would read back as infinity: not what was stored.
        if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
            return false;
        out.push_back(float(d));
    }
    return true;
}

bool readEntry(const Json& entry, KOVSettingValue& value) {
    if (!entry.is_object())
        return false;
    const auto type = entry.find("type");
    const auto values = entry.find("values");
    if (type == entry.end() || values == entry.end() || !type->is_string() || !values->is_array() ||
        values->empty())
        return false;
    if (*type == "int") {
        value.type = KOVSettingValue::Type::Int;
        return readInts(*values, value.ints);
    }
    if (*type == "float") {
        value.type = KOVSettingValue::Type::Float;
        return readFloats(*values, value.floats);
    }
    return false;
}

bool isRepositoryDocument(const Json& document) {
    if (!document.is_object())
        return false;
    const auto version = document.find(kVersionKey);
    const auto settings = document.find(kSettingsKey);
    return version != document.end() && version->is_number_integer() && *version == kFormatVersion &&
           settings != document.end() && settings->is_object();
}

Json entryOf(const KOVSettingValue& value) {
    Json entry = Json::object();
    if (value.type == KOVSettingValue::Type::Int) {
        entry["type"] = "int";
        entry["values"] = value.ints;
    } else {
        entry["type"] = "float";
        // Through double, which holds every float exactly and prints so that it reads back
        // to the same float.
        Json values = Json::array();
        for (float f : value.floats)
            values.push_back(double(f));
        entry["values"] = std::move(values);
    }
    return entry;
}

// The document, or a discarded value when the text is not JSON or nests deeper than kMaxDepth.
// The parser itself keeps no recursion; what lies too deep is dropped as it is read.
Json parseDocument(const std::string& text) {
    bool tooDeep = false;
    const Json::parser_callback_t depthLimit = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= kMaxDepth) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    Json document = Json::parse(text, depthLimit, /*allow_exceptions=*/false);
    if (tooDeep)
        return Json(Json::value_t::discarded);
    return document;
}

} // namespace

KOVSettingParsedText KOVParseSettingText(const std::string& text) {
    KOVSettingParsedText parsed;
    const Json document = parseDocument(text);
    if (document.is_discarded() || !isRepositoryDocument(document))
        return parsed;
    parsed.state = KOVSettingTextState::Valid;
    for (const auto& [key, entry] : document[kSettingsKey].items()) {
        KOVSettingValue value;
        if (readEntry(entry, value))
            parsed.values.emplace(key, std::move(value));
    }
    return parsed;
}

std::string KOVMergeSettingText(const std::string* base, const KOVSettingMap& changes) {
    Json document;
    if (base)
        document = parseDocument(*base);
    if (!base || document.is_discarded() || !isRepositoryDocument(document))
        document = Json{{kVersionKey, kFormatVersion}, {kSettingsKey, Json::object()}};
    Json& settings = document[kSettingsKey];
    for (const auto& [key, value] : changes)
        settings[key] = entryOf(value);
    // Keys are ours, but a hand-edited file may hold any bytes: replace what is not UTF-8
    // rather than fail to save.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}
