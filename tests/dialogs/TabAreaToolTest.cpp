// kovdialog tabarea run as a program, one process per dialog, with its own config directory:
// what a user session shows step by step, and what one session leaves for the next.

#include "ConfigHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Json = nlohmann::json;

// The exit code stays -1 when the pipes could not be made and when a signal ended the program, so
// a check for 0 or 2 fails in both cases instead of passing on a run that never finished.
struct ToolRun {
    int exitCode = -1;
    std::string output;      // standard output
    std::vector<Json> lines; // one state per line of it, when the run printed states
    std::string errors;      // standard error
};

// Reads until read gives 0, which happens only once every write end of the pipe is closed. The
// caller must therefore close its own copy first, or this blocks for good.
std::string Drain(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(got));
    return text;
}

// Runs kovdialog with iArgs, the script lines given through a file, and the environment of
// this process (so the config directory of the test).
ToolRun RunTool(const TempDir& iDir, const std::vector<std::string>& iArgs,
                const std::vector<std::string>& iScript, bool iWithScript = true) {
    // The name carries the test process's id, which is the same for every run of one test, so runs
    // sharing a directory overwrite the same script. They can, because each run has ended before
    // RunTool returns. The file is written even when it is not passed on.
    const std::string scriptPath = iDir.file("script." + std::to_string(getpid()) + ".jsonl");
    std::string script;
    for (const std::string& line : iScript)
        script += line + "\n";
    writeWholeFile(scriptPath, script);

    std::vector<std::string> argv = {KOV_KOVDIALOG_PATH};
    argv.insert(argv.end(), iArgs.begin(), iArgs.end());
    if (iWithScript) {
        argv.push_back("--script");
        argv.push_back(scriptPath);
    }
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return {};
    // Both processes go on from here with their own copy of argv and of all four pipe ends, so
    // each side has to close the ends it does not use.
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        // execv wants writable char pointers closed by a null one. They point into the strings of
        // argv, which must not change or go away before the call.
        std::vector<char*> raw;
        for (std::string& a : argv)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        execv(raw[0], raw.data());
        // Reached only if execv failed. _exit leaves out the exit handlers and buffered output
        // copied from the test process, which would otherwise run or print twice.
        _exit(127);
    }
    // Without these two closes the test itself would keep the pipes open and Drain would never see
    // their end.
    close(out[1]);
    close(err[1]);
    ToolRun run;
    const std::string text = Drain(out[0]);
    run.errors = Drain(err[0]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    // Waiting comes after the draining: a child blocked on a full pipe would never exit, and the
    // wait would never return.
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = text;
    // Only lines opening with a brace are taken as states, so help text leaves the list empty. A
    // broken state line makes parse throw, which fails the test.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '{')
            run.lines.push_back(Json::parse(line));
    return run;
}

const char* kArgs =
    R"({"iXPixel":1000,"iYPixel":500,"iDefaultDpi":72,"ioXDpi":100,"ioYDpi":0,"iMaxPixel":4096,"ioPercent":100})";

// Each at() throws on a missing key, so a misspelt control or field fails the test instead of
// comparing as 0.
double Value(const Json& iState, const char* iControl, const char* iField = "value") {
    return iState.at("controls").at(iControl).at(iField).get<double>();
}

// The examples of a session, one script line each, with what the step after it shows.
struct Step {
    // Empty for the first step, whose state is printed before any script line is played.
    std::string action;
    std::vector<std::tuple<const char*, const char*, double>> shows; // control, field, value
};

