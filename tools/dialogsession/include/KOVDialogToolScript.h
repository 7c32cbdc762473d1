#pragma once

#include <string>

// The lines of a session script, read from a file or from standard input ("-"). A line longer
// than kMaxLineBytes is refused as it is read (a file without line ends, such as /dev/zero,
// would otherwise fill memory), and a read error is reported rather than taken for the end.
class KOVDialogToolScript {
public:
    static constexpr size_t kMaxLineBytes = 64 * 1024;

    // Throws KOVDialogToolError (exit 3) when the file cannot be opened.
    explicit KOVDialogToolScript(const std::string& iPath);
    ~KOVDialogToolScript();
    KOVDialogToolScript(const KOVDialogToolScript&) = delete;
    KOVDialogToolScript& operator=(const KOVDialogToolScript&) = delete;

    // The next line without its end, numbered from 1; false at the end of the script. Throws
    // KOVDialogToolError: exit 2 for a line too long, exit 3 for a read error.
    bool NextLine(std::string& oLine, int& oNumber);

private:
    bool Fill(); // false at the end of the file

    std::string _path;
    int _fd = -1;
    bool _owned = false;
    char _buffer[8192];
    size_t _begin = 0, _end = 0;
    int _lineNumber = 0;
};
