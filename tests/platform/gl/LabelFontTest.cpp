// Where the label font comes from: KOV_FONT, then fontconfig's "DejaVu Sans", then its
// "sans-serif"; and what a user is told when a choice cannot be had.
#include "EmptyFontconfig.h"
#include "KOVGLLabelFont.h"
#include "ScopedEnv.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

namespace {

// The DejaVu file fontconfig gives on this machine (fonts-dejavu-core).
std::string DejaVuFile() {
    std::string problem;
    for (const KOVGLFontCandidate& candidate : KOVGLLabelFontCandidates(problem))
        if (candidate.origin == "fontconfig's \"DejaVu Sans\"")
            return candidate.path;
    return std::string();
}

struct FontCase {
    const char* name;
    const char* kovFont;    // null: unset; "dejavu": fontconfig's DejaVu file; "junk": a file that is no font
    bool emptyFontconfig;   // fontconfig knows no font
    bool opens;             // a font comes out
    const char* problemHas; // in the problem; null: no problem
};

void PrintTo(const FontCase& c, std::ostream* os) {
    *os << c.name;
}

class LabelFont : public ::testing::TestWithParam<FontCase> {};

TEST_P(LabelFont, ChoosesAndReports) {
    const FontCase& c = GetParam();
    const std::string dejaVu = DejaVuFile();
    if (dejaVu.empty())
        GTEST_SKIP()
            << "fontconfig offers no DejaVu Sans (scripts/install-deps.sh installs fonts-dejavu-core)";
    TempDir dir;
    const std::string junk = dir.file("junk.ttf");
    std::ofstream(junk) << "not a font";
    std::optional<std::string> kovFont;
    if (c.kovFont)
        kovFont = std::string(c.kovFont) == "dejavu" ? dejaVu
                  : std::string(c.kovFont) == "junk" ? junk
                                                     : c.kovFont;
    ScopedEnv font("KOV_FONT", kovFont ? kovFont->c_str() : nullptr);
    const std::string emptyConfig = KOVWriteEmptyFontconfig(dir);
    ScopedEnv config("FONTCONFIG_FILE", c.emptyFontconfig ? emptyConfig.c_str() : nullptr);

    std::string problem;
    const std::unique_ptr<KOVGLFont> opened = KOVGLOpenLabelFont(problem);
    EXPECT_EQ(opened != nullptr, c.opens);
    if (opened) {
        EXPECT_TRUE(opened->IsValid());
    }
    if (c.problemHas) {
        EXPECT_NE(problem.find(c.problemHas), std::string::npos) << problem;
    } else {
        EXPECT_EQ(problem, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabelFont,
    ::testing::Values(
        FontCase{"fontconfig", nullptr, false, true, nullptr},
        FontCase{"kov_font_file", "dejavu", true, true, nullptr},
        FontCase{"kov_font_missing_falls_back", "/nowhere/font.ttf", false, true,
                 "KOV_FONT names \"/nowhere/font.ttf\", which cannot be opened as a font; the labels use "
                 "fontconfig's \"DejaVu Sans\" font"},
        FontCase{"kov_font_not_a_font", "junk", false, true, "which cannot be opened as a font"},
        FontCase{
            "nothing_at_all", "/nowhere/font.ttf", true, false,
            "no font for the labels, which are left out: KOV_FONT names \"/nowhere/font.ttf\", which cannot "
            "be opened as a font; fontconfig finds no \"DejaVu Sans\" or \"sans-serif\" font"},
        FontCase{"no_fontconfig_font", nullptr, true, false, "fontconfig finds no \"DejaVu Sans\""}),
    [](const ::testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

} // namespace