// All steps act on one dialog, so each expectation builds on the steps before it. Typing 300 gives
// a height of 208 because the lengths keep their ratio: 300 * 17.638889 / 25.4 = 208.33. Typing a
// percentage scales the starting 1000 x 500 instead, so 200 gives 2000 x 1000. The last step shows
// a width of 1 but takes the resolution from the typed 0.5: 1000 / 0.5 = 2000 per inch, shown per
// centimetre.
TEST(TabAreaTool, ReplaysTheExamplesStepByStep) {
    ConfigHome config;
    // The opening values follow from kArgs. The Y resolution of 0 is replaced by the default 72.
    // Lengths are in centimetres: 1000 / 100 * 2.54 = 25.4 and 500 / 72 * 2.54 = 17.638889. The
    // percentage may reach 4096 * 100 / 1000 = 409.6, and the height 4096 * 500 / 1000 = 2048
    // pixels. The width slider ends one above the largest length: 4096 / 100 * 2.54 + 1 =
    // 105.0384.
    const std::vector<Step> steps = {
        {"",
         {{"XDpiEdt", "value", 100},
          {"YDpiEdt", "value", 72},
          {"WidthEdt", "value", 25.4},
          {"HeightEdt", "value", 17.638889},
          {"percentSlider", "max", 409.6},
          {"widthSlider", "max", 105.0384},
          {"heightSlider", "max", 73.248886},
          {"XpixelSlider", "max", 4096},
          {"YpixelSlider", "max", 2048}}},
        {R"({"type":"XpixelEdt","text":"5000"})",
         {{"XpixelEdt", "value", 4096}, {"YpixelEdt", "value", 2048}, {"percentEdt", "value", 409}}},
        {R"({"type":"XpixelEdt","text":"300"})", {{"YpixelEdt", "value", 208}, {"percentEdt", "value", 30}}},
        {R"({"type":"XpixelEdt","text":"0"})",
         {{"XpixelEdt", "value", 1}, {"YpixelEdt", "value", 1}, {"percentEdt", "value", 1}}},
        {R"({"type":"percentEdt","text":"1000"})",
         {{"XpixelEdt", "value", 4096}, {"YpixelEdt", "value", 2048}, {"percentEdt", "value", 1000}}},
        {R"({"type":"percentEdt","text":"200"})",
         {{"XpixelEdt", "value", 2000}, {"YpixelEdt", "value", 1000}}},
        {R"({"drag":"XpixelSlider","value":1000.5})",
         {{"XpixelEdt", "value", 1000}, {"YpixelEdt", "value", 694}}},
        {R"({"type":"XDpiEdt","text":"-5"})", {{"XDpiEdt", "value", 1}, {"WidthEdt", "value", 2540}}},
        {R"({"type":"XDpiEdt","text":"100"})", {{"XDpiEdt", "value", 100}, {"WidthEdt", "value", 25.4}}},
        {R"({"select":"DpiUnit","line":1})", {{"XDpiEdt", "value", 39.370079}, {"DpiUnit", "select", 1}}},
        {R"({"type":"WidthEdt","text":"10"})", {{"XDpiEdt", "value", 100}, {"WidthEdt", "value", 10}}},
        {R"({"select":"LengthUnit","line":1})", {{"WidthEdt", "value", 10 / 2.54}}},
        {R"({"type":"WidthEdt","text":"0.5"})",
         {{"WidthEdt", "value", 1}, {"XDpiEdt", "value", 2000 / 2.54}}},
    };
    std::vector<std::string> script;
    // Starts at 1 because the first step has no action to play.
    for (size_t i = 1; i < steps.size(); ++i)
        script.push_back(steps[i].action);
    script.push_back(R"({"press":"Cancel"})");
    const ToolRun run = RunTool(TempDir(), {"tabarea", "--args", kArgs}, script);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // One line for the opening state, one for each action and one for Cancel. It is an assertion
    // because the loop below indexes the lines by step.
    ASSERT_EQ(run.lines.size(), steps.size() + 1);
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i) + " " + steps[i].action);
        EXPECT_EQ(run.lines[i].at("step"), int(i));
        EXPECT_FALSE(run.lines[i].at("destroyed").get<bool>());
        // Both sides are narrowed to float, since expected values such as 39.370079 are written
        // with only about float precision.
        for (const auto& [control, field, value] : steps[i].shows)
            EXPECT_FLOAT_EQ(float(Value(run.lines[i], control, field)), float(value))
                << control << "." << field;
    }
    // Cancel returns the current values, as OK would.
    const Json& last = run.lines.back();
    EXPECT_TRUE(last.at("destroyed").get<bool>());
    EXPECT_FALSE(last.contains("controls"));
    // The resolution comes back per inch, 2000, although the box was showing it per centimetre
    // when it closed.
    EXPECT_EQ(last.at("outputs"), Json::parse(R"({"oXPixel":1000,"oYPixel":694,"ioXDpi":2000,"ioYDpi":72,
                                                  "ioPercent":100})"));
}

