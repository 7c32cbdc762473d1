/*
 * Serves named int and float settings from JSON files, with one shared object per file and access
 * kind. Writes collect in _pending and reach the disk only through SaveRepository, which merges
 * them into the current file; reads look in _pending first and then in _stored, the entries last
 * loaded or saved. Two locks divide the work: _mutex guards an object's maps and flags between
 * threads, and the lock file keeps saving processes apart.
 */
#include "KOVSettingRepository.h"

#include "KOVSettingFileFormat.h"
#include "KOVSettingFiles.h"

#include <cmath>
#include <map>
#include <memory>

// Every repository handed out, by file and access, so that a name fetched again gives the same
// object and callers never own one.
struct KOVSettingRegistry {
    struct Deleter {
        void operator()(KOVSettingRepository* repository) const { delete repository; }
    };

    // Held over both lookup and creation, so two threads asking for the same name at once get the
    // same object.
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<KOVSettingRepository, Deleter>> repositories;

    static KOVSettingRegistry& Instance() {
        // Entries are not removed while the program runs, so a pointer handed out stays valid
        // until this static is destroyed at exit.
        static KOVSettingRegistry registry;
        return registry;
    }

    KOVSettingRepository* Get(const KOVString& name, const std::string& directory, bool writable) {
        std::lock_guard<std::mutex> lock(mutex);
        // Read-only and read-write access to one file give separate objects. What is written
        // through the second shows in the first only after a save and a new Refresh.
        const std::string key = directory + "/" + name.str() + (writable ? "\n1" : "\n0");
        auto& slot = repositories[key];
        if (!slot)
            slot.reset(new KOVSettingRepository(name, directory, writable));
        return slot.get();
    }
};

namespace {

template <typename T> KOVSettingStatus copyOut(const std::vector<T>& values, T* out, int count) {
    // The count must match exactly: asking for two of three stored values gives WrongType and
    // leaves the output untouched.
    if (int(values.size()) != count)
        return KOVSettingStatus::WrongType;
    for (int i = 0; i < count; ++i)
        out[i] = values[size_t(i)];
    return KOVSettingStatus::OK;
}

} // namespace

KOVSettingRepository* KOVSettingRepository::GetRepository(const KOVString& iName, int iScope, int iAccessType,
                                                          KOVSettingController* iController) {
    // User scope without a controller is the only combination served; anything else gives null, as
    // do a bad name and a missing settings folder.
    if (iScope != UserScope || (iAccessType != ReadOnlyAccess && iAccessType != ReadWriteAccess) ||
        iController)
        return nullptr;
    if (!KOVIsRepositoryName(iName.str()))
        return nullptr;
    const std::string directory = KOVSettingDirectory();
    if (directory.empty())
        return nullptr;
    KOVSettingRepository* repository =
        KOVSettingRegistry::Instance().Get(iName, directory, iAccessType == ReadWriteAccess);
    // Runs on each fetch, not just the first. As the object is shared, holders of an earlier
    // pointer see the newly loaded values too.
    repository->Refresh();
    return repository;
}

KOVSettingRepository::KOVSettingRepository(KOVString name, std::string directory, bool writable)
    : _name(std::move(name)), _directory(std::move(directory)), _writable(writable) {
    _filePath = _directory + "/" + _name.str() + ".json";
    // The lock needs a file of its own: a save replaces the settings file, and a lock on that
    // would stay with the replaced file while the next process locked the new one.
    _lockPath = _directory + "/." + _name.str() + ".lock";
}

KOVSettingRepository::~KOVSettingRepository() = default;

// Reloads _stored from disk and leaves _pending alone, so unsaved writes survive and still hide
// the loaded values.
void KOVSettingRepository::Refresh() {
    std::lock_guard<std::mutex> lock(_mutex);
    const KOVSettingFileText file = KOVReadSettingFile(_filePath);
    _stored.clear();
    _unreadableFile = false;
    // A missing file is a normal empty repository, not an unreadable one.
    if (file.state == KOVSettingFileState::Missing)
        return;
    // Starts out as Corrupt, so a file that could not be read ends in the same branch as one that
    // could not be parsed.
    KOVSettingParsedText parsed;
    if (file.state == KOVSettingFileState::Read)
        parsed = KOVParseSettingText(file.text);
    if (parsed.state != KOVSettingTextState::Valid) {
        _unreadableFile = true;
        return;
    }
    _stored = std::move(parsed.values);
}

// The caller must hold _mutex, and keep it while using the result, which points into one of the
// maps.
const KOVSettingValue* KOVSettingRepository::Find(const std::string& key) const {
    auto pending = _pending.find(key);
    if (pending != _pending.end())
        return &pending->second;
    auto stored = _stored.find(key);
    return stored != _stored.end() ? &stored->second : nullptr;
}

KOVSettingStatus KOVSettingRepository::ReadSetting(const KOVString& iKey, int* oValues, int iCount) {
    if (!oValues || iCount < 1 || iKey.str().empty())
        return KOVSettingStatus::BadArgument;
    std::lock_guard<std::mutex> lock(_mutex);
    const KOVSettingValue* value = Find(iKey.str());
    if (!value)
        return KOVSettingStatus::NotFound;
    // Types are not converted: a setting stored as float gives WrongType here, even if its value
    // is whole.
    if (value->type != KOVSettingValue::Type::Int)
        return KOVSettingStatus::WrongType;
    return copyOut(value->ints, oValues, iCount);
}

