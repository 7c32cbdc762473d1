#pragma once

#include <string>
#include <vector>

// One run of kovdialog: its exit code, its stdout split into lines, and its stderr.
struct KOVDialogRun {
    int exitCode = -1; // -1 when it did not exit normally
    std::vector<std::string> lines;
    std::string err;
};

// Runs kovdialog with iArgs; when iScript is given it is written to a file in iWorkDir and
// passed with --script. iStdout, when given, receives the standard output instead of `lines`
// (e.g. /dev/full). A run that has not ended after two minutes is killed (exit code -1).
KOVDialogRun KOVRunDialogTool(const std::vector<std::string>& iArgs, const std::string& iWorkDir,
                              const std::vector<std::string>* iScript = nullptr,
                              const char* iStdout = nullptr);
