#pragma once

#include "ScopedEnv.h"
#include "TempDir.h"

#include <string>
#include <vector>

// A private config directory for the settings store: XDG_CONFIG_HOME points into a fresh
// temporary directory while the object lives, so no test reads or writes the user's own.
class ConfigHome {
public:
    ConfigHome();
    const std::string& path() const { return _dir.path(); }
    std::string settingsDir() const { return _dir.path() + "/KOVVisTiling"; }
    std::string file(const std::string& repository) const {
        return settingsDir() + "/" + repository + ".json";
    }
    // Names in the settings folder, sorted.
    std::vector<std::string> entries() const;

private:
    TempDir _dir;
    ScopedEnv _xdg;
};

std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& text);
