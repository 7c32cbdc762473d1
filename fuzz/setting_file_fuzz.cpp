// Feeds arbitrary bytes to the settings file reader. Beyond "no crash", it holds the format to
// its promises: a file that reads as a repository keeps every readable value through a rewrite,
// and a rewrite with one changed key reads back with that change and nothing else changed.
// The first two bytes also give the nesting depth of an extra member of a valid file: up to the
// limit the file reads and rewrites like any other, beyond it it is unreadable, never a crash.
#include "KOVSettingFileFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "setting_file_fuzz: %s\n", why);
    std::abort();
}

bool sameValue(const KOVSettingValue& a, const KOVSettingValue& b) {
    if (a.type != b.type || a.ints != b.ints || a.floats.size() != b.floats.size())
        return false;
    // Bit for bit: a float must come back exactly, -0 included.
    return a.floats.empty() ||
           std::memcmp(a.floats.data(), b.floats.data(), a.floats.size() * sizeof(float)) == 0;
}

bool sameMap(const KOVSettingMap& a, const KOVSettingMap& b) {
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || !sameValue(i->second, j->second))
            return false;
    return true;
}

// Arrays the extra member of checkDepth may nest and the file still read (the document and its
// "settings" take the first two levels of 64).
constexpr size_t kReadableNesting = 62;

void checkDepth(const uint8_t* data, size_t size) {
    if (size < 2)
        return;
    // Up to 255 levels, around the limit; 200,000 more when the first byte is 0xff (rarely, as
    // such a file takes a while to read).
    const size_t depth = data[1] + (data[0] == 0xff ? 200000u : 0u);
    const std::string text = R"({"version":1,"settings":{"a":{"type":"int","values":[1]},"deep":)" +
                             std::string(depth, '[') + "0" + std::string(depth, ']') + "}}";
    const KOVSettingParsedText parsed = KOVParseSettingText(text);
    if ((parsed.state == KOVSettingTextState::Valid) != (depth <= kReadableNesting))
        fail("the nesting limit is not where it should be");
    if (parsed.state != KOVSettingTextState::Valid)
        return;
    const auto a = parsed.values.find("a");
    if (a == parsed.values.end() || a->second.ints != std::vector<int>{1})
        fail("a value beside a nested member was lost");
    const std::string rewritten = KOVMergeSettingText(&text, {});
    if (KOVParseSettingText(rewritten).state != KOVSettingTextState::Valid ||
        rewritten.find("\"deep\"") == std::string::npos)
        fail("a rewrite lost the nested member");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkDepth(data, size);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const KOVSettingParsedText parsed = KOVParseSettingText(text);

    // Whatever the input, a rewrite is a valid file.
    KOVSettingMap change;
    KOVSettingValue value;
    value.type = KOVSettingValue::Type::Float;
    value.floats = {size > 0 ? float(data[0]) / 3.0f : -0.0f};
    change["fuzz"] = value;
    const std::string rewritten =
        KOVMergeSettingText(parsed.state == KOVSettingTextState::Valid ? &text : nullptr, change);
    const KOVSettingParsedText again = KOVParseSettingText(rewritten);
    if (again.state != KOVSettingTextState::Valid)
        fail("a rewritten file does not read as a repository");

    KOVSettingMap expected = parsed.state == KOVSettingTextState::Valid ? parsed.values : KOVSettingMap{};
    expected["fuzz"] = value;
    if (!sameMap(again.values, expected))
        fail("a rewrite lost or changed a value");

    // A rewrite without changes keeps the file's values as they were.
    if (parsed.state == KOVSettingTextState::Valid) {
        const KOVSettingParsedText same = KOVParseSettingText(KOVMergeSettingText(&text, {}));
        if (same.state != KOVSettingTextState::Valid || !sameMap(same.values, parsed.values))
            fail("a rewrite without changes changed the values");
    }
    return 0;
}
