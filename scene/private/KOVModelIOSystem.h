#pragma once

#include "KOVModelFolder.h"

#include <assimp/IOSystem.hpp>

#include <string>

// The importer's only way to files while a model is read: it opens the model and the files
// the model names through this, and gets nothing that lies outside the model's folder or is
// not a regular file (a FIFO would block the import for ever). The first refusal is kept so
// that the import fails naming the reference, even where the importer would go on without
// the file (an OBJ's missing material library).
class KOVModelIOSystem : public Assimp::IOSystem {
public:
    explicit KOVModelIOSystem(const std::string& modelPath);

    bool Exists(const char* path) const override;
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream* Open(const char* path, const char* mode = "rb") override;
    void Close(Assimp::IOStream* stream) override;

    // "'../secret.bin' resolves to /secret.bin, outside the model's folder"; empty while
    // nothing was refused.
    const std::string& Refusal() const { return _refusal; }

    // Applies the rule to a reference that the importer keeps without opening (a glTF
    // image's URI): false, with the refusal kept, when it leads outside.
    bool AllowsReference(const std::string& reference);

private:
    bool Allows(const std::string& path) const; // keeps the first refusal
    void Refuse(const std::string& path, const std::string& why) const;

    KOVModelFolder _folder;
    mutable std::string _refusal;
};
