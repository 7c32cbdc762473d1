// The option table both tools parse through: one declaration gives the parsing, --help, the
// manual page and the completion scripts, and each of them shows every declared option.
#include "KOVOptionTable.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Declares a small set of options once, then checks what the table makes of them: the values and
// errors that come out of parsing, and the text of the help, the manual page and the completion
// scripts. The callbacks write into a Parsed held by reference, so it must outlive any parsing
// with its table. The manual page and the bash script also go through groff and bash themselves,
// which catches syntax that a text comparison would miss.
struct Parsed {
    std::string size, view, output, model;
    bool json = false, help = false;
};

std::unique_ptr<KOVOptionTable> TableFor(Parsed& p) {
    auto table = std::make_unique<KOVOptionTable>("kovtool", "a tool of the tests",
                                                  std::vector<std::string>{"kovtool [options] [MODEL]"},
                                                  "Does what the test asks.");
    // The --output and --help callbacks keep this reference. The table is on the heap, so handing
    // the unique_ptr to the caller does not move it and the reference stays good.
    KOVOptionTable& t = *table;
    KOVOptionDeclaration size;
    size.name = "--size";
    size.valueName = "WxH";
    // The line break matters to two tests: the help must indent "in pixels" under "the size", and
    // the zsh specification carries the first line alone.
    size.help = "the size\nin pixels";
    size.group = "Picture";
    size.set = [&p](const std::string& v) {
        p.size = v;
        return true;
    };
    t.Add(size);
    // AddChoice and AddFlag take no group, so the current group set beforehand decides their
    // heading. Without this call --view would not be sure to land under Picture.
    t.SetGroup("Picture");
    t.AddChoice("--view", "V", "the side looked at",
                {{"front", [&p] { p.view = "front"; }}, {"top", [&p] { p.view = "top"; }}});
    KOVOptionDeclaration output;
    output.name = "--output";
    output.shortName = 'o';
    output.valueName = "OUT";
    // The colon, the apostrophe and the brackets all have a meaning in a zsh specification and
    // must come out escaped there, while the help prints them unchanged.
    output.help = "the file: it's written [whole]";
    output.group = "Output";
    output.completion = KOVOptionCompletion::File;
    // A callback refuses a value by returning false, and the text it puts in Error() is what the
    // caller of Parse reads.
    output.set = [&p, &t](const std::string& v) {
        if (v.empty()) {
            t.Error() = "-o: '' is not a file name";
            return false;
        }
        p.output = v;
        return true;
    };
    t.Add(output);
    t.SetGroup("Output");
    t.AddFlag("--json", "a report", [&p] { p.json = true; });
    KOVOptionDeclaration help;
    help.name = "--help";
    help.shortName = 'h';
    help.help = "this text";
    help.group = "Output";
    // Stop() ends the reading after this option. The assignment is also the return value, so the
    // callback reports success.
    help.set = [&p, &t](const std::string&) {
        t.Stop();
        return p.help = true;
    };
    t.Add(help);
    t.TakeArguments("MODEL", KOVOptionCompletion::File, [&p](const std::string& model) {
        p.model = model;
        return true;
    });
    t.AddSection({"Exit codes", "  0  done\n  2  bad arguments"});
    return table;
}

// The arguments are taken by value, so the program name can go in front, where argv[0] belongs,
// without changing the caller's list.
bool Parse(KOVOptionTable& table, std::vector<const char*> args) {
    args.insert(args.begin(), "kovtool");
    return table.Parse(static_cast<int>(args.size()), args.data());
}

TEST(OptionTable, ParsesEveryFormOfTheConventions) {
    Parsed p;
    auto table = TableFor(p);
    // In turn: a value joined by an equals sign, a value as the next word, a value attached to a
    // short name, a flag, and "--", after which "-model.stl" is an argument in spite of its dash.
    ASSERT_TRUE(Parse(*table, {"--size=30x20", "--view", "top", "-oout.png", "--json", "--", "-model.stl"}))
        << table->Error();
    EXPECT_EQ(p.size, "30x20");
    EXPECT_EQ(p.view, "top");
    EXPECT_EQ(p.output, "out.png");
    EXPECT_TRUE(p.json);
    EXPECT_EQ(p.model, "-model.stl");
    // --help stops the reading: what follows it is not looked at.
    Parsed q;
    auto stopped = TableFor(q);
    // "--colour" is refused as unknown when it is read, so success here shows that it never was.
    EXPECT_TRUE(Parse(*stopped, {"-h", "--colour"}));
    EXPECT_TRUE(q.help);
}

TEST(OptionTable, RefusalsNameTheOptionAndTheValue) {
    // An empty word after -o is still a value and reaches the callback, whereas --size with no
    // word after it fails for want of one. Both spellings of --view must give the same message.
    const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
        {{"--view", "side"}, "--view: 'side' is not one of front, top"},
        {{"--view=side"}, "--view: 'side' is not one of front, top"},
        {{"-o", ""}, "-o: '' is not a file name"},
        {{"--json=yes"}, "--json: takes no value, got 'yes'"},
        {{"--size"}, "--size: missing its value"},
        {{"--colour"}, "unknown option '--colour' (see --help)"},
    };
    for (const auto& [args, message] : cases) {
        Parsed p;
        auto table = TableFor(p);
        EXPECT_FALSE(Parse(*table, args));
        EXPECT_EQ(table->Error(), message);
    }
}

