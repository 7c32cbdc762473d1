/*
 * Decides which paths a model may refer to: itself and what lies in its folder. Allows compares
 * the path twice, first as text with its dots folded, then with links resolved, because a link
 * inside the folder can lead out of it. PathOf and ReferenceOf translate between the model's
 * references and paths, using the folder as it was given rather than its absolute form.
 */
#include "KOVModelFolder.h"

#include "KOVPathNames.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

std::string WorkingDirectory() {
    std::vector<char> buffer(PATH_MAX);
    return ::getcwd(buffer.data(), buffer.size()) ? std::string(buffer.data()) : std::string("/");
}

// Links resolved; empty when some part of the path does not exist.
std::string RealPath(const std::string& path) {
    struct Free {
        void operator()(char* p) const { std::free(p); }
    };
    const std::unique_ptr<char, Free> resolved(::realpath(path.c_str(), nullptr));
    return resolved ? std::string(resolved.get()) : std::string();
}

} // namespace

// Folds the path as text without following links, so it also works for files that do not exist:
// "/a/b/../c//./d" becomes "/a/c/d".
std::string KOVLexicalAbsolutePath(const std::string& path) {
    const std::string full = !path.empty() && path[0] == '/' ? path : WorkingDirectory() + "/" + path;
    std::vector<std::string> parts;
    size_t begin = 0;
    while (begin <= full.size()) {
        size_t end = full.find('/', begin);
        if (end == std::string::npos)
            end = full.size();
        const std::string part = full.substr(begin, end - begin);
        if (part == "..") {
            // At the root there is nothing to drop, so "/../a" is "/a".
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        begin = end + 1;
    }
    std::string normalised;
    for (const std::string& part : parts)
        normalised += "/" + part;
    return normalised.empty() ? "/" : normalised;
}

bool KOVPathIsWithin(const std::string& path, const std::string& folder) {
    // The root ends in its own slash, so the separator test below would fail for "/etc", whose
    // next character is "e".
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    // The slash after the prefix keeps "/models/part2" out of "/models/part".
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

// The lexical folder is made from the given one and the real folder from the lexical one, so the
// members must be declared in that order.
KOVModelFolder::KOVModelFolder(const std::string& modelPath)
    : _givenFolder(KOVDirectoryOf(modelPath)), _modelPath(KOVLexicalAbsolutePath(modelPath)),
      _lexicalFolder(KOVLexicalAbsolutePath(_givenFolder)), _realFolder(RealPath(_lexicalFolder)) {}

bool KOVModelFolder::Allows(const std::string& path, std::string& why) const {
    const std::string lexical = KOVLexicalAbsolutePath(path);
    // Comes before the link test, so the model itself may be a link to a file elsewhere.
    if (lexical == _modelPath)
        return true;
    if (!KOVPathIsWithin(lexical, _lexicalFolder)) {
        why = "resolves to " + lexical + ", outside the model's folder";
        return false;
    }
    const std::string real = RealPath(lexical);
    // A path that does not resolve has no target to compare; it passes, so a missing file is not
    // reported as one outside the folder.
    if (real.empty())
        return true;
    if (_realFolder.empty() || !KOVPathIsWithin(real, _realFolder)) {
        why = "is a link to " + real + ", outside the model's folder";
        return false;
    }
    return true;
}

std::string KOVModelFolder::ReferenceOf(const std::string& path) const {
    // With the folder "parts", "parts/tex/a.bin" gives "tex/a.bin"; a path without the prefix
    // comes back unchanged.
    const std::string prefix = _givenFolder == "/" ? "/" : _givenFolder + "/";
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0)
        return path.substr(prefix.size());
    return path;
}

std::string KOVModelFolder::PathOf(const std::string& reference) const {
    if (!reference.empty() && reference[0] == '/')
        return reference;
    return (_givenFolder == "/" ? "/" : _givenFolder + "/") + reference;
}