KOVSettingStatus KOVSettingRepository::ReadSetting(const KOVString& iKey, float* oValues, int iCount) {
    if (!oValues || iCount < 1 || iKey.str().empty())
        return KOVSettingStatus::BadArgument;
    std::lock_guard<std::mutex> lock(_mutex);
    const KOVSettingValue* value = Find(iKey.str());
    if (!value)
        return KOVSettingStatus::NotFound;
    if (value->type != KOVSettingValue::Type::Float)
        return KOVSettingStatus::WrongType;
    return copyOut(value->floats, oValues, iCount);
}

KOVSettingStatus KOVSettingRepository::WriteSetting(const KOVString& iKey, const int* iValues, int iCount,
                                                    int iFlags) {
    if (!iValues || iCount < 1)
        return KOVSettingStatus::BadArgument;
    KOVSettingValue value;
    value.type = KOVSettingValue::Type::Int;
    // The values are copied, so the caller's array need not outlive the call.
    value.ints.assign(iValues, iValues + iCount);
    return Record(iKey, std::move(value), iFlags);
}

KOVSettingStatus KOVSettingRepository::WriteSetting(const KOVString& iKey, const float* iValues, int iCount,
                                                    int iFlags) {
    if (!iValues || iCount < 1)
        return KOVSettingStatus::BadArgument;
    KOVSettingValue value;
    value.type = KOVSettingValue::Type::Float;
    value.floats.assign(iValues, iValues + iCount);
    // The file format has no infinity or NaN; refusing them keeps a save from writing
    // something that would not read back.
    for (float f : value.floats)
        if (!std::isfinite(f))
            return KOVSettingStatus::BadArgument;
    return Record(iKey, std::move(value), iFlags);
}

// Common end of both WriteSetting overloads. A later write to the same key replaces the earlier
// one, type and count included. Success means recorded in memory, not saved.
KOVSettingStatus KOVSettingRepository::Record(const KOVString& key, KOVSettingValue value, int flags) {
    if (key.str().empty() || flags != 0)
        return KOVSettingStatus::BadArgument;
    if (!_writable)
        return KOVSettingStatus::ReadOnly;
    std::lock_guard<std::mutex> lock(_mutex);
    _pending[key.str()] = std::move(value);
    return KOVSettingStatus::OK;
}

KOVSettingStatus KOVSettingRepository::SaveRepository(KOVSettingController* iController) {
    if (iController)
        return KOVSettingStatus::BadArgument;
    if (!_writable)
        return KOVSettingStatus::ReadOnly;
    std::lock_guard<std::mutex> lock(_mutex);
    return Save();
}

// The caller holds _mutex. If any step fails, _pending is still complete and the save can be tried
// again. The order is fixed: directory, lock, clean-up, read, merge, replace; the lock must span
// reading and replacing, or a save by another process in between would be lost.
KOVSettingStatus KOVSettingRepository::Save() {
    // The path describes the latest save only, so one from an earlier save is dropped first.
    _setAsidePath.clear();
    if (!KOVMakeSettingDirectory(_directory))
        return KOVSettingStatus::IOFailure;
    KOVSettingFileLock fileLock(_lockPath);
    if (!fileLock.IsHeld())
        return KOVSettingStatus::IOFailure;
    // Under the lock no writer is between creating and renaming a temporary file, so any
    // left is from a writer that died.
    KOVRemoveStaleTemporaries(_filePath);

    // Merge into the file as it is now, not as it was read: another process may have saved since.
    const KOVSettingFileText file = KOVReadSettingFile(_filePath);
    bool baseIsValid = false;
    KOVSettingParsedText parsed;
    if (file.state == KOVSettingFileState::Read) {
        parsed = KOVParseSettingText(file.text);
        baseIsValid = parsed.state == KOVSettingTextState::Valid;
    }
    if (file.state != KOVSettingFileState::Missing && !baseIsValid) {
        // Somebody's data, even if we cannot read it: keep it rather than write over it.
        _setAsidePath = KOVSetFileAside(_filePath);
        // If the old file could not be moved, stop here, since going on would overwrite it.
        if (_setAsidePath.empty())
            return KOVSettingStatus::IOFailure;
    }

    // The raw text goes in, not the parsed values, so that entries this build cannot read are
    // carried over. With A=1 and B=2 in the file and B=3 pending, the result holds A=1 and B=3.
    // Null starts a new file.
    const std::string text = KOVMergeSettingText(baseIsValid ? &file.text : nullptr, _pending);
    if (!KOVReplaceFileDurably(_filePath, text))
        return KOVSettingStatus::IOFailure;

    // Only now that the file is in place are the pending values moved out. Rebuilding _stored from
    // the file just read also brings in what other processes saved, without reading it again.
    KOVSettingMap merged = baseIsValid ? std::move(parsed.values) : KOVSettingMap{};
    for (auto& [key, value] : _pending)
        merged[key] = std::move(value);
    _stored = std::move(merged);
    _pending.clear();
    _unreadableFile = false;
    return KOVSettingStatus::OK;
}

// Tells whether the last Refresh found a file it could not use; a successful save resets it.
bool KOVSettingRepository::HasUnreadableFile() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _unreadableFile;
}

// Empty unless the latest save moved an unusable file away. Returns a copy, so a later save cannot
// change the caller's string.
std::string KOVSettingRepository::GetSetAsidePath() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _setAsidePath;
}
