#pragma once

// File system work of the settings store: where repositories live, reading one whole, and
// replacing one so that a crash at any moment leaves the old file or the new one.

#include <string>

// "$XDG_CONFIG_HOME/KOVVisTiling", or "$HOME/.config/KOVVisTiling" when XDG_CONFIG_HOME is unset,
// empty or relative; empty when neither gives an absolute path.
std::string KOVSettingDirectory();

// A repository name is a plain file name: 1 to 128 letters, digits, '-' and '_'. No '.', so that
// no repository's files can be taken for another's.
bool KOVIsRepositoryName(const std::string& name);

enum class KOVSettingFileState {
    Missing,    // no file at the path
    Read,       // the text holds the whole file
    Unreadable, // there is something at the path that cannot be read as a settings file
};

struct KOVSettingFileText {
    KOVSettingFileState state = KOVSettingFileState::Missing;
    std::string text;
};

// Files beyond this size are not settings files somebody wrote through this store.
constexpr size_t kKOVSettingFileMaxBytes = 16u << 20;

KOVSettingFileText KOVReadSettingFile(const std::string& path);

// Creates the directory and its missing parents with mode 0700. True when it exists after.
bool KOVMakeSettingDirectory(const std::string& path);

// Writes text to a new temporary file beside path, flushes it to the disk, renames it over path
// and flushes the directory. False on any failure, with path untouched and no temporary left.
bool KOVReplaceFileDurably(const std::string& path, const std::string& text);

// Moves what sits at path to a fresh name "path.corrupt-YYYYmmddTHHMMSSZ[-n]" beside it, never
// over an existing file. Returns that name, or empty on failure (path then untouched).
std::string KOVSetFileAside(const std::string& path);

// Removes temporary files of path that an interrupted replacement left behind. Only to be called
// while holding the repository's lock, when no replacement of path can be running.
void KOVRemoveStaleTemporaries(const std::string& path);

// An exclusive advisory lock on a lock file beside a repository, held while the object lives.
// Serialises the read-merge-replace of writers in all processes; readers need no lock.
class KOVSettingFileLock {
public:
    explicit KOVSettingFileLock(const std::string& lockPath);
    ~KOVSettingFileLock();
    KOVSettingFileLock(const KOVSettingFileLock&) = delete;
    KOVSettingFileLock& operator=(const KOVSettingFileLock&) = delete;

    bool IsHeld() const { return _fd >= 0; }

private:
    int _fd = -1;
};
