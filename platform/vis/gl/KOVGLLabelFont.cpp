/*
 * Picks the font file for the labels and opens it. KOVGLLabelFontCandidates lists paths from the
 * environment and from fontconfig; KOVGLOpenLabelFont tries them in that order and returns the
 * first that gives a valid KOVGLFont. Failures on the way are gathered into one message for the
 * user.
 */
#include "KOVGLLabelFont.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <cstring>

namespace {

struct ConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using ConfigPtr = std::unique_ptr<FcConfig, ConfigDeleter>;
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// A pattern may list several family names for one font, so the index runs until fontconfig reports
// no further value. Case is ignored.
bool HasFamily(FcPattern* pattern, const char* family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0)
            return true;
    return false;
}

// The file of fontconfig's best scalable font for `family`; empty when it offers none, or, with
// `exact`, none of that very family (fontconfig answers every request with some font).
std::string MatchFamily(FcConfig* config, const char* family, bool exact) {
    PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>(family)));
    if (!pattern)
        return std::string();
    // The scalable wish must be in the pattern before the substitutions and the match, or it would
    // not affect the choice. FcFontMatch expects both substitutions to have been made.
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(config, pattern.get(), &result));
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file)
        return std::string();
    // When the family is not installed, fontconfig still answers with its nearest font; this turns
    // that answer into an empty result.
    if (exact && !HasFamily(match.get(), family))
        return std::string();
    // The file name belongs to the match pattern, so it is copied into the returned string before
    // the pattern is destroyed.
    return reinterpret_cast<const char*>(file);
}

// Joins messages with "; ": "a" and "b" become "a; b", and an empty addition leaves no stray
// separator.
void Append(std::string& text, const std::string& more) {
    if (!more.empty())
        text += (text.empty() ? "" : "; ") + more;
}

} // namespace

std::vector<KOVGLFontCandidate> KOVGLLabelFontCandidates(std::string& problem) {
    std::vector<KOVGLFontCandidate> candidates;
    if (const char* chosen = std::getenv("KOV_FONT"); chosen && *chosen)
        candidates.push_back({chosen, "KOV_FONT"});
    // A configuration of its own, read now, so that FONTCONFIG_FILE and fonts installed since
    // are seen and no library-wide state is left behind.
    ConfigPtr config(FcInitLoadConfigAndFonts());
    if (!config) {
        Append(problem, "fontconfig cannot read its configuration");
        return candidates;
    }
    const std::string dejaVu = MatchFamily(config.get(), "DejaVu Sans", true);
    if (!dejaVu.empty())
        candidates.push_back({dejaVu, "fontconfig's \"DejaVu Sans\""});
    const std::string sans = MatchFamily(config.get(), "sans-serif", false);
    // If both requests lead to the same file it is listed once, so a file that cannot be opened is
    // neither tried nor reported twice.
    if (!sans.empty() && sans != dejaVu)
        candidates.push_back({sans, "fontconfig's \"sans-serif\""});
    // Either font is enough; a missing "DejaVu Sans" alone is not reported.
    if (dejaVu.empty() && sans.empty())
        Append(problem, "fontconfig finds no \"DejaVu Sans\" or \"sans-serif\" font");
    return candidates;
}

std::unique_ptr<KOVGLFont> KOVGLOpenLabelFont(std::string& problem) {
    problem.clear();
    std::string lookup;
    // Lookup trouble is kept apart from problem, because it matters only if no candidate opens:
    // with a working KOV_FONT, an unreadable fontconfig configuration goes unmentioned.
    const std::vector<KOVGLFontCandidate> candidates = KOVGLLabelFontCandidates(lookup);
    std::string failures;
    for (const KOVGLFontCandidate& candidate : candidates) {
        auto font = std::make_unique<KOVGLFont>(candidate.path.c_str());
        if (font->IsValid()) {
            // Non-empty only when an earlier candidate failed, so a first choice that opens leaves
            // problem empty.
            if (!failures.empty())
                problem =
                    failures + "; the labels use " + candidate.origin + " font \"" + candidate.path + "\"";
            return font;
        }
        Append(failures,
               candidate.origin + " names \"" + candidate.path + "\", which cannot be opened as a font");
    }
    Append(failures, lookup);
    problem = "no font for the labels, which are left out: " + failures +
              " (set KOV_FONT to a font file, or install fonts-dejavu-core)";
    return nullptr;
}
