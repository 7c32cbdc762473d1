// kovdialog replays user sessions of the capture size dialogs line by line and refuses bad
// arguments and scripts with exit code 2, naming the line.

#include "KOVDialogToolRun.h"
#include "KOVVisTilingVersion.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

// Figures the size tests build on: 1000 pixels at 100 per inch are 10 inches or 25.4 cm wide, 500
// pixels are 12.7 cm high, and a limit of 4000 pixels allows 400 percent.
const std::string kSizeArgs = R"({"iXPixel":1000,"iYPixel":500,"iDpi":100,"iMaxPixel":4000,"ioPercent":100})";
// The same window without ioPercent, the one key that may be left out; the bad argument cases show
// that leaving out iYPixel is refused.
const std::string kNoPercentArgs = R"({"iXPixel":1000,"iYPixel":500,"iDpi":100,"iMaxPixel":4000})";

// A line that is not JSON throws here and fails the test. Callers check the exit code first, so
// that a refused run reports its stderr instead of a parse error.
std::vector<json> Parse(const KOVDialogRun& run) {
    std::vector<json> states;
    for (const std::string& line : run.lines)
        states.push_back(json::parse(line));
    return states;
}

// at() throws when a control or field is missing, whereas operator[] on a const json must not be
// given an absent key. A null or textual field throws too, in get<double>().
double Value(const json& state, const char* control, const char* field = "value") {
    return state.at("controls").at(control).at(field).get<double>();
}

TEST(KovDialog, ReplaysTheSizeDialogSessionLineByLine) {
    TempDir dir;
    const std::vector<std::string> script = {
        R"({"drag":"XpixelSlider","value":2500})",
        R"({"select":"LengthUnit","line":1})",
        R"({"select":"LengthUnit","line":0})",
        R"({"type":"DpiEdt","text":"500"})",
        R"({"press":"OK"})",
    };
    const KOVDialogRun run = KOVRunDialogTool({"size", "--args", kSizeArgs}, dir.path(), &script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<json> s = Parse(run);
    // Five actions give six states, because the state after construction is printed first, as step
    // 0. State i is therefore the one after action i, and the indices below rely on this count.
    ASSERT_EQ(s.size(), 6u);
    for (size_t i = 0; i < s.size(); ++i)
        EXPECT_EQ(s[i]["step"], i);

    EXPECT_EQ(Value(s[0], "XpixelEdt"), 1000);
    EXPECT_EQ(Value(s[0], "YpixelEdt"), 500);
    EXPECT_EQ(Value(s[0], "DpiEdt"), 100);
    EXPECT_EQ(Value(s[0], "percentSlider", "max"), 400);
    // Compared as text because 25.4 has no exact binary form: the single-precision value read back
    // as a double differs from the literal 25.4. Values such as 63.5 are exact and can be compared
    // as numbers.
    EXPECT_EQ(s[0]["controls"]["WidthEdt"]["text"], "25.4");
    EXPECT_EQ(s[0]["controls"]["LengthUnit"]["select"], 0);
    // Floats with 9 significant digits: 25.4 in single precision.
    EXPECT_NE(run.lines[0].find("\"WidthEdt\":{\"value\":25.3999996,"), std::string::npos) << run.lines[0];
    // 4000 pixels at 100 per inch are 40 inches or 101.6 cm. The expected slider maximum is one
    // unit more, 102.6, printed here with its single-precision rounding.
    EXPECT_NE(run.lines[0].find("\"max\":102.599998"), std::string::npos) << run.lines[0];

    // Dragging to 2500 scales everything by 2.5: the height follows from 500 to 1250, the
    // percentage from 100 to 250 and the width from 25.4 to 63.5 cm.
    EXPECT_EQ(Value(s[1], "XpixelEdt"), 2500);
    EXPECT_EQ(Value(s[1], "YpixelEdt"), 1250);
    EXPECT_EQ(Value(s[1], "percentEdt"), 250);
    EXPECT_EQ(Value(s[1], "WidthEdt"), 63.5);
    EXPECT_EQ(Value(s[2], "WidthEdt"), 25); // 63.5 cm in inch
    // The margin of one is in the unit shown: 40 inches plus 1, not 102.6 cm converted, which
    // would be about 40.4.
    EXPECT_EQ(Value(s[2], "widthSlider", "max"), 41);
    // Switching to inches and back must not accumulate rounding, so the width has to return to
    // exactly 63.5.
    EXPECT_EQ(Value(s[3], "WidthEdt"), 63.5);
    // The stored 25.4 cm, not the 63.5 shown, limit the resolution to 400 per inch.
    EXPECT_EQ(Value(s[4], "DpiEdt"), 400);

    // Stops before state 5, the one after OK, since a destroyed dialog has outputs but no
    // controls.
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_FALSE(s[i]["destroyed"].get<bool>());
        EXPECT_TRUE(s[i]["outputs"]["oXPixel"].is_null()) << "written before the end, step " << i;
        EXPECT_EQ(s[i]["outputs"]["ioPercent"], 100) << "the caller's value until OK";
    }
    EXPECT_TRUE(s[5]["destroyed"].get<bool>());
    EXPECT_FALSE(s[5].contains("controls"));
    // Raising the resolution to 400 leaves the 2500 x 1250 pixels and the 250 percent alone. json
    // compares numbers by value, so 400 and 400.0 would both match the expected resolution.
    EXPECT_EQ(s[5]["outputs"],
              json::parse(R"({"oXPixel":2500,"oYPixel":1250,"oDpi":400.0,"ioPercent":250})"));
}

