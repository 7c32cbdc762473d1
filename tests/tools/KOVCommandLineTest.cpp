// The tools' command-line conventions: long and short forms, values inline or apart, "--"
// ending the options, and errors that name the offending word.
#include "KOVCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A parser with the shapes both tools use: -o/--output with a value, --size with a value,
// --json and -h/--help as flags, --version stopping the parse, arguments collected.
struct Parsed {
    std::string output, size;
    bool json = false, help = false, version = false;
    std::vector<std::string> arguments;
    // Stays false until Parse() stores the parser's own verdict, so a result that was never filled
    // in reads as a failure.
    bool ok = false;
    std::string error;
};

// Registers one handler per option, each writing into p by reference, then runs the parser over
// the words. The list is taken by value because a program name is put in front of it.
Parsed Parse(std::vector<const char*> words) {
    Parsed p;
    KOVCommandLine line;
    line.AddValue("--output", 'o', [&](const std::string& v) {
        p.output = v;
        return true;
    });
    line.AddValue("--size", 0, [&](const std::string& v) {
        // Only the presence of an x is checked: "3x4" is stored, while "12" sets the message and
        // returns false, which fails the parse and leaves p.size empty.
        if (v.find('x') == std::string::npos) {
            line.Error() = "--size: '" + v + "' is not WIDTHxHEIGHT";
            return false;
        }
        p.size = v;
        return true;
    });
    // The assignment yields true, so the one expression both records the flag and tells the parser
    // to go on.
    line.AddFlag("--json", 0, [&](const std::string&) { return p.json = true; });
    line.AddFlag("--help", 'h', [&](const std::string&) { return p.help = true; });
    line.AddFlag("--version", 0, [&](const std::string&) {
        line.Stop();
        return p.version = true;
    });
    line.OnArgument([&](const std::string& v) {
        p.arguments.push_back(v);
        return true;
    });
    // The parser expects words laid out as main() gets them, with the program's name first;
    // without this entry the first real word would stand in its place.
    words.insert(words.begin(), "tool");
    p.ok = line.Parse(static_cast<int>(words.size()), words.data());
    p.error = line.Error();
    return p;
}

TEST(CommandLine, ValuesComeInEveryForm) {
    for (const auto& words : std::vector<std::vector<const char*>>{
             {"-o", "a.png"}, {"-oa.png"}, {"--output", "a.png"}, {"--output=a.png"}}) {
        const Parsed p = Parse(words);
        EXPECT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.output, "a.png") << words[0];
    }
    // A value may itself begin with a dash: it is the option's, not an option.
    EXPECT_EQ(Parse({"-o", "-weird.png"}).output, "-weird.png");
    EXPECT_EQ(Parse({"--output="}).output, "");
}

TEST(CommandLine, DoubleDashEndsTheOptions) {
    // Before the "--", --size would take -o as its value and refuse it for having no x; here both
    // end up as plain arguments.
    const Parsed p = Parse({"--json", "--", "--size", "-o", "-"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.json);
    EXPECT_EQ(p.arguments, (std::vector<std::string>{"--size", "-o", "-"}));
    EXPECT_TRUE(p.size.empty());
    EXPECT_EQ(Parse({"-", "x"}).arguments, (std::vector<std::string>{"-", "x"}))
        << "a lone dash is an argument";
}

TEST(CommandLine, OptionsAndArgumentsMix) {
    const Parsed p = Parse({"first", "--size", "3x4", "second", "-h"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.arguments, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(p.size, "3x4");
    EXPECT_TRUE(p.help);
}

TEST(CommandLine, AStoppingOptionEndsTheParseWithoutErrors) {
    // The second word is unknown and would fail the parse if it were looked at, so success shows
    // that nothing after the stop is judged.
    const Parsed p = Parse({"--version", "--no-such-option"});
    EXPECT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.version);
}

TEST(CommandLine, ErrorsNameTheWord) {
    // An unknown option is quoted without its inline value. In "-hx" the x counts as a value given
    // to -h, not as a second short flag. The two --size messages come from the handler in Parse(),
    // the others from the parser itself.
    const struct {
        std::vector<const char*> words;
        const char* message;
    } cases[] = {
        {{"--colour"}, "unknown option '--colour' (see --help)"},
        {{"--colour=red"}, "unknown option '--colour' (see --help)"},
        {{"-x"}, "unknown option '-x' (see --help)"},
        {{"--output"}, "--output: missing its value"},
        {{"-o"}, "-o: missing its value"},
        {{"--json=1"}, "--json: takes no value, got '1'"},
        {{"-hx"}, "-h: takes no value, got 'x'"},
        {{"--size", "12"}, "--size: '12' is not WIDTHxHEIGHT"},
        {{"--size=12"}, "--size: '12' is not WIDTHxHEIGHT"},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.words);
        EXPECT_FALSE(p.ok) << c.words[0];
        EXPECT_EQ(p.error, c.message) << c.words[0];
    }
}

TEST(CommandLine, WithoutAnArgumentHandlerArgumentsAreRefused) {
    // Built directly, since Parse() always registers an argument handler.
    KOVCommandLine line;
    const char* words[] = {"tool", "stray"};
    EXPECT_FALSE(line.Parse(2, words));
    EXPECT_EQ(line.Error(), "unexpected argument 'stray' (see --help)");
}

} // namespace
