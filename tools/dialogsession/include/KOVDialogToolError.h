#pragma once

#include <stdexcept>
#include <string>

// A problem with what kovdialog was given (arguments, script); the message names the bad value
// and main turns it into the exit code.
class KOVDialogToolError : public std::runtime_error {
public:
    static constexpr int BadInput = 2;   // bad arguments, bad script line
    static constexpr int Unreadable = 3; // a script that cannot be read, output that cannot be written

    explicit KOVDialogToolError(const std::string& iMessage, int iExitCode = BadInput)
        : std::runtime_error(iMessage), _exitCode(iExitCode) {}

    int GetExitCode() const { return _exitCode; }

private:
    int _exitCode;
};