TEST(OptionTable, HelpListsEachOptionUnderItsGroupWithItsHelpAligned) {
    Parsed p;
    const std::string help = TableFor(p)->Help();
    // The longest entry, "-o OUT, --output OUT", takes 2 + 20 characters and 3 spaces follow, so
    // each option's help text begins after 25 characters, continuation lines included.
    const std::string expected = "Usage: kovtool [options] [MODEL]\n"
                                 "\n"
                                 "Does what the test asks.\n"
                                 "\n"
                                 "Picture\n"
                                 "  --size WxH             the size\n"
                                 "                         in pixels\n"
                                 "  --view V               the side looked at\n"
                                 "\n"
                                 "Output\n"
                                 "  -o OUT, --output OUT   the file: it's written [whole]\n"
                                 "  --json                 a report\n"
                                 "  -h, --help             this text\n"
                                 "\n"
                                 "Exit codes\n"
                                 "  0  done\n"
                                 "  2  bad arguments\n";
    EXPECT_EQ(help, expected);
}

// What groff says about the page: nothing, when the page is well formed.
std::string GroffWarnings(const std::string& page) {
    TempDir dir;
    // The temporary stream is closed at the end of the statement, so the whole page is on disk
    // before groff opens it.
    std::ofstream(dir.file("page.1")) << page;
    // -ww turns on all warnings and -z drops the formatted page. popen reads standard output
    // alone, hence 2>&1 to bring the warnings into the pipe.
    const std::string command = "groff -man -Tutf8 -ww -z " + dir.file("page.1") + " 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

TEST(OptionTable, ManualPageHoldsEveryOptionAndIsWellFormed) {
    Parsed p;
    const std::string page = TableFor(p)->ManPage("9.9");
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the page.
    EXPECT_EQ(page.rfind(".TH KOVTOOL 1", 0), 0u) << page;
    for (const char* text :
         {".SH NAME\nkovtool \\- a tool of the tests", ".SS Picture", "\\fB\\-\\-size\\fR \\fIWxH\\fR",
          "\\fB\\-o\\fR \\fIOUT\\fR, \\fB\\-\\-output\\fR \\fIOUT\\fR", "\\fB\\-\\-json\\fR",
          ".SH EXIT CODES"})
        EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << page;
    // This comes after the text checks, so they still count on a machine without groff.
    if (std::system("command -v groff >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "groff is not installed";
    EXPECT_EQ(GroffWarnings(page), "");
}

// The words bash offers for the command line so far (the last word is being completed).
std::vector<std::string> BashOffers(const std::string& script, const std::vector<std::string>& words) {
    TempDir dir;
    std::ofstream(dir.file("completion.bash")) << script;
    // A file for the completion to find: "mo" and "mod" match it and not completion.bash, the
    // other file here.
    std::ofstream(dir.file("model.stl")) << "solid\n";
    std::string array;
    for (const std::string& word : words)
        array += " '" + word + "'";
    // Does by hand what bash does on a Tab: fills COMP_WORDS and COMP_CWORD, calls the function
    // and reads COMPREPLY. The program name is word 0, so for {"--view", "f"} the index is 2,
    // which is "f".
    const std::string command = "cd " + dir.path() +
                                " && bash -c 'source completion.bash; COMP_WORDS=(kovtool" + array +
                                "); COMP_CWORD=" + std::to_string(words.size()) +
                                "; _kovtool; printf \"%s\\n\" \"${COMPREPLY[@]}\"' 2>&1";
    std::vector<std::string> offers;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            std::string line = buffer;
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            // printf prints one empty line even when COMPREPLY is empty. Dropping it lets "no
            // offers" compare equal to an empty list.
            if (!line.empty())
                offers.push_back(line);
        }
        ::pclose(pipe);
    }
    return offers;
}

TEST(OptionTable, BashCompletionOffersOptionsChoicesAndFiles) {
    Parsed p;
    const std::string script = TableFor(p)->BashCompletion();
    using Words = std::vector<std::string>;
    EXPECT_EQ(BashOffers(script, {"--o"}), Words({"--output"}));
    EXPECT_EQ(BashOffers(script, {"--view", "f"}), Words({"front"}));
    EXPECT_EQ(BashOffers(script, {"--view", "=", "t"}), Words({"top"})); // --view=t, split by bash
    EXPECT_EQ(BashOffers(script, {"-o", "mod"}), Words({"model.stl"}));
    // A size is free text, so nothing is offered, not even the files of the folder.
    EXPECT_EQ(BashOffers(script, {"--size", "3"}), Words());
    EXPECT_EQ(BashOffers(script, {"mo"}), Words({"model.stl"})); // the MODEL argument
    const Words all = BashOffers(script, {"-"});
    for (const char* option : {"--size", "--view", "--output", "-o", "--json", "--help", "-h"})
        EXPECT_NE(std::find(all.begin(), all.end(), option), all.end()) << option;
}

TEST(OptionTable, ZshCompletionHasASpecificationForEachOption) {
    Parsed p;
    const std::string script = TableFor(p)->ZshCompletion();
    EXPECT_EQ(script.rfind("#compdef kovtool\n", 0), 0u);
    // The list in parentheses stops zsh from offering one spelling after the other was given.
    // Inside single quotes an apostrophe is written '\'', which closes the quotes, adds it and
    // opens them again.
    for (const char* spec :
         {"'--size=[the size]:WxH: '", "'--view=[the side looked at]:V:(front top)'",
          "'(-o --output)'{-o+,--output=}'[the file\\: it'\\''s written \\[whole\\]]:OUT:_files'",
          "'--json[a report]'", "'(-h --help)'{-h,--help}'[this text]'", "'*:MODEL:_files'"})
        EXPECT_NE(script.find(spec), std::string::npos) << spec << "\n" << script;
}

} // namespace
