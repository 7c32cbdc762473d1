#pragma once

#include "TempDir.h"

#include <optional>
#include <string>
#include <vector>

// Sets (or unsets) an environment variable for the life of the object, then puts it back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string _name;
    std::optional<std::string> _old;
};

// A private config directory for the settings store: XDG_CONFIG_HOME points into a fresh
// temporary directory while the object lives, so no test reads or writes the user's own.
class ConfigHome {
public:
    ConfigHome();
    const std::string& path() const { return _dir.path(); }
    std::string settingsDir() const { return _dir.path() + "/KOVVisTiling"; }
    std::string file(const std::string& repository) const { return settingsDir() + "/" + repository + ".json"; }
    // Names in the settings folder, sorted.
    std::vector<std::string> entries() const;

private:
    TempDir _dir;
    ScopedEnv _xdg;
};

std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& text);
