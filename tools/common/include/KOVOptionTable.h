#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// What completion offers for an option's value (or for the arguments).
enum class KOVOptionCompletion { None, File, Directory, Choices };

// One option, declared once: its names, its value, its help, what completion offers, and what
// it sets. Parsing, --help, the shell completion scripts and the manual page all come from it.
struct KOVOptionDeclaration {
    std::string name;      // "--size"
    char shortName = 0;    // 'o' for -o; 0: none
    std::string valueName; // "WxH"; empty: a flag, which takes no value
    // The help, in lines of at most 72 characters; the first says what the option is for.
    // A line indented further continues a list (shown as its own line in the manual too).
    std::string help;
    std::string group;                // the heading it is listed under ("Scene", "Output", ...)
    std::vector<std::string> choices; // the values completion offers
    KOVOptionCompletion completion = KOVOptionCompletion::None;
    // Gets the value (empty for a flag); false after setting the error (KOVOptionTable::Error).
    std::function<bool(const std::string& value)> set;
};

// A paragraph of a tool's documentation besides its options: exit codes, environment, notes.
struct KOVOptionSection {
    std::string title; // empty: a paragraph under the options, without a heading of its own
    std::string text;  // lines of at most 78 characters
};

// A tool's command line: its options, the arguments it takes, and the texts around them. It
// parses by the conventions of KOVCommandLine (--name VALUE, --name=VALUE, -xVALUE, --).
class KOVOptionTable {
public:
    // `summary`: one line for the manual's NAME; `usage`: the synopsis lines without "Usage: "
    // (e.g. "kovcapture [options] -o OUT"); `description`: what the tool does, a paragraph.
    KOVOptionTable(std::string program, std::string summary, std::vector<std::string> usage,
                   std::string description);
    // The declarations' setters refer to the table they belong to.
    KOVOptionTable(const KOVOptionTable&) = delete;
    KOVOptionTable& operator=(const KOVOptionTable&) = delete;

    void Add(KOVOptionDeclaration declaration);

    // The same in short, each under the group named last.
    void SetGroup(std::string group) { _group = std::move(group); }
    void AddValue(const std::string& name, const std::string& valueName, const std::string& help,
                  std::function<bool(const std::string& value)> set,
                  KOVOptionCompletion completion = KOVOptionCompletion::None, char shortName = 0);
    void AddFlag(const std::string& name, const std::string& help, std::function<void()> set,
                 char shortName = 0);
    // An option whose value is one of `choices` (each sets what it names): completion offers
    // them, and any other value is refused as "NAME: 'VALUE' is not one of A, B, C".
    using Choice = std::pair<std::string, std::function<void()>>;
    void AddChoice(const std::string& name, const std::string& valueName, const std::string& help,
                   std::vector<Choice> choices);
    // The arguments that are not options, e.g. "MODEL", with what completion offers for them.
    void TakeArguments(std::string name, KOVOptionCompletion completion,
                       std::function<bool(const std::string& argument)> take);
    void AddSection(KOVOptionSection section) { _sections.push_back(std::move(section)); }

    // Parses argv[1] on; stops early after a declaration's `set` asked for it with Stop() (--help).
    bool Parse(int argc, const char* const* argv);
    void Stop() { _stopped = true; }
    // Where `set` puts its refusal ("--size: '12x' is not WIDTHxHEIGHT"); after Parse, why it failed.
    std::string& Error() { return _error; }
    const std::string& Error() const { return _error; }

    std::string Help() const;           // the text of --help
    std::string BashCompletion() const; // a script for bash-completion's completions/ folder
    std::string ZshCompletion() const;  // a script for zsh's site-functions (_program)
    std::string Completion(const std::string& shell) const; // zsh's for "zsh", else bash's
    std::string ManPage(const std::string& version) const;  // roff, section 1

private:
    KOVOptionDeclaration Declaration(const std::string& name, const std::string& valueName,
                                     const std::string& help) const;

    std::string _program, _summary, _description;
    std::vector<std::string> _usage;
    std::string _group;
    std::vector<KOVOptionDeclaration> _declarations;
    std::vector<KOVOptionSection> _sections;
    std::string _argumentName;
    KOVOptionCompletion _argumentCompletion = KOVOptionCompletion::None;
    std::function<bool(const std::string&)> _takeArgument;
    std::string _error;
    bool _stopped = false;
};
