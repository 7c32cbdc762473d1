// Each tool's --help, manual page (--help-man) and completion scripts (--completion bash|zsh)
// come from one declaration per option: every option --help lists is in each of them, the
// page is well-formed roff and the bash script loads.
#include "KOVCaptureProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// The option names --help lists in its left column ("  -o OUT, --output OUT   ...").
std::set<std::string> ListedOptions(const std::string& help) {
    std::set<std::string> names;
    const std::regex line(R"(^  (-[a-z]\b[^,]*, )?(--[a-z-]+))");
    std::istringstream stream(help);
    for (std::string text; std::getline(stream, text);) {
        std::smatch match;
        if (std::regex_search(text, match, line))
            names.insert(match[2]);
    }
    return names;
}

// "--help-man" as roff writes it: "\-\-help\-man".
std::string Roff(const std::string& name) {
    std::string out;
    for (char c : name)
        out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

class ToolDocuments : public ::testing::TestWithParam<const char*> {};

TEST_P(ToolDocuments, HelpManualAndCompletionHoldTheSameOptions) {
    TempDir dir;
    const std::string tool = GetParam();
    const KOVProcessResult help = KOVRunProcess(tool, {"--help"}, {}, dir.path());
    const KOVProcessResult man = KOVRunProcess(tool, {"--help-man"}, {}, dir.path());
    const KOVProcessResult bash = KOVRunProcess(tool, {"--completion", "bash"}, {}, dir.path());
    const KOVProcessResult zsh = KOVRunProcess(tool, {"--completion=zsh"}, {}, dir.path());
    for (const KOVProcessResult* run : {&help, &man, &bash, &zsh})
        ASSERT_EQ(run->exitCode, 0) << run->err;
    const std::set<std::string> options = ListedOptions(help.out);
    EXPECT_GE(options.size(), 9u) << help.out;
    for (const std::string& option : options) {
        EXPECT_NE(man.out.find("\\fB" + Roff(option) + "\\fR"), std::string::npos) << option;
        EXPECT_TRUE(std::regex_search(bash.out, std::regex("['| ]" + option + "[' ]"))) << option;
        EXPECT_NE(zsh.out.find(option), std::string::npos) << option;
    }
    std::ofstream(dir.file("page.1")) << man.out;
    std::ofstream(dir.file("completion.bash")) << bash.out;
    if (std::system("command -v groff >/dev/null 2>&1") == 0) {
        const KOVProcessResult groff =
            KOVRunProcess("/bin/sh", {"-c", "groff -man -Tutf8 -ww -z page.1"}, {}, dir.path());
        EXPECT_EQ(groff.exitCode, 0);
        EXPECT_EQ(groff.err, "") << "groff warns about the manual page";
    }
    const KOVProcessResult loaded = KOVRunProcess(
        "/bin/bash", {"-c", "source completion.bash && complete -p | grep -c ' -F '"}, {}, dir.path());
    EXPECT_EQ(loaded.exitCode, 0) << loaded.err;
    EXPECT_EQ(loaded.out, "1\n") << loaded.err;
}

const char* const kTools[] = {
    KOVCAPTURE_PATH,
#ifdef KOVVIEWER_PATH
    KOVVIEWER_PATH,
#endif
};
INSTANTIATE_TEST_SUITE_P(Tools, ToolDocuments, ::testing::ValuesIn(kTools), [](const auto& info) {
    const std::string path = info.param;
    return path.substr(path.rfind('/') + 1);
});

} // namespace

namespace {

#ifdef KOVVIEWER_PATH
// kovviewer reads its arguments as kovcapture does: --name=VALUE, and -- before a MODEL.
TEST(KovviewerArguments, FollowTheConventionsOfKovcapture) {
    TempDir dir;
    const std::vector<std::pair<std::string, std::string>> noDisplay = {
        {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
    const KOVProcessResult window = KOVRunProcess(KOVVIEWER_PATH, {"--window=10x10"}, noDisplay, dir.path());
    EXPECT_EQ(window.exitCode, 2);
    EXPECT_NE(window.err.find("'10x10'"), std::string::npos) << window.err;
    const KOVProcessResult view = KOVRunProcess(KOVVIEWER_PATH, {"--view=sideways"}, noDisplay, dir.path());
    EXPECT_EQ(view.exitCode, 2);
    EXPECT_NE(view.err.find("'sideways'"), std::string::npos) << view.err;
    // After --, "--help" is a model's name: the viewer goes on to look for a display.
    const KOVProcessResult dashed = KOVRunProcess(KOVVIEWER_PATH, {"--", "--help"}, noDisplay, dir.path());
    EXPECT_EQ(dashed.exitCode, 1) << dashed.out;
    EXPECT_NE(dashed.err.find("no display"), std::string::npos) << dashed.err;
    const KOVProcessResult two = KOVRunProcess(KOVVIEWER_PATH, {"a.stl", "b.stl"}, noDisplay, dir.path());
    EXPECT_EQ(two.exitCode, 2);
    EXPECT_NE(two.err.find("'b.stl'"), std::string::npos) << two.err;
}
#endif

} // namespace
