#include "KOVOutputLeftovers.h"

#include "KOVPathNames.h"
#include "KOVReplacingFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The process of a "NAME.part-PID" entry for `base`, or 0 when the entry is not one.
pid_t PartFileProcess(const std::string& base, const std::string& entry) {
    const std::string prefix = base + ".part-";
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const std::string digits = entry.substr(prefix.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return static_cast<pid_t>(std::atol(digits.c_str()));
}

bool ProcessIsGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

int KOVRemoveOutputLeftovers(const std::string& path) {
    int removed = KOVReplacingFile::RemoveLeftoversOf(path);
    const std::string directory = KOVDirectoryOf(path), base = KOVBaseNameOf(path);
    DIR* listing = ::opendir(directory.c_str());
    if (!listing)
        return removed;
    while (const dirent* entry = ::readdir(listing)) {
        const pid_t pid = PartFileProcess(base, entry->d_name);
        if (pid <= 0)
            continue;
        const std::string candidate = directory + "/" + entry->d_name;
        struct stat info {};
        if (::lstat(candidate.c_str(), &info) != 0)
            continue;
        // A link is removed whoever planted it; a file only once its writer is gone.
        if ((!S_ISREG(info.st_mode) || ProcessIsGone(pid)) && ::unlink(candidate.c_str()) == 0)
            ++removed;
    }
    ::closedir(listing);
    return removed;
}
