/*
 * Parses JSON and shortens quoted input, so that error messages stay readable and a parser
 * exception leaves here as a KOVDialogToolError.
 */
#include "KOVDialogToolJsonText.h"

#include "KOVDialogToolError.h"
#include "KOVJsonDepth.h"

namespace {

constexpr size_t kQuotedBytes = 120;

std::string Cut(const std::string& iText) {
    if (iText.size() <= kQuotedBytes)
        return iText;
    // A text of 300 bytes becomes its first 120 bytes followed by "... (300 bytes)"; one of
    // exactly 120 is returned whole.
    return iText.substr(0, kQuotedBytes) + "... (" + std::to_string(iText.size()) + " bytes)";
}

} // namespace

nlohmann::json KOVDialogToolParse(const std::string& iText, const std::string& iWhat) {
    // Measured on the raw text, because the limit has to hold before the recursive parser starts.
    const size_t depth = KOVJsonNestingDepth(iText.data(), iText.size());
    if (depth > kKOVDialogToolMaxJsonDepth)
        throw KOVDialogToolError(iWhat + " nested " + std::to_string(depth) + " levels deep (at most " +
                                 std::to_string(kKOVDialogToolMaxJsonDepth) + " accepted)");
    try {
        return nlohmann::json::parse(iText);
    } catch (const nlohmann::json::exception& e) {
        // Parse errors and numbers out of range alike; the library's text quotes the input.
        throw KOVDialogToolError(iWhat + " " + Cut(e.what()));
    }
}

std::string KOVDialogToolQuote(const nlohmann::json& iValue) {
    return Cut(iValue.dump());
}

std::string KOVDialogToolQuote(const std::string& iText) {
    return Cut(iText);
}
