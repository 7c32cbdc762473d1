#pragma once

#include <string>

// The folder a model file lives in, and the rule for the other files the model names (glTF
// buffers and images, an OBJ's material library): each must resolve, links followed, to a
// place inside that folder. A model fetched from elsewhere can then read nothing of the
// machine beyond its own folder, whatever its references say.
class KOVModelFolder {
public:
    explicit KOVModelFolder(const std::string& modelPath);

    // Whether the importer may read `path`, as it builds it (relative to the working directory
    // or absolute). The model file itself is always allowed. On refusal `why` says where the
    // path leads. A path inside the folder that does not exist is allowed: opening it fails.
    bool Allows(const std::string& path, std::string& why) const;

    // A reference as the model wrote it, from the path the importer built for it.
    std::string ReferenceOf(const std::string& path) const;
    // The path the importer would build for a reference of the model.
    std::string PathOf(const std::string& reference) const;

    const std::string& Folder() const { return _givenFolder; }

private:
    std::string _givenFolder;   // as the user named it ("." for a bare file name)
    std::string _modelPath;     // absolute, normalised
    std::string _lexicalFolder; // absolute, normalised, links not resolved
    std::string _realFolder;    // links resolved; empty when it cannot be resolved
};

// `path` made absolute from the working directory, with ".", ".." and repeated slashes
// removed without looking at the file system ("/.." stays "/").
std::string KOVLexicalAbsolutePath(const std::string& path);

// Whether `path` is `folder` or lies under it (both absolute and normalised).
bool KOVPathIsWithin(const std::string& path, const std::string& folder);