// Three processes share one config directory, and their order matters: the first saves, the second
// reads and then clears the flag, the third must find it cleared.
TEST(TabAreaTool, ASecondDialogStartsFromWhatTheFirstSaved) {
    ConfigHome config;
    TempDir scripts;
    const ToolRun first =
        RunTool(scripts, {"tabarea", "--args", kArgs},
                {R"({"type":"percentEdt","text":"150"})", R"({"type":"XDpiEdt","text":"300"})",
                 R"({"check":"Save As Default","state":1})", R"({"press":"OK"})"});
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    EXPECT_EQ(first.lines.front().at("controls").at("Save As Default").at("state"), 0);
    // 150 percent of 1000 x 500 is 1500 x 750. The 72 is the default that stood in for the
    // caller's 0.
    EXPECT_EQ(first.lines.back().at("outputs"),
              Json::parse(R"({"oXPixel":1500,"oYPixel":750,"ioXDpi":300,"ioYDpi":72,"ioPercent":150})"));

    // The same caller values again: the saved resolutions and percentage win, the box is ticked,
    // and the caller's percentage already holds the saved one.
    const ToolRun second = RunTool(scripts, {"tabarea", "--args", kArgs},
                                   {R"({"check":"Save As Default","state":0})", R"({"press":"Close"})"});
    ASSERT_EQ(second.exitCode, 0) << second.errors;
    const Json& start = second.lines.front();
    // A script ticks the box with 1, but the state line shows a ticked box as 0x40000.
    EXPECT_EQ(start.at("controls").at("Save As Default").at("state"), 0x40000);
    EXPECT_FLOAT_EQ(float(Value(start, "XDpiEdt")), 300);
    EXPECT_FLOAT_EQ(float(Value(start, "YDpiEdt")), 72);
    EXPECT_EQ(Value(start, "percentEdt"), 150);
    EXPECT_EQ(start.at("outputs").at("ioPercent"), 150);
    EXPECT_EQ(start.at("outputs").at("ioXDpi"), 100) << "the caller's variable is written only at the end";
    // 1000 pixels stand for 150 percent: the reference is 667 x 333.
    EXPECT_FLOAT_EQ(float(Value(start, "percentSlider", "max")), float(4096 * 100.0 / 667));

    // Unticked and closed: the third starts from the caller's values again.
    const ToolRun third = RunTool(scripts, {"tabarea", "--args", kArgs}, {}, false);
    ASSERT_EQ(third.exitCode, 0) << third.errors;
    // Without a script the run prints its opening state and ends, so there is no closing line to
    // look at.
    ASSERT_EQ(third.lines.size(), 1u);
    EXPECT_EQ(third.lines[0].at("controls").at("Save As Default").at("state"), 0);
    EXPECT_FLOAT_EQ(float(Value(third.lines[0], "XDpiEdt")), 100);
    EXPECT_EQ(Value(third.lines[0], "percentEdt"), 100);
    EXPECT_TRUE(third.errors.empty()) << third.errors;
}

TEST(TabAreaTool, ACorruptStoreIsReportedReadAsEmptyAndKept) {
    ConfigHome config;
    writeWholeFile(config.file("Capture"), "not json");
    const ToolRun run = RunTool(TempDir(), {"tabarea", "--args", kArgs},
                                {R"({"check":"Save As Default","state":1})", R"({"press":"OK"})"});
    // A store that cannot be parsed is not fatal: the run reports its path, opens with the
    // caller's values and still exits with 0.
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find(config.file("Capture")), std::string::npos) << run.errors;
    EXPECT_FLOAT_EQ(float(Value(run.lines.front(), "XDpiEdt")), 100);
    std::string kept;
    // The rest of the set-aside file's name is not fixed, so it is found by its prefix. If there
    // is none, kept stays empty and the comparison fails.
    for (const std::string& name : config.entries())
        if (name.rfind("Capture.json.corrupt-", 0) == 0)
            kept = readWholeFile(config.settingsDir() + "/" + name);
    EXPECT_EQ(kept, "not json");
    // A further run shows that the OK above wrote a readable store in place of the corrupt one:
    // the box opens ticked and nothing is reported.
    const ToolRun next = RunTool(TempDir(), {"tabarea", "--args", kArgs}, {}, false);
    EXPECT_EQ(next.lines.at(0).at("controls").at("Save As Default").at("state"), 0x40000);
    EXPECT_TRUE(next.errors.empty()) << next.errors;
}

