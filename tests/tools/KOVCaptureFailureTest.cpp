// How kovcapture fails: with the system's reason, before a long grab where it can know, and
// leaving nothing of its own behind.
#include "KOVCaptureProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

struct WriteFailureCase {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const WriteFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class KovcaptureWriteFailure : public ::testing::TestWithParam<WriteFailureCase> {};

// kovcapture with the case's arguments, as a shell command line run from `dir`.
std::string CaptureCommand(const std::vector<std::string>& args, const std::string& folder) {
    std::string command = "exec '" KOVCAPTURE_PATH "' --window 200x160 --size 2000x1600";
    for (const std::string& arg : args)
        command += " '" + (arg.rfind("a.", 0) == 0 ? folder + arg : arg) + "'";
    return command;
}

// A file-size limit (ulimit -f, with SIGXFSZ ignored, as a shell job may run) fails every
// writer with the system's reason, never a library's line number.
TEST_P(KovcaptureWriteFailure, NamesTheSystemsReasonForAFileSizeLimit) {
    TempDir dir;
    const std::string command = "trap '' XFSZ; ulimit -f 200; " + CaptureCommand(GetParam().args, "");
    const KOVProcessResult run = KOVRunProcess("/bin/sh", {"-c", command}, {}, dir.path());
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
}

// The same for a full disk: a 512 KiB file system of its own, in a mount namespace of its own.
TEST_P(KovcaptureWriteFailure, NamesTheSystemsReasonForAFullDisk) {
    TempDir dir;
    if (KOVRunProcess("/usr/bin/unshare", {"-rm", "true"}, {}, dir.path()).exitCode != 0)
        GTEST_SKIP() << "no user and mount namespaces here to mount a small file system in";
    ASSERT_EQ(::mkdir(dir.file("full").c_str(), 0700), 0);
    const std::string command =
        "mount -t tmpfs -o size=512k tmpfs full && " + CaptureCommand(GetParam().args, "full/");
    const KOVProcessResult run =
        KOVRunProcess("/usr/bin/unshare", {"-rm", "/bin/sh", "-c", command}, {}, dir.path());
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
}

const WriteFailureCase kWriteFailures[] = {
    {"StreamedTiff", {"--compression", "0", "-o", "a.tif"}},
    {"WholeTiff", {"--compression", "0", "--layout", "2h", "-o", "a.tif"}},
    {"StreamedPng", {"--compression", "0", "-o", "a.png"}},
    {"WholePng", {"--compression", "0", "--layout", "2h", "-o", "a.png"}},
    {"Bmp", {"-o", "a.bmp"}},
};

INSTANTIATE_TEST_SUITE_P(Writers, KovcaptureWriteFailure, ::testing::ValuesIn(kWriteFailures),
                         [](const ::testing::TestParamInfo<WriteFailureCase>& info) {
                             return info.param.name;
                         });

// Under an address-space limit the strip writers' threads may not start: once std::terminate.
// Now the run writes its picture or ends in exit 1 naming memory and the limit (which of the
// two depends on how many threads the machine's cores ask for; on 15 cores, exit 1).
TEST(KovcaptureMemoryLimit, ThreadsThatCannotStartEndInTheMemoryMessage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve far more address space than the limit leaves";
#endif
    TempDir dir;
    const KOVProcessResult run = KOVRunProcess(
        "/usr/bin/prlimit", {"--as=2500000000", KOVCAPTURE_PATH, "-o", "s.png", "--size", "100x100"}, {},
        dir.path());
    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode << ": " << run.err;
    if (run.exitCode == 1) {
        EXPECT_NE(run.err.find("memory ran short within the address-space limit"), std::string::npos)
            << run.err;
        EXPECT_FALSE(Exists(dir.file("s.png")));
    }
}

// A small area of interest draws the whole window at the scale that makes the area --size:
// short of memory for that picture, the message says so in the terms the user gave.
TEST(KovcaptureShortMemory, ForASmallAreaOfInterestNamesTheAreaAndTheSize) {
    TempDir dir;
    const std::vector<std::string> args = {"--viewport", "0,0,33,26", "--size", "1000x800", "-o", "v.png"};
    const std::pair<std::string, std::string> memory = {"KOV_FREE_MEMORY_BYTES", "1000000000"};
    // Composed, the area is drawn alone on the whole picture's pixel grid: its own pixels only.
    const KOVProcessResult composed = KOVRunCapture(args, dir.path(), {memory});
    EXPECT_EQ(composed.exitCode, 0) << composed.err;
    EXPECT_TRUE(Exists(dir.file("v.png")));
    // Handed out as tiles, it is cut from the whole picture, which does not fit.
    for (const char* tiles : {"memory", "callback"}) {
        std::vector<std::string> handedOut = args;
        handedOut.insert(handedOut.end(), {"--tiles", tiles});
        const KOVProcessResult run = KOVRunCapture(handedOut, dir.path(), {memory});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        for (const char* named : {"30000x24000 picture of the whole 1000x800 window", "--size 1000x800",
                                  "33x26 --viewport area", "larger --viewport"})
            EXPECT_NE(run.err.find(named), std::string::npos) << tiles << ": " << run.err;
    }
}

// Every entry under `root`, recursively, as paths relative to it.
std::vector<std::string> EntriesUnder(const std::string& root, const std::string& prefix = "") {
    std::vector<std::string> entries;
    if (DIR* listing = ::opendir((root + "/" + prefix).c_str())) {
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            entries.push_back(prefix + name);
            const std::vector<std::string> inner = EntriesUnder(root, prefix + name + "/");
            entries.insert(entries.end(), inner.begin(), inner.end());
        }
        ::closedir(listing);
    }
    return entries;
}