// The name labels the test case, while press is the button text put into the script.
struct Closing {
    const char* name;
    const char* press;
};

// Lets gtest print the case by name in its messages; without an operator<< it would fall back to
// dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Closing& c) {
    return out << c.name;
}

class KovDialogClosing : public ::testing::TestWithParam<Closing> {};

// Both ways of leaving without OK must discard the edits, yet still fill the outputs: they hold
// the values the dialog was constructed with, not null.
TEST_P(KovDialogClosing, WritesBackTheConstructionValues) {
    TempDir dir;
    // The last line is put together from the parameter, for example {"press":"Cancel"}.
    const std::vector<std::string> script = {
        R"({"type":"WidthEdt","text":"10"})",
        R"({"select":"DpiUnit","line":1})",
        std::string(R"({"press":")") + GetParam().press + "\"}",
    };
    const KOVDialogRun run = KOVRunDialogTool({"size", "--args", kSizeArgs}, dir.path(), &script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<json> s = Parse(run);
    ASSERT_EQ(s.size(), 4u);
    // 10 cm lie below what the reference size needs: raised to 25.4 x 12.7, 1000 x 500 pixels.
    EXPECT_EQ(s[1]["controls"]["WidthEdt"]["text"], "25.4");
    EXPECT_EQ(s[1]["controls"]["HeightEdt"]["text"], "12.7");
    EXPECT_EQ(Value(s[1], "XpixelEdt"), 1000);
    EXPECT_EQ(Value(s[1], "YpixelEdt"), 500);
    EXPECT_EQ(s[2]["controls"]["DpiEdt"]["text"], "39.3701");
    EXPECT_TRUE(s[3]["destroyed"].get<bool>());
    // The resolution comes back as 100 per inch although the dialog last showed it per centimetre:
    // the chosen unit affects the display, not the output.
    EXPECT_EQ(s[3]["outputs"], json::parse(R"({"oXPixel":1000,"oYPixel":500,"oDpi":100.0,"ioPercent":100})"));
}

// gtest takes only letters, digits and underscores in these names and needs them to be unique,
// which new cases must respect.
INSTANTIATE_TEST_SUITE_P(Presses, KovDialogClosing,
                         ::testing::Values(Closing{"Cancel", "Cancel"}, Closing{"Close", "Close"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KovDialog, ReplaysTheSelectionDialog) {
    TempDir dir;
    const std::vector<std::string> script = {
        R"({"type":"percentEdt","text":"1000"})",
        R"({"type":"percentEdt","text":"250"})",
        R"({"type":"DpiEdt","text":"500"})",
        R"({"press":"OK"})",
    };
    const KOVDialogRun run = KOVRunDialogTool({"selection", "--args", kSizeArgs}, dir.path(), &script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<json> s = Parse(run);
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0]["controls"].size(), 5u); // percentEdt, percentSlider, DpiEdt, dpiSlider, DpiUnit
    // 1000 percent would be 10000 pixels, so the entry is cut to the 400 percent that 4000 pixels
    // allow.
    EXPECT_EQ(Value(s[1], "percentEdt"), 400);
    EXPECT_EQ(Value(s[2], "percentSlider"), 250);
    // The 250 percent entered before does not lower this limit: 4000 pixels over the original 10
    // inches give 400 per inch, while over the enlarged 25 inches they would give 160.
    EXPECT_EQ(Value(s[3], "DpiEdt"), 400);
    EXPECT_EQ(s[4]["outputs"],
              json::parse(R"({"oXPixel":2500,"oYPixel":1250,"oDpi":400.0,"ioPercent":250})"));
}

TEST(KovDialog, WithoutPercentVariableItStaysNull) {
    TempDir dir;
    const std::vector<std::string> script = {R"({"press":"OK"})"};
    const KOVDialogRun run = KOVRunDialogTool({"size", "--args", kNoPercentArgs}, dir.path(), &script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<json> s = Parse(run);
    ASSERT_EQ(s.size(), 2u);
    // Null before OK and null after it: the dialog must not invent a percentage for a caller that
    // passed none.
    EXPECT_TRUE(s[0]["outputs"]["ioPercent"].is_null());
    EXPECT_EQ(s[1]["outputs"],
              json::parse(R"({"oXPixel":1000,"oYPixel":500,"oDpi":100.0,"ioPercent":null})"));
}

struct BadLine {
    const char* name;
    const char* line;
    const char* message; // part of what stderr must say
};

// Far deeper than a JSON printer's recursion survives, yet within the line length.
const std::string kDeepAction = "{\"press\":" + std::string(20000, '[') + std::string(20000, ']') + "}";
// Well-formed and under the line limit, so it fails only as an unknown button. Its length checks
// that the message gives a piece of the input and the byte count instead of all 50000 characters.
const std::string kLongButton = "{\"press\":\"" + std::string(50000, 'x') + "\"}";
// Leading blanks are legal JSON and the action itself is valid, so nothing but the length, 70014
// bytes against 65536, can cause the refusal.
const std::string kOverlongLine = std::string(70000, ' ') + R"({"press":"OK"})";

// Some entries keep c_str() pointers into the strings above. Objects at namespace scope in one
// file are initialised in order of definition, so those strings must stay above this table and
// must not be changed.
const BadLine kBadLines[] = {
    {"BadJson", R"({"type":"XpixelEdt",)", "bad JSON"},
    {"NotAnObject", R"([1,2])", "must be a JSON object"},
    {"UnknownControl", R"({"type":"ZpixelEdt","text":"1"})", "unknown control \"ZpixelEdt\""},
    {"ControlOfAnotherKind", R"({"drag":"XpixelEdt","value":1})", "unknown control \"XpixelEdt\""},
    {"UnknownAction", R"({"click":"XpixelEdt"})", "unknown action"},
    {"UnknownButton", R"({"press":"Apply"})", "unknown action"},
    {"TextNotAString", R"({"type":"XpixelEdt","text":3})", "\"text\" must be a string"},
    {"NoSuchLine", R"({"select":"DpiUnit","line":2})", "has no line 2"},
    {"ExtraKey", R"({"type":"XpixelEdt","text":"3","drag":"XpixelSlider"})", "unexpected key \"drag\""},
    {"AfterClose", R"({"press":"OK"})", "already closed"},
    // Each of these once ended the run in an abort or a crash.
    {"NumberBeyondDouble", R"({"drag":"XpixelSlider","value":1e400})", "number overflow"},
    {"NestedTooDeep", kDeepAction.c_str(), "nested 20001 levels deep"},
    {"QuotedInputCutShort", kLongButton.c_str(), "(50000 bytes)"},
    {"LineTooLong", kOverlongLine.c_str(), "longer than 65536 bytes"},
};

std::ostream& operator<<(std::ostream& out, const BadLine& c) {
    return out << c.name;
}

class KovDialogBadScript : public ::testing::TestWithParam<BadLine> {};

// The bad line comes third, after a blank line: the message names the line of the file.
TEST_P(KovDialogBadScript, ExitsTwoNamingTheLine) {
    TempDir dir;
    const bool afterClose = std::string(GetParam().name) == "AfterClose";
    const std::vector<std::string> script = {afterClose ? R"({"press":"Cancel"})"
                                                        : R"({"type":"XpixelEdt","text":"2000"})",
                                             "", GetParam().line, R"({"press":"OK"})"};
    const KOVDialogRun run = KOVRunDialogTool({"size", "--args", kSizeArgs}, dir.path(), &script);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("script line 3:"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_EQ(run.lines.size(), 2u) << "the lines before the bad one are printed";
    EXPECT_LT(run.err.size(), 400u) << "quotes a short piece of the line, not all of it";
}

INSTANTIATE_TEST_SUITE_P(Lines, KovDialogBadScript, ::testing::ValuesIn(kBadLines),
                         [](const auto& info) { return std::string(info.param.name); });

// Exit code 2 stands for arguments that are refused, 3 for a script that cannot be read.
struct BadArgs {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const BadArgs& c) {
    return out << c.name;
}

class KovDialogBadArgs : public ::testing::TestWithParam<BadArgs> {};

TEST_P(KovDialogBadArgs, AreRefusedNamingTheValue) {
    TempDir dir;
    // No script is passed here, so the cases about unreadable scripts carry their own --script in
    // args.
    const KOVDialogRun run = KOVRunDialogTool(GetParam().args, dir.path());
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    // Not even the state after construction may be printed, unlike with a bad script line, where
    // the earlier states remain.
    EXPECT_TRUE(run.lines.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Args, KovDialogBadArgs,
    ::testing::Values(
        BadArgs{"NoDialog", {"--args", "{}"}, 2, "which dialog"},
        BadArgs{"UnknownDialog", {"sizes", "--args", "{}"}, 2, "unknown dialog \"sizes\""},
        BadArgs{"NoArgs", {"size"}, 2, "--args is required"},
        BadArgs{"ArgsNotJson", {"size", "--args", "{iXPixel:1}"}, 2, "not valid JSON"},
        BadArgs{"MissingKey", {"size", "--args", R"({"iXPixel":1000})"}, 2, "missing \"iYPixel\""},
        BadArgs{
            "UnknownKey",
            {"size", "--args", R"({"iXPixel":1000,"iYPixel":500,"iDpi":100,"iMaxPixel":4000,"iPercent":1})"},
            2,
            "unknown key \"iPercent\""},
        BadArgs{"NotAnInteger",
                {"size", "--args", R"({"iXPixel":10.5,"iYPixel":500,"iDpi":100,"iMaxPixel":4000})"},
                2,
                "\"iXPixel\" must be an integer, got 10.5"},
        BadArgs{"OutOfRange",
                {"size", "--args", R"({"iXPixel":3000000000,"iYPixel":500,"iDpi":100,"iMaxPixel":4000})"},
                2,
                "\"iXPixel\" is out of range"},
        BadArgs{"UnknownOption", {"size", "--arg", "{}"}, 2, "unknown option '--arg'"},
        BadArgs{"ArgsWithoutValue", {"size", "--args"}, 2, "--args: missing its value"},
        BadArgs{"TwoDialogs", {"size", "selection", "--args", "{}"}, 2, "unexpected argument \"selection\""},
        BadArgs{"ArgsBeyondDouble",
                {"size", "--args", R"({"iXPixel":1e400,"iYPixel":500,"iDpi":100,"iMaxPixel":4000})"},
                2,
                "number overflow"},
        BadArgs{"ArgsNestedTooDeep",
                {"size", "--args", "{\"iXPixel\":" + std::string(20000, '[') + std::string(20000, ']') + "}"},
                2,
                "nested 20001 levels deep"},
        BadArgs{"ScriptIsADirectory",
                {"size", "--args", R"({"iXPixel":1000,"iYPixel":500,"iDpi":100,"iMaxPixel":4000})",
                 "--script", "/"},
                3,
                "Is a directory"},
        BadArgs{"UnreadableScript",
                {"size", "--args", R"({"iXPixel":1000,"iYPixel":500,"iDpi":100,"iMaxPixel":4000})",
                 "--script", "/nonexistent/session.jsonl"},
                3,
                "cannot read the script"}),
    [](const auto& info) { return std::string(info.param.name); });

// A script without line ends once grew in memory until the machine ran short, then exited 0.
TEST(KovDialog, ScriptWithoutLineEndsIsRefusedAtTheLineLimit) {
    TempDir dir;
    // /dev/zero never ends and holds no line end, so the run can finish only if the limit is
    // applied while reading, not after a whole line has been collected.
    const KOVDialogRun run =
        KOVRunDialogTool({"size", "--args", kSizeArgs, "--script", "/dev/zero"}, dir.path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("script line 1: the line is longer than 65536 bytes"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.lines.size(), 1u) << "the state after construction, then nothing";
}

// A state that never reached the reader is a failure, not a finished session.
TEST(KovDialog, OutputThatCannotBeWrittenExitsThree) {
    TempDir dir;
    const std::vector<std::string> script = {R"({"press":"OK"})"};
    // Covers both kinds of output, the states of a session and the help text. Only the session
    // gets a script, chosen by its having more than one argument.
    for (const auto& args :
         {std::vector<std::string>{"size", "--args", kSizeArgs}, std::vector<std::string>{"--help"}}) {
        const KOVDialogRun run =
            KOVRunDialogTool(args, dir.path(), args.size() > 1 ? &script : nullptr, "/dev/full");
        EXPECT_EQ(run.exitCode, 3) << args[0];
        EXPECT_NE(run.err.find("cannot write the standard output"), std::string::npos) << run.err;
    }
}

TEST(KovDialog, PrintsItsVersion) {
    TempDir dir;
    const KOVDialogRun run = KOVRunDialogTool({"--version"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Must stop the test on failure, as the next line indexes the first entry.
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_EQ(run.lines[0], std::string("kovdialog ") + KOV_VISTILING_VERSION);
}

// The conventions of both tools: a value after '=', and -- ending the options.
TEST(KovDialog, TakesInlineValuesAndEndsOptionsAtDoubleDash) {
    TempDir dir;
    // Without a script the run prints just the state after construction, which serves as the
    // reference for the other spellings of the same arguments.
    const KOVDialogRun plain = KOVRunDialogTool({"size", "--args", kSizeArgs}, dir.path());
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    for (const auto& args : {std::vector<std::string>{"size", std::string("--args=") + kSizeArgs},
                             std::vector<std::string>{"--args", kSizeArgs, "--", "size"}}) {
        const KOVDialogRun run = KOVRunDialogTool(args, dir.path());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.lines, plain.lines) << args[0];
    }
    // After the double dash even --help is a plain argument, so it is taken as the name of a
    // dialog and refused with 2 instead of printing the help.
    const KOVDialogRun dashed = KOVRunDialogTool({"--args", kSizeArgs, "--", "--help"}, dir.path());
    EXPECT_EQ(dashed.exitCode, 2);
    EXPECT_NE(dashed.err.find("unknown dialog \"--help\""), std::string::npos) << dashed.err;
}

TEST(KovDialog, HelpNamesTheDialogsAndTheScriptActions) {
    TempDir dir;
    const KOVDialogRun run = KOVRunDialogTool({"--help"}, dir.path());
    EXPECT_EQ(run.exitCode, 0);
    // The lines are joined again so that each word may stand anywhere in the help, whatever its
    // layout.
    std::string text;
    for (const std::string& line : run.lines)
        text += line + "\n";
    for (const char* word :
         {"size", "selection", "--args", "--script", "\"drag\"", "\"press\"", "Exit status"})
        EXPECT_NE(text.find(word), std::string::npos) << word;
}

} // namespace