// The cases are a missing argument, an unknown one and one of the wrong type. Each must end with
// exit code 2 and no state line, so the refusal comes before any dialog state is shown.
TEST(TabAreaTool, RefusesBadArgumentsNamingThem) {
    ConfigHome config;
    const struct {
        const char* args;
        const char* named;
    } cases[] = {
        {R"({"iXPixel":1000,"iYPixel":500,"iDefaultDpi":72,"ioYDpi":0,"iMaxPixel":4096})", "ioXDpi"},
        {R"({"iXPixel":1000,"iYPixel":500,"iDefaultDpi":72,"ioXDpi":100,"ioYDpi":0,"iMaxPixel":4096,"iDpi":3})",
         "iDpi"},
        {R"({"iXPixel":"wide","iYPixel":500,"iDefaultDpi":72,"ioXDpi":100,"ioYDpi":0,"iMaxPixel":4096})",
         "iXPixel"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool(TempDir(), {"tabarea", "--args", c.args}, {}, false);
        EXPECT_EQ(run.exitCode, 2) << c.args;
        EXPECT_NE(run.errors.find(c.named), std::string::npos) << run.errors;
        EXPECT_TRUE(run.lines.empty());
    }
    const ToolRun help = RunTool(TempDir(), {"--help"}, {}, false);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("tabarea"), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("ioYDpi"), std::string::npos) << help.output;
    EXPECT_FALSE(std::filesystem::exists(config.settingsDir())) << "refused runs touched the store";
}

// A store that refuses the defaults is a warning and a mark in the closing line, not silence;
// defaults kept, or no store at all, are marked too, and lines before the close carry no mark.
TEST(TabAreaTool, SaysWhatBecameOfTheDefaults) {
    const struct {
        const char* what;
        bool folderAtTheLock;
        bool withConfig;
        const char* defaults;
    } cases[] = {
        {"saved", false, true, "saved"},
        {"a folder at the lock file", true, true, "not saved"},
        {"no config directory", false, false, "no store"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigHome config;
        // A directory at this path cannot be opened for writing as a file, so the lock cannot be
        // taken and the save fails while the config directory itself stays usable.
        if (c.folderAtTheLock)
            std::filesystem::create_directories(config.settingsDir() + "/.Capture.lock");
        // Held in optionals so that the variables are unset only in the case that needs it, yet
        // stay unset until the end of the loop body, past RunTool. HOME has to go too, as it is
        // the usual fallback when XDG_CONFIG_HOME is missing.
        std::optional<ScopedEnv> xdg, home;
        if (!c.withConfig) {
            xdg.emplace("XDG_CONFIG_HOME", nullptr);
            home.emplace("HOME", nullptr);
        }
        const ToolRun run = RunTool(TempDir(), {"tabarea", "--args", kArgs},
                                    {R"({"check":"Save As Default","state":1})", R"({"press":"OK"})"});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        ASSERT_EQ(run.lines.size(), 3u);
        EXPECT_FALSE(run.lines[1].contains("defaults"));
        // value() gives an empty string when the mark is absent, so a missing mark shows as a
        // mismatch rather than an exception.
        EXPECT_EQ(run.lines[2].value("defaults", ""), c.defaults);
        // The warning must appear for the refused save and for no other case: having no store at
        // all is marked in the closing line but not warned about.
        EXPECT_EQ(run.errors.find("could not be saved") != std::string::npos, c.folderAtTheLock)
            << run.errors;
    }
}

} // namespace