bool AnyEntryContains(const std::string& root, const std::string& part) {
    for (const std::string& entry : EntriesUnder(root))
        if (entry.find(part) != std::string::npos)
            return true;
    return false;
}

// Whether the process holds the signal blocked: kovcapture blocks the stop signals first thing
// and takes them on a thread of its own from then on.
bool Blocks(pid_t iPid, int iSignal) {
    std::ifstream status("/proc/" + std::to_string(iPid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigBlk:", 0) == 0)
            return ((std::stoull(line.substr(7), nullptr, 16) >> (iSignal - 1)) & 1) != 0;
    return false;
}

struct InterruptCase {
    const char* name;
    int signal;
    std::vector<std::string> args;
    const char*
        evidence; // a name that shows the capture under way; empty: two seconds after it takes signals
};

void PrintTo(const InterruptCase& c, std::ostream* os) {
    *os << c.name;
}

class KovcaptureInterrupted : public ::testing::TestWithParam<InterruptCase> {};

// A capture signalled while it runs stops, leaves nothing of its own (no hidden temporary
// beside the output, no tile directory under the temporary one, no output) and dies of the
// signal, as a shell expects. Thousands of small tiles keep it running for seconds with
// little memory.
TEST_P(KovcaptureInterrupted, LeavesNothingAndDiesOfTheSignal) {
    const InterruptCase& c = GetParam();
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.file("tmp").c_str(), 0700), 0);
    std::vector<std::string> args = {KOVCAPTURE_PATH, "--window", "40x32", "--size", "4000x3200"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string errPath = dir.file("stderr");
    const std::string tmp = dir.file("tmp");
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || ::chdir(dir.file("out").c_str()) != 0)
            _exit(127);
        ::dup2(err, 2);
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("TMPDIR", tmp.c_str(), 1);
        ::alarm(120);
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Signalled once it takes signals (before that the signal's default would end it, saying
    // nothing) and the capture is under way; a slow machine only makes both take longer.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    const auto waitFor = [&](auto iDone) {
        while (!iDone() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    waitFor([&] { return Blocks(pid, c.signal); });
    const auto ready = std::chrono::steady_clock::now();
    waitFor([&] {
        return *c.evidence ? AnyEntryContains(dir.path(), c.evidence)
                           : std::chrono::steady_clock::now() - ready > std::chrono::seconds(2);
    });
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the capture ended before it was signalled";
    ::kill(pid, c.signal);
    while (::waitpid(pid, &status, 0) < 0) {
    }
    std::ifstream errFile(errPath);
    const std::string err((std::istreambuf_iterator<char>(errFile)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFSIGNALED(status)) << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ": " << err;
    EXPECT_EQ(WTERMSIG(status), c.signal) << err;
    EXPECT_NE(err.find("stopped by the signal"), std::string::npos) << err;
    EXPECT_TRUE(EntriesUnder(dir.file("out")).empty())
        << "left beside the output: " << EntriesUnder(dir.file("out"))[0];
    EXPECT_FALSE(AnyEntryContains(tmp, "kovcapture-")) << "a tile directory was left";
}

const InterruptCase kInterrupts[] = {
    {"PosterPngOnSigint", SIGINT, {"-o", "big.png"}, ".big.png."},
    {"PosterTiffOnSighup", SIGHUP, {"-o", "big.tif"}, ".big.tif."},
    {"ComposedBmpOnSigterm", SIGTERM, {"-o", "big.bmp"}, ""},
    {"OwnTileDirectoryOnSigterm", SIGTERM, {"--tiles", "files"}, "image_0_"},
};

INSTANTIATE_TEST_SUITE_P(Signals, KovcaptureInterrupted, ::testing::ValuesIn(kInterrupts),
                         [](const ::testing::TestParamInfo<InterruptCase>& info) { return info.param.name; });

// A run that fails after its tiles were written takes its own tile directory with it.
TEST(KovcaptureFailedRun, RemovesItsOwnTileDirectory) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("tmp").c_str(), 0700), 0);
    const KOVProcessResult run = KOVRunCapture(
        {"--window", "200x160", "--size", "600x480", "--tiles", "files", "-o", "x.png"}, dir.path(),
        {{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", dir.file("tmp")}, {"KOV_FREE_MEMORY_BYTES", "300000"}});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("assemble"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("leave out -o"), std::string::npos) << run.err;
    EXPECT_FALSE(AnyEntryContains(dir.file("tmp"), "kovcapture-")) << "a tile directory was left";
}

struct UnwritableCase {
    const char* name;
    std::vector<std::string> args;
    const char* mentioned;
};

void PrintTo(const UnwritableCase& c, std::ostream* os) {
    *os << c.name;
}

class KovcaptureUnwritableOutput : public ::testing::TestWithParam<UnwritableCase> {};

// An output that cannot be written is refused before anything is read or drawn (seen on a
// terminal: no phase starts), in every mode, rather than after the whole grab. /proc takes no
// new file, even from root.
TEST_P(KovcaptureUnwritableOutput, IsRefusedBeforeTheGrab) {
    const UnwritableCase& c = GetParam();
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("folder.png").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.file("folder.bmp").c_str(), 0700), 0);
    std::vector<std::string> args = {"--window", "200x160", "--size", "600x480"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const KOVProcessResult run = KOVRunOnTerminal(KOVCAPTURE_PATH, args, dir.path());
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(c.mentioned), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("capturing"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("reading"), std::string::npos) << run.err;
}

const UnwritableCase kUnwritable[] = {
    {"FolderAtThePng", {"-o", "folder.png"}, "it is a directory"},
    {"FolderAtTheBmp", {"-o", "folder.bmp"}, "it is a directory"},
    {"FolderAtTheLayout", {"--layout", "2h", "-o", "folder.png"}, "it is a directory"},
    {"UnwritableBmp", {"-o", "/proc/out.bmp"}, "cannot write '/proc/out.bmp'"},
    {"UnwritableTiff", {"-o", "/proc/out.tif"}, "cannot write '/proc/out.tif'"},
    {"UnwritableLayout", {"--layout", "2h", "-o", "/proc/out.png"}, "cannot write '/proc/out.png'"},
    {"UnwritableTileMemory", {"--tiles", "memory", "-o", "/proc/out.png"}, "cannot write '/proc/out.png'"},
    {"UnwritableTileFiles", {"--tiles", "files", "-o", "/proc/out.png"}, "cannot write '/proc/out.png'"},
};

INSTANTIATE_TEST_SUITE_P(Modes, KovcaptureUnwritableOutput, ::testing::ValuesIn(kUnwritable),
                         [](const ::testing::TestParamInfo<UnwritableCase>& info) {
                             return info.param.name;
                         });

struct RefusedBeforeTheGrabCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    const char* mentioned;
};

void PrintTo(const RefusedBeforeTheGrabCase& c, std::ostream* os) {
    *os << c.name;
}

class KovcaptureRefusedBeforeTheGrab : public ::testing::TestWithParam<RefusedBeforeTheGrabCase> {};

// Requests that would run for an hour or end in a failure only after the whole grab are
// refused at once (exit 2), naming what to change; no file is left.
TEST_P(KovcaptureRefusedBeforeTheGrab, ExitsTwoNamingWhatToChange) {
    const RefusedBeforeTheGrabCase& c = GetParam();
    TempDir dir;
    const KOVProcessResult run = KOVRunCapture(c.args, dir.path(), c.env);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find(c.mentioned), std::string::npos) << run.err;
    EXPECT_FALSE(Exists(dir.file("out.png")));
}

const RefusedBeforeTheGrabCase kRefusedBeforeTheGrab[] = {
    // 3.5 million tiles of the window's size: about an hour.
    {"TinyWindow", {"--window", "16x16", "--size", "30000x30000", "-o", "out.png"}, {}, "larger --window"},
    // Handed out as tiles, an area of interest is cut from the whole area's picture: tiles of at
    // most its size. (Composed, it is drawn alone with tiles of the window's size.)
    {"TinyAreaOfInterest",
     {"--window", "100x100", "--viewport", "0,0,2,2", "--size", "3000x3000", "--tiles", "memory", "-o",
      "out.png"},
     {},
     "larger --viewport"},
};

INSTANTIATE_TEST_SUITE_P(Requests, KovcaptureRefusedBeforeTheGrab, ::testing::ValuesIn(kRefusedBeforeTheGrab),
                         [](const ::testing::TestParamInfo<RefusedBeforeTheGrabCase>& info) {
                             return info.param.name;
                         });

} // namespace
