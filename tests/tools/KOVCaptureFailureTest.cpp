// How kovcapture fails: with the system's reason, before a long grab where it can know, and
// leaving nothing of its own behind.
#include "KOVCaptureProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct WriteFailureCase {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const WriteFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class KovcaptureWriteFailure : public ::testing::TestWithParam<WriteFailureCase> {};

// A file-size limit (ulimit -f, with SIGXFSZ ignored, as a shell job may run) fails every
// writer with the system's reason, never a library's line number.
TEST_P(KovcaptureWriteFailure, NamesTheSystemsReason) {
    TempDir dir;
    std::string command = "trap '' XFSZ; ulimit -f 200; exec '" KOVCAPTURE_PATH "' --window 200x160 --size 2000x1600";
    for (const std::string& arg : GetParam().args)
        command += " '" + arg + "'";
    const KOVProcessResult run = KOVRunProcess("/bin/sh", {"-c", command}, {}, dir.path());
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
}

const WriteFailureCase kWriteFailures[] = {
    {"StreamedTiff", {"--compression", "0", "-o", "a.tif"}},
    {"WholeTiff", {"--compression", "0", "--layout", "2h", "-o", "a.tif"}},
    {"StreamedPng", {"--compression", "0", "-o", "a.png"}},
    {"WholePng", {"--compression", "0", "--layout", "2h", "-o", "a.png"}},
    {"Bmp", {"-o", "a.bmp"}},
};

INSTANTIATE_TEST_SUITE_P(Writers, KovcaptureWriteFailure, ::testing::ValuesIn(kWriteFailures),
                         [](const ::testing::TestParamInfo<WriteFailureCase>& info) { return info.param.name; });

} // namespace
