/*
 * Reads a script through a fixed buffer and hands it out line by line. NextLine consumes the bytes
 * between _begin and _end and calls Fill only when none are left, so a line may span several reads
 * and one read may hold several lines.
 */
#include "KOVDialogToolScript.h"

#include "KOVDialogToolError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

KOVDialogToolScript::KOVDialogToolScript(const std::string& iPath) : _path(iPath) {
    if (iPath == "-") {
        // Standard input is not opened here, so _owned stays false and the destructor leaves it
        // open.
        _fd = 0;
        return;
    }
    _fd = ::open(iPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // Opening a directory read-only succeeds and only a later read would fail, hence the explicit
    // test.
    if (_fd >= 0 && ::fstat(_fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(_fd);
        _fd = -1;
        // Set after close, which may change errno itself; the message below reads it.
        errno = EISDIR; // refused before the dialog is built, as a missing file is
    }
    if (_fd < 0)
        throw KOVDialogToolError("cannot read the script " + iPath + ": " + std::strerror(errno),
                                 KOVDialogToolError::Unreadable);
    _owned = true;
}

KOVDialogToolScript::~KOVDialogToolScript() {
    if (_owned)
        ::close(_fd);
}

bool KOVDialogToolScript::Fill() {
    for (;;) {
        const ssize_t got = ::read(_fd, _buffer, sizeof _buffer);
        if (got > 0) {
            _begin = 0;
            _end = static_cast<size_t>(got);
            return true;
        }
        if (got == 0)
            return false;
        // A read interrupted by a signal is simply tried again.
        if (errno != EINTR)
            throw KOVDialogToolError(
                "cannot read the script " + (_path == "-" ? std::string("on standard input") : _path) +
                    " after line " + std::to_string(_lineNumber) + ": " + std::strerror(errno),
                KOVDialogToolError::Unreadable);
    }
}

bool KOVDialogToolScript::NextLine(std::string& oLine, int& oNumber) {
    oLine.clear();
    bool any = false;
    for (;;) {
        if (_begin == _end && !Fill()) {
            // Nothing was read for this line, so the script is over: "a\nb" gives "a", then "b",
            // then false, and so does "a\nb\n".
            if (!any)
                return false;
            break; // a last line without its end
        }
        any = true;
        const char* start = _buffer + _begin;
        const void* newline = std::memchr(start, '\n', _end - _begin);
        const size_t length =
            newline ? static_cast<size_t>(static_cast<const char*>(newline) - start) : _end - _begin;
        // Tested before appending, so oLine never grows past the limit.
        if (oLine.size() + length > kMaxLineBytes)
            throw KOVDialogToolError("script line " + std::to_string(_lineNumber + 1) +
                                     ": the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
        oLine.append(start, length);
        _begin += length;
        if (newline) {
            ++_begin;
            break;
        }
    }
    oNumber = ++_lineNumber;
    return true;
}
