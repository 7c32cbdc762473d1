/*
 * Turns one list of option declarations into a command-line parser, the --help text, a manual page
 * and completion scripts for bash and zsh. The adding methods append to _declarations, and each
 * generated text walks that list in the order of the calls. Parse builds a new KOVCommandLine from
 * the same list; setters report back to it through the shared _error and _stopped. The generators
 * only read the table, so groups, options, arguments and sections have to be declared before they
 * or Parse run.
 */
#include "KOVOptionTable.h"

#include "KOVCommandLine.h"

#include <cctype>
#include <sstream>

namespace {

constexpr size_t kHelpColumn = 25; // where the help of an option starts in --help

// An empty text gives no lines at all and a final newline adds none, but a blank line in the
// middle is kept as an empty string. Callers must therefore check before taking lines[0].
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream stream(text);
    while (std::getline(stream, line))
        lines.push_back(line);
    return lines;
}

std::string Upper(std::string text) {
    // toupper is undefined for negative values other than EOF, so a char beyond ASCII has to pass
    // through unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// "-o OUT, --output OUT" or "--size WxH".
std::string Synopsis(const KOVOptionDeclaration& d) {
    // The space belongs to the value, so a flag, which has no value name, ends right after its own
    // name.
    const std::string value = d.valueName.empty() ? "" : " " + d.valueName;
    std::string text = d.name + value;
    if (d.shortName)
        text = std::string("-") + d.shortName + value + ", " + text;
    return text;
}

// Text as roff reads it: backslashes and hyphens escaped, a leading control character defused.
std::string Roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // \& prints nothing but keeps the dot or quote from being the first character, where roff
    // would read a request. Only the start of the string is tested, which is why ManPage passes
    // help and section text line by line.
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out = "\\&" + out;
    return out;
}

// The same wording as Synopsis, with names in bold and values in italics. The font escapes are
// added around the results of Roff, because passing them through it would escape their backslashes
// and print them as text.
std::string RoffSynopsis(const KOVOptionDeclaration& d) {
    const std::string value = d.valueName.empty() ? "" : " \\fI" + Roff(d.valueName) + "\\fR";
    std::string text = "\\fB" + Roff(d.name) + "\\fR" + value;
    if (d.shortName)
        text = "\\fB\\-" + std::string(1, d.shortName) + "\\fR" + value + ", " + text;
    return text;
}

