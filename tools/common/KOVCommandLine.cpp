/*
 * Walks argv once and hands each option's value to the handler registered for it. Options are
 * registered first; Parse then sorts each word into long option, short option or plain argument.
 * All three end in Take, which calls the handler, and the first failure ends the walk with its
 * reason in _error.
 */
#include "KOVCommandLine.h"

namespace {
std::string Quote(const std::string& iText) {
    return "'" + iText + "'";
}
} // namespace

// iLong carries its dashes ("--size"), as ParseLong looks the word up as typed; iShort is the bare
// letter, or 0 for none.
void KOVCommandLine::AddFlag(const std::string& iLong, char iShort, Handler iHandler) {
    _options.push_back({iLong, iShort, false, std::move(iHandler)});
}

void KOVCommandLine::AddValue(const std::string& iLong, char iShort, Handler iHandler) {
    _options.push_back({iLong, iShort, true, std::move(iHandler)});
}

const KOVCommandLine::Option* KOVCommandLine::FindLong(const std::string& iName) const {
    for (const Option& option : _options)
        if (option.longName == iName)
            return &option;
    return nullptr;
}

const KOVCommandLine::Option* KOVCommandLine::FindShort(char iName) const {
    for (const Option& option : _options)
        if (option.shortName != 0 && option.shortName == iName)
            return &option;
    return nullptr;
}

bool KOVCommandLine::Fail(const std::string& iMessage) {
    _error = iMessage;
    return false;
}

bool KOVCommandLine::Take(const Option& iOption, const std::string& iShown, const std::string& iValue) {
    // Emptied first, so an _error still empty after a refusal means that the handler gave no
    // reason and the general one is needed.
    _error.clear();
    if (iOption.handler(iValue))
        return true;
    if (_error.empty())
        _error = iShown + ": " + Quote(iValue) + " is refused";
    return false;
}

bool KOVCommandLine::ParseLong(const std::string& iWord, int& ioIndex, int argc, const char* const* argv) {
    // The first '=' splits, so --title=a=b gives the value a=b. Without one, substr takes the
    // whole word.
    const size_t equal = iWord.find('=');
    const std::string name = iWord.substr(0, equal);
    const Option* option = FindLong(name);
    if (!option)
        return Fail("unknown option " + Quote(name) + " (see --help)");
    if (equal != std::string::npos) {
        if (!option->takesValue)
            return Fail(name + ": takes no value, got " + Quote(iWord.substr(equal + 1)));
        return Take(*option, name, iWord.substr(equal + 1));
    }
    if (!option->takesValue)
        return Take(*option, name, std::string());
    if (ioIndex + 1 >= argc)
        return Fail(name + ": missing its value");
    // The next word is taken whatever it looks like, even with a leading dash. Moving ioIndex
    // keeps Parse from reading it again as an option.
    return Take(*option, name, argv[++ioIndex]);
}

bool KOVCommandLine::ParseShort(const std::string& iWord, int& ioIndex, int argc, const char* const* argv) {
    const Option* option = FindShort(iWord[1]);
    const std::string name = iWord.substr(0, 2);
    if (!option)
        return Fail("unknown option " + Quote(iWord) + " (see --help)");
    if (!option->takesValue) {
        // Flags cannot be bundled: if -a is a flag, -ab is refused as -a with the value b.
        if (iWord.size() > 2)
            return Fail(name + ": takes no value, got " + Quote(iWord.substr(2)));
        return Take(*option, name, std::string());
    }
    if (iWord.size() > 2)
        return Take(*option, name, iWord.substr(2)); // -oFILE
    if (ioIndex + 1 >= argc)
        return Fail(name + ": missing its value");
    return Take(*option, name, argv[++ioIndex]);
}

bool KOVCommandLine::Parse(int argc, const char* const* argv) {
    _error.clear();
    // Tested before each word: once it is set during a handler, the remaining words are left
    // unread and Parse still gives true.
    _stopped = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc && !_stopped; ++i) {
        const std::string word = argv[i];
        bool ok = true;
        // Must come before the prefix test, which "--" would also meet. A second "--" is a plain
        // argument, and so is a lone "-", which is too short for ParseShort.
        if (!optionsEnded && word == "--")
            optionsEnded = true;
        else if (!optionsEnded && word.rfind("--", 0) == 0)
            ok = ParseLong(word, i, argc, argv);
        else if (!optionsEnded && word.size() > 1 && word[0] == '-')
            ok = ParseShort(word, i, argc, argv);
        else if (!_argument)
            ok = Fail("unexpected argument " + Quote(word) + " (see --help)");
        else
            ok = Take(Option{"", 0, true, _argument}, "argument", word);
        if (!ok)
            return false;
    }
    return true;
}
