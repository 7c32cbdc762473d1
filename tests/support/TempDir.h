#pragma once

#include <string>
#include <vector>

// A fresh directory per test, removed with everything in it when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return _path; } // no trailing '/'
    std::string file(const std::string& name) const { return _path + "/" + name; }
    std::string prefix() const { return _path + "/"; } // for name-prefix style APIs
    std::vector<std::string> names() const;            // what is in it now, sorted

private:
    std::string _path;
};