// Inside single quotes of a shell script.
std::string ShellQuoted(const std::string& text) {
    // A single quote cannot be escaped within single quotes, so each one closes the string, adds
    // an escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A description inside zsh's _arguments brackets, where brackets and colons are special.
std::string ZshDescription(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '[' || c == ']' || c == ':' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string Joined(const std::vector<std::string>& words, const std::string& separator) {
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : separator) + word;
    return text;
}

std::string ShellFunctionName(const std::string& program) {
    // Any character that is not a letter or digit becomes an underscore, so that my-tool gives the
    // function _my_tool.
    std::string name = "_";
    for (char c : program)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

} // namespace

KOVOptionTable::KOVOptionTable(std::string program, std::string summary, std::vector<std::string> usage,
                               std::string description)
    : _program(std::move(program)), _summary(std::move(summary)), _description(std::move(description)),
      _usage(std::move(usage)) {}

void KOVOptionTable::Add(KOVOptionDeclaration declaration) {
    _declarations.push_back(std::move(declaration));
}

KOVOptionDeclaration KOVOptionTable::Declaration(const std::string& name, const std::string& valueName,
                                                 const std::string& help) const {
    KOVOptionDeclaration declaration;
    declaration.name = name;
    declaration.valueName = valueName;
    declaration.help = help;
    // The group is copied now, so a later SetGroup affects only the options declared after it.
    declaration.group = _group;
    return declaration;
}

// The value name must not be empty, since its emptiness alone makes Parse and the generators treat
// a declaration as a flag.
void KOVOptionTable::AddValue(const std::string& name, const std::string& valueName, const std::string& help,
                              std::function<bool(const std::string&)> set, KOVOptionCompletion completion,
                              char shortName) {
    KOVOptionDeclaration declaration = Declaration(name, valueName, help);
    declaration.set = std::move(set);
    declaration.completion = completion;
    declaration.shortName = shortName;
    Add(std::move(declaration));
}

void KOVOptionTable::AddFlag(const std::string& name, const std::string& help, std::function<void()> set,
                             char shortName) {
    KOVOptionDeclaration declaration = Declaration(name, "", help);
    // Adapts a setter without a value to the common signature. It reports success whatever the
    // setter did, so a flag declared this way cannot refuse.
    declaration.set = [set = std::move(set)](const std::string&) {
        set();
        return true;
    };
    declaration.shortName = shortName;
    Add(std::move(declaration));
}

void KOVOptionTable::AddChoice(const std::string& name, const std::string& valueName, const std::string& help,
                               std::vector<Choice> choices) {
    KOVOptionDeclaration declaration = Declaration(name, valueName, help);
    declaration.completion = KOVOptionCompletion::Choices;
    // The names are copied out before the choices are moved into the setter below; completion
    // needs them in the declaration, and the setter keeps its own copy for its message.
    for (const Choice& choice : choices)
        declaration.choices.push_back(choice.first);
    declaration.set = [this, name, list = declaration.choices,
                       choices = std::move(choices)](const std::string& value) {
        // The comparison is exact, including case, and the first of two equal names wins. With the
        // choices png and jpg, --format gif fails with "--format: 'gif' is not one of png, jpg".
        for (const Choice& choice : choices)
            if (choice.first == value) {
                choice.second();
                return true;
            }
        _error = name + ": '" + value + "' is not one of " + Joined(list, ", ");
        return false;
    };
    Add(std::move(declaration));
}

void KOVOptionTable::TakeArguments(std::string name, KOVOptionCompletion completion,
                                   std::function<bool(const std::string&)> take) {
    // There is one handler for all arguments: a second call replaces the name, completion and
    // handler of the first.
    _argumentName = std::move(name);
    _argumentCompletion = completion;
    _takeArgument = std::move(take);
}

bool KOVOptionTable::Parse(int argc, const char* const* argv) {
    // Both are reset so that a stop or an error from an earlier Parse does not carry over into
    // this one.
    _stopped = false;
    _error.clear();
    KOVCommandLine line;
    // A declaration's refusal reaches the reader's error, which names the option for it when
    // the declaration said nothing itself.
    auto wrap = [this, &line](const std::function<bool(const std::string&)>& set) {
        // The wrapper holds a reference to the local reader, which is sound because it is handed
        // only to that reader and so goes away with it.
        return [this, &line, set](const std::string& value) {
            // Cleared before each setter, so that a refusal without a message cannot pass on text
            // left by an earlier one.
            _error.clear();
            const bool taken = set(value);
            if (!taken)
                line.Error() = _error;
            // Setters call Stop() on the table, not on the reader, so the request is passed on
            // here after each of them, whether it accepted the value or not.
            if (_stopped)
                line.Stop();
            return taken;
        };
    };
    for (const KOVOptionDeclaration& d : _declarations) {
        if (d.valueName.empty())
            line.AddFlag(d.name, d.shortName, wrap(d.set));
        else
            line.AddValue(d.name, d.shortName, wrap(d.set));
    }
    if (_takeArgument)
        line.OnArgument(wrap(_takeArgument));
    if (line.Parse(argc, argv))
        return true;
    // The reader's error is the complete one: it holds a setter's refusal copied by the wrapper as
    // well as errors the reader found itself.
    _error = line.Error();
    return false;
}

std::string KOVOptionTable::Help() const {
    std::string text;
    for (size_t i = 0; i < _usage.size(); ++i)
        text += (i == 0 ? "Usage: " : "       ") + _usage[i] + "\n";
    text += "\n" + _description + "\n";
    std::string group = "\x01"; // none yet
    for (const KOVOptionDeclaration& d : _declarations) {
        // Only neighbouring declarations are compared, so a group that is resumed after another
        // one gets its heading a second time. The starting value is not empty, so that even an
        // unnamed group counts as a change.
        if (d.group != group) {
            group = d.group;
            text += "\n" + group + "\n";
        }
        std::string left = "  " + Synopsis(d);
        // Up to 23 characters are padded to the help column; longer ones get two spaces and push
        // their first help line to the right. "  --size WxH" has 12 characters and gets 13 spaces,
        // while one of 24 starts its help at column 26.
        left += left.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - left.size(), ' ') : "  ";
        const std::vector<std::string> lines = Lines(d.help);
        text += left + (lines.empty() ? "" : lines[0]) + "\n";
        for (size_t i = 1; i < lines.size(); ++i)
            text += std::string(kHelpColumn, ' ') + lines[i] + "\n";
    }
    for (const KOVOptionSection& section : _sections)
        text += "\n" + (section.title.empty() ? "" : section.title + "\n") + section.text + "\n";
    return text;
}

