/*
 * Finds a text file by name in a list of folders and turns its key = "value" lines into a map for
 * lookup. Load walks SearchPath and hands the first file that opens to Parse; Find then answers
 * from the map. Nothing is cached, so a Load with an accepted name reads the environment and the
 * disk again.
 */
#include "KOVDlgResourceFile.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Stripping '\r' lets files with Windows line ends parse too.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string LibraryFolder() {
    Dl_info info{};
    // The address of a function in this code makes dladdr name the binary that holds it.
    if (dladdr(reinterpret_cast<void*>(&KOVDlgResourceFile::SearchPath), &info) && info.dli_fname)
        return FolderOf(info.dli_fname);
    return std::string();
}

std::string ExecutableFolder() {
    char path[4096];
    // readlink adds no terminating null, so one byte is kept back for it.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return std::string();
    path[n] = '\0';
    return FolderOf(path);
}

// The quoted value of a line, with \" \\ and \n unescaped; false when the line has none.
bool QuotedValue(const std::string& rest, std::string& oValue) {
    const auto open = rest.find('"');
    if (open == std::string::npos)
        return false;
    std::string value;
    for (size_t i = open + 1; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '"') {
            oValue = value;
            return true;
        }
        if (c == '\\' && i + 1 < rest.size()) {
            const char e = rest[++i];
            // An escaped character other than n stands for itself, so \" gives a quote without
            // ending the value.
            value += e == 'n' ? '\n' : e;
        } else {
            value += c;
        }
    }
    return false;
}

// A slash or ".." in the name could lead the path out of the searched folder.
bool IsSafeName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

} // namespace

std::vector<std::string> KOVDlgResourceFile::SearchPath() {
    std::vector<std::string> folders;
    // Folders from the environment come first, so their files win over those beside the toolkit.
    if (const char* env = std::getenv("KOV_DLG_RESOURCE_PATH")) {
        std::stringstream list(env);
        std::string folder;
        while (std::getline(list, folder, ':'))
            if (!folder.empty())
                folders.push_back(folder);
    }
    for (const std::string& base : {LibraryFolder(), ExecutableFolder()})
        if (!base.empty())
            folders.push_back(base + "/../resources/dlg");
#ifdef KOV_DLG_INSTALLED_RESOURCES
    // An installed tree keeps the texts in its data folder, this far from the library's.
    const std::string library = LibraryFolder();
    // The macro must be a string literal, as it is joined to "/" at compile time.
    if (!library.empty())
        folders.push_back(library + "/" KOV_DLG_INSTALLED_RESOURCES);
#endif
    return folders;
}

KOVDlgResourceFile KOVDlgResourceFile::Load(const std::string& iName) {
    if (!IsSafeName(iName))
        return KOVDlgResourceFile();
    // The first file that opens hides those of the same name in later folders; they are not
    // merged.
    for (const std::string& folder : SearchPath()) {
        const std::string path = folder + "/" + iName + ".rsc";
        std::ifstream in(path);
        if (!in)
            continue;
        std::stringstream text;
        text << in.rdbuf();
        KOVDlgResourceFile file = Parse(text.str());
        file._path = path;
        return file;
    }
    return KOVDlgResourceFile();
}

KOVDlgResourceFile KOVDlgResourceFile::Parse(const std::string& iText) {
    KOVDlgResourceFile file;
    std::stringstream lines(iText);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#' || trimmed.rfind("//", 0) == 0)
            continue;
        // Splitting at the first '=' leaves later ones to the value, as in Title = "a=b".
        const auto equal = trimmed.find('=');
        std::string value;
        if (equal == std::string::npos || !QuotedValue(trimmed.substr(equal + 1), value))
            continue; // a malformed line is skipped, the rest of the file still counts
        // A repeated key keeps its last value.
        file._texts[Trim(trimmed.substr(0, equal))] = value;
    }
    return file;
}

// oText stays untouched on a miss, and an empty value still counts as found.
bool KOVDlgResourceFile::Find(const std::string& iKey, KOVUnicodeString& oText) const {
    const auto it = _texts.find(iKey);
    if (it == _texts.end())
        return false;
    oText = KOVUnicodeString(it->second);
    return true;
}
