/*
 * Points the settings store at a temporary directory and gives tests whole-file reads and writes
 * that throw on failure.
 */
#include "ConfigHome.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// _dir is declared before _xdg, so its path exists here; on destruction the variable is restored
// before the directory goes.
ConfigHome::ConfigHome() : _xdg("XDG_CONFIG_HOME", _dir.path().c_str()) {}

std::vector<std::string> ConfigHome::entries() const {
    std::vector<std::string> names;
    std::error_code error;
    // A settings folder that does not exist yet gives an empty list, not an exception.
    for (const auto& entry : std::filesystem::directory_iterator(settingsDir(), error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeWholeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}
