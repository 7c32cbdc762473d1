#pragma once

#include "KOVPlatformExport.h"
#include "KOVString.h"

#include <map>
#include <string>
#include <vector>

// The texts of one resource file: lines such as
//     Title = "Capture Size";
//     Xpixel.Title = "Width (pixels):";
// Blank lines and lines starting with '#' or "//" are ignored. The file "<name>.rsc" is looked
// for in each folder of KOV_DLG_RESOURCE_PATH (':'-separated), then in "resources/dlg" beside
// the toolkit library's folder and beside the executable's folder. A missing file is empty.
class KOV_PLATFORM_API KOVDlgResourceFile {
public:
    static KOVDlgResourceFile Load(const std::string& iName);
    static KOVDlgResourceFile Parse(const std::string& iText);
    // The folders searched, in order.
    static std::vector<std::string> SearchPath();

    bool Find(const std::string& iKey, KOVUnicodeString& oText) const;
    bool IsEmpty() const { return _texts.empty(); }
    const std::string& GetPath() const { return _path; }

private:
    std::map<std::string, std::string> _texts;
    std::string _path;
};