std::string KOVOptionTable::ManPage(const std::string& version) const {
    std::string page = ".TH " + Upper(_program) + " 1 \"\" \"" + _program + " " + version +
                       "\" \"User Commands\"\n.SH NAME\n" + _program + " \\- " + Roff(_summary) +
                       "\n.SH SYNOPSIS\n.nf\n";
    // The lines stand between .nf and .fi, which turn filling off and on again, so each usage line
    // stays on its own.
    for (const std::string& usage : _usage)
        page += Roff(usage) + "\n";
    page += ".fi\n.SH DESCRIPTION\n" + Roff(_description) + "\n.SH OPTIONS\n";
    std::string group = "\x01";
    for (const KOVOptionDeclaration& d : _declarations) {
        if (d.group != group) {
            group = d.group;
            page += ".SS " + Roff(group) + "\n";
        }
        page += ".TP\n" + RoffSynopsis(d) + "\n";
        // Indented lines, and list items (a word, then a gap: "frame    the window ..."), keep
        // a line of their own.
        for (const std::string& line : Lines(d.help)) {
            const size_t text = line.find_first_not_of(' ');
            // Blank lines are dropped; substr below would throw for a position of npos.
            if (text == std::string::npos)
                continue;
            const size_t word = line.find(' ', text);
            // In "frame    the window" the first word ends at 5 and two spaces follow, so the line
            // gets a break before it. "frame the window" has a single space there and flows on
            // from the line above.
            if (text > 0 || (word != std::string::npos && line.compare(word, 2, "  ") == 0))
                page += ".br\n";
            // The indent is cut off because roff gives leading spaces a meaning of their own, a
            // break and an indented line.
            page += Roff(line.substr(text)) + "\n";
        }
    }
    for (const KOVOptionSection& section : _sections) {
        // Upper has to run before Roff: the other way round it would turn the escape \e into \E.
        page += section.title.empty() ? ".PP\n" : ".SH " + Roff(Upper(section.title)) + "\n";
        page += ".nf\n";
        for (const std::string& line : Lines(section.text))
            page += Roff(line) + "\n";
        page += ".fi\n";
    }
    return page;
}

std::string KOVOptionTable::Completion(const std::string& shell) const {
    return shell == "zsh" ? ZshCompletion() : BashCompletion();
}

