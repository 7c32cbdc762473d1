#pragma once

#include <functional>
#include <string>
#include <vector>

// The command-line conventions of the project's tools, in the one parser all three read their
// arguments with (kovcapture and kovviewer through their KOVOptionTable, kovdialog directly):
//   --name VALUE and --name=VALUE    a long option with a value
//   -x VALUE and -xVALUE             its short form, where it has one
//   --flag, -f                       an option without a value (--flag=VALUE is refused)
//   --                               ends the options: what follows is an argument, even "-x"
//   -                                an argument (standard input or output, by custom)
// Options may come in any order and between arguments. Errors name the offending word.
class KOVCommandLine {
public:
    // A handler gets the option's value (empty for a flag) or the argument; it answers false
    // after putting its own message into the error given by Error().
    using Handler = std::function<bool(const std::string& iValue)>;

    // iShort is 0 when the option has no short form.
    void AddFlag(const std::string& iLong, char iShort, Handler iHandler);
    void AddValue(const std::string& iLong, char iShort, Handler iHandler);
    // Every argument that is not an option, in order.
    void OnArgument(Handler iHandler) { _argument = std::move(iHandler); }

    // Parses argv[1] on; stops at the first error, or after a handler set Stop() (--help, --version).
    bool Parse(int argc, const char* const* argv);
    void Stop() { _stopped = true; }

    // Where handlers put their refusal; after Parse, why it failed.
    std::string& Error() { return _error; }

private:
    struct Option {
        std::string longName;
        char shortName;
        bool takesValue;
        Handler handler;
    };
    const Option* FindLong(const std::string& iName) const;
    const Option* FindShort(char iName) const;
    bool Fail(const std::string& iMessage);
    bool Take(const Option& iOption, const std::string& iShown, const std::string& iValue);
    bool ParseLong(const std::string& iWord, int& ioIndex, int argc, const char* const* argv);
    bool ParseShort(const std::string& iWord, int& ioIndex, int argc, const char* const* argv);

    std::vector<Option> _options;
    Handler _argument;
    std::string _error;
    bool _stopped = false;
};
