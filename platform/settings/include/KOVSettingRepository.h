#pragma once

#include "KOVPlatformExport.h"
#include "KOVSettingValue.h"
#include "KOVString.h"

#include <mutex>
#include <string>

class KOVSettingController;

enum class KOVSettingStatus : int {
    OK = 0,
    NotFound,    // no readable value under the key
    WrongType,   // the key holds values of the other type, or another number of them
    BadArgument, // null address, count below 1, a key of no characters, a float that is not finite
    ReadOnly,    // the repository was fetched for reading only
    IOFailure,   // the file could not be written; the values stay recorded for the next save
};

// A named set of typed settings that outlives the process: the user's file
// "<config>/KOVVisTiling/<name>.json" (see KOVSettingDirectory).
//
// Reads see the file as it was when the repository was last fetched, plus what this process
// wrote since. SaveRepository merges the keys written here into the file as it is on the disk at
// that moment, under a lock shared by all processes, and replaces the file atomically: other
// processes' keys survive, and a crash leaves the old file or the new one, never a torn one.
// A file that cannot be read as a repository reads as empty; it is not overwritten but moved
// aside (kept beside it as "<name>.json.corrupt-<time>") by the next save.
//
// A repository belongs to the store and lives until the process ends; callers never free it.
// Calls on one repository may come from several threads; they are serialised.
class KOV_PLATFORM_API KOVSettingRepository {
public:
    static constexpr int UserScope = 0;
    static constexpr int ReadOnlyAccess = 0;
    static constexpr int ReadWriteAccess = 1;

    // The repository `iName` of the current user (iScope UserScope), for reading (ReadOnlyAccess)
    // or reading and writing (ReadWriteAccess), refreshed from its file. No controller is
    // supported: iController must be null. Null when an argument is not one of these, the name
    // is not a plain file name (letters, digits, '-', '_'), or the user has no config directory
    // (neither XDG_CONFIG_HOME nor HOME is an absolute path). A missing file is no failure: the
    // repository starts empty and the file is made by the first save.
    static KOVSettingRepository* GetRepository(const KOVString& iName, int iScope, int iAccessType,
                                               KOVSettingController* iController);

    // Copies the iCount values under iKey into oValues when the key holds exactly iCount values
    // of that type; otherwise leaves oValues untouched.
    KOVSettingStatus ReadSetting(const KOVString& iKey, int* oValues, int iCount);
    KOVSettingStatus ReadSetting(const KOVString& iKey, float* oValues, int iCount);

    // Records iCount values under iKey, replacing what it held (of either type). Nothing reaches
    // the file before SaveRepository. iFlags is reserved and must be 0.
    KOVSettingStatus WriteSetting(const KOVString& iKey, const int* iValues, int iCount, int iFlags);
    KOVSettingStatus WriteSetting(const KOVString& iKey, const float* iValues, int iCount, int iFlags);

    // Makes every recorded value persistent (see above). iController must be null.
    KOVSettingStatus SaveRepository(KOVSettingController* iController);

    const KOVString& GetName() const { return _name; }
    const std::string& GetFilePath() const { return _filePath; }
    // True when the last fetch found a file that is not a readable repository (it reads as empty).
    bool HasUnreadableFile() const;
    // Where the last save moved an unreadable file; empty when it moved none.
    std::string GetSetAsidePath() const;

    KOVSettingRepository(const KOVSettingRepository&) = delete;
    KOVSettingRepository& operator=(const KOVSettingRepository&) = delete;

private:
    friend struct KOVSettingRegistry;

    KOVSettingRepository(KOVString name, std::string directory, bool writable);
    ~KOVSettingRepository();

    void Refresh();
    const KOVSettingValue* Find(const std::string& key) const;
    KOVSettingStatus Record(const KOVString& key, KOVSettingValue value, int flags);
    KOVSettingStatus Save();

    KOVString _name;
    std::string _directory;
    std::string _filePath;
    std::string _lockPath;
    bool _writable;

    mutable std::mutex _mutex;
    KOVSettingMap _stored;  // the readable entries of the file at the last fetch or save
    KOVSettingMap _pending; // written since the last successful save
    bool _unreadableFile = false;
    std::string _setAsidePath;
};