std::string KOVOptionTable::BashCompletion() const {
    const std::string function = ShellFunctionName(_program);
    std::vector<std::string> names;
    std::string cases;
    std::vector<std::string> plainValues;
    for (const KOVOptionDeclaration& d : _declarations) {
        names.push_back(d.name);
        if (d.shortName)
            names.push_back(std::string("-") + d.shortName);
        // Nothing follows a flag as its value, so it is offered by name but gets no branch on the
        // previous word.
        if (d.valueName.empty())
            continue;
        const std::string pattern = d.shortName ? std::string("-") + d.shortName + "|" + d.name : d.name;
        switch (d.completion) {
        case KOVOptionCompletion::Choices:
            // compgen -W splits its list at spaces, so a choice has to be a single word.
            cases += "        " + pattern + ") COMPREPLY=($(compgen -W " +
                     ShellQuoted(Joined(d.choices, " ")) + " -- \"$cur\")); return ;;\n";
            break;
        case KOVOptionCompletion::File:
            // compopt lets bash treat the results as file names, for instance when quoting them;
            // its errors are discarded, so a bash without it still completes.
            cases += "        " + pattern +
                     ") compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\")); "
                     "return ;;\n";
            break;
        case KOVOptionCompletion::Directory:
            cases += "        " + pattern +
                     ") compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- \"$cur\")); "
                     "return ;;\n";
            break;
        case KOVOptionCompletion::None:
            plainValues.push_back(pattern);
            break;
        }
    }
    // Options with a free-form value share one branch that returns before option names or files
    // are offered. Without any such option it must be left out, as a branch with an empty pattern
    // is a shell syntax error.
    if (!plainValues.empty())
        cases += "        " + Joined(plainValues, "|") + ") return ;;\n";
    std::string arguments = "    COMPREPLY=()\n";
    if (_takeArgument && _argumentCompletion == KOVOptionCompletion::File)
        arguments = "    compopt -o filenames 2>/dev/null\n    COMPREPLY=($(compgen -f -- \"$cur\"))\n";
    // For --size=80 bash sees the words --size, = and 80, so at 80 the previous word is = and the
    // script looks two back to find --size. The case on the previous word comes before the test
    // for a leading hyphen, so a value such as -5 is completed as a value and not as an option
    // name.
    return "# bash completion for " + _program + ", made from its option declarations (" + _program +
           " --completion bash)\n" + function +
           "() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
           "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
           "    # --name=VALUE: bash splits the word at '='.\n"
           "    if [[ $cur == = ]]; then\n"
           "        cur=\n"
           "    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n"
           "        prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
           "    fi\n"
           "    case $prev in\n" +
           cases +
           "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W " +
           ShellQuoted(Joined(names, " ")) +
           " -- \"$cur\"))\n"
           "        return\n"
           "    fi\n" +
           arguments + "}\ncomplete -F " + function + " " + _program + "\n";
}

std::string KOVOptionTable::ZshCompletion() const {
    std::string script = "#compdef " + _program + "\n# zsh completion for " + _program +
                         ", made from its option declarations (" + _program + " --completion zsh)\n" +
                         "_arguments -s -S \\\n";
    for (const KOVOptionDeclaration& d : _declarations) {
        const std::vector<std::string> lines = Lines(d.help);
        const std::string description = "[" + ZshDescription(lines.empty() ? "" : lines[0]) + "]";
        std::string action;
        if (!d.valueName.empty()) {
            std::string value = d.valueName;
            // Colons separate the fields of an _arguments specification, so one inside the value
            // name would start a new field; W:H is shown as W H.
            for (char& c : value)
                if (c == ':')
                    c = ' ';
            switch (d.completion) {
            case KOVOptionCompletion::Choices:
                action = ":" + value + ":(" + Joined(d.choices, " ") + ")";
                break;
            case KOVOptionCompletion::File:
                action = ":" + value + ":_files";
                break;
            case KOVOptionCompletion::Directory:
                action = ":" + value + ":_files -/";
                break;
            case KOVOptionCompletion::None:
                action = ":" + value + ": ";
                break;
            }
        }
        // The = after a long name and the + after a short one tell zsh that the value may be
        // attached or be the next word, as the parser accepts it.
        const std::string longForm = d.name + (d.valueName.empty() ? "" : "=");
        if (d.shortName) {
            const std::string shortForm = std::string("-") + d.shortName + (d.valueName.empty() ? "" : "+");
            // For -o and --output this yields '(-o --output)'{-o+,--output=}'[...]:OUT:_files'.
            // The braces stay outside the quotes so that zsh expands them into two specifications,
            // and the list in front stops offering both forms once either is given.
            script += "  " + ShellQuoted("(-" + std::string(1, d.shortName) + " " + d.name + ")") + "{" +
                      shortForm + "," + longForm + "}" + ShellQuoted(description + action) + " \\\n";
        } else {
            script += "  " + ShellQuoted(longForm + description + action) + " \\\n";
        }
    }
    // Every option line ends in a backslash, so something has to follow the last one: the
    // specification of the arguments or, without any, the return.
    if (_takeArgument)
        script += "  " +
                  ShellQuoted("*:" + _argumentName + ":" +
                              (_argumentCompletion == KOVOptionCompletion::File ? "_files" : " ")) +
                  "\n";
    else
        script += "  && return 0\n";
    return script;
}
