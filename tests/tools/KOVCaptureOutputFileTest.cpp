// kovcapture's output files: a new file renamed over the output, so nothing planted at the
// output's name or beside it is written through, and what killed runs left is cleared away
// without being followed, while a live writer's file is kept.
#include "KOVCaptureProcess.h"
#include "KOVPixelImage.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kSecret = "not to be overwritten\n";

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// kovcapture run from a child that first plants a link to victim.txt at the name the writer
// of earlier versions used, "OUT.part-<its pid>": the pid survives the exec.
int CaptureWithLinkAtTheOldTemporaryName(const TempDir& dir, const std::string& output) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (::chdir(dir.path().c_str()) != 0)
            _exit(127);
        const std::string planted = output + ".part-" + std::to_string(::getpid());
        if (::symlink("victim.txt", planted.c_str()) != 0)
            _exit(127);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::alarm(120);
        ::execl(KOVCAPTURE_PATH, KOVCAPTURE_PATH, "--window", "64x48", "-o", output.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class KovcaptureOutputFile : public ::testing::TestWithParam<const char*> {};

TEST_P(KovcaptureOutputFile, NeverWritesThroughALinkPlantedAtOrBesideIt) {
    const std::string output = GetParam();
    TempDir dir;
    std::ofstream(dir.file("victim.txt")) << kSecret;
    // A symbolic link at the old temporary name.
    EXPECT_EQ(CaptureWithLinkAtTheOldTemporaryName(dir, output), 0);
    EXPECT_EQ(ReadText(dir.file("victim.txt")), kSecret);
    EXPECT_TRUE(IsRegularFile(dir.file(output)));
    // A symbolic link and then a hard link at the output itself: replaced, not written into.
    ASSERT_EQ(::unlink(dir.file(output).c_str()), 0);
    ASSERT_EQ(::symlink("victim.txt", dir.file(output).c_str()), 0);
    KOVProcessResult run = KOVRunCapture({"--window", "64x48", "-o", output}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(IsRegularFile(dir.file(output)));
    ASSERT_EQ(::unlink(dir.file(output).c_str()), 0);
    ASSERT_EQ(::link(dir.file("victim.txt").c_str(), dir.file(output).c_str()), 0);
    run = KOVRunCapture({"--window", "64x48", "-o", output}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadText(dir.file("victim.txt")), kSecret);
    KOVPixelImage* picture = output.find(".bmp") != std::string::npos
                                 ? KOVPixelImage::CreateFromFile(KOVString(dir.file(output)), 1, 0)
                                 : nullptr;
    if (picture) {
        EXPECT_EQ(picture->GetWidth(), 64);
        picture->Release();
    }
}

// Leftovers of killed writers beside the output go; a file a live writer holds stays.
TEST_P(KovcaptureOutputFile, ClearsWhatKilledRunsLeftAndKeepsALiveWritersFile) {
    const std::string output = GetParam();
    TempDir dir;
    std::ofstream(dir.file("victim.txt")) << kSecret;
    const std::string stale = "." + output + ".0123456789abcdef.tmp";
    const std::string staleLink = "." + output + ".fedcba9876543210.tmp";
    const std::string live = "." + output + ".00000000ffffffff.tmp";
    std::ofstream(dir.file(stale)) << "half a picture";
    ASSERT_EQ(::symlink("victim.txt", dir.file(staleLink).c_str()), 0);
    std::ofstream(dir.file(live)) << "being written";
    const int held = ::open(dir.file(live).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0); // as a writer of this run's kind holds its file
    const KOVProcessResult run = KOVRunCapture({"--window", "64x48", "-o", output}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(Exists(dir.file(stale)));
    EXPECT_FALSE(Exists(dir.file(staleLink)));
    EXPECT_TRUE(Exists(dir.file(live))) << "a live writer's file is not a leftover";
    EXPECT_EQ(ReadText(dir.file("victim.txt")), kSecret);
    ::close(held);
}

// Names that only look like a writer's temporary may be anything of the user's: they stay.
TEST_P(KovcaptureOutputFile, KeepsUserFilesThatLookLikeTemporaries) {
    const std::string output = GetParam();
    TempDir dir;
    const std::string lookAlikes[] = {
        "." + output + ".notes.tmp",             // not a random number
        "." + output + ".0123456789abcdeg.tmp",  // not hex
        "." + output + ".0123456789abcde.tmp",   // one digit short
        "." + output + ".0123456789abcdef0.tmp", // one digit more
        "." + output + ".0123456789ABCDEF.tmp",  // the writers write lower case
        "." + output + ".0123456789abcdef.tmp~", // an editor's backup of one
        output + ".part-999999999",              // no such process, but no telling whose
        output + ".part-1",
    };
    for (const std::string& name : lookAlikes)
        std::ofstream(dir.file(name)) << kSecret;
    const KOVProcessResult run = KOVRunCapture({"--window", "64x48", "-o", output}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const std::string& name : lookAlikes)
        EXPECT_EQ(ReadText(dir.file(name)), kSecret) << name;
}

// The temporary beside an output adds 22 bytes to its name: an output name of up to the
// longest a directory entry may hold is written all the same, and its leftovers are known.
TEST_P(KovcaptureOutputFile, NamesUpToTheLongestEntryAreWritten) {
    const std::string extension = std::string(GetParam()).substr(3);
    TempDir dir;
    for (size_t length : {233u, 234u, 250u, 255u}) {
        const std::string output = std::string(length - extension.size(), 'n') + extension;
        const KOVProcessResult run = KOVRunCapture({"--window", "64x48", "-o", output}, dir.path());
        EXPECT_EQ(run.exitCode, 0) << length << ": " << run.err;
        EXPECT_TRUE(IsRegularFile(dir.file(output))) << length;
    }
    const std::string longest = std::string(255 - extension.size(), 'n') + extension;
    // What a killed writer of that name left: the name's beginning, shortened to fit.
    const std::string stale = "." + longest.substr(0, 255 - 22) + ".0123456789abcdef.tmp";
    std::ofstream(dir.file(stale)) << "half a picture";
    ASSERT_TRUE(Exists(dir.file(stale)));
    const KOVProcessResult run = KOVRunCapture({"--window", "64x48", "-o", longest}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(Exists(dir.file(stale)));
}

// A report that never reached its reader once ended in exit 0.
TEST(KovcaptureReport, ThatCannotBeWrittenFailsTheRun) {
    TempDir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--window", "64x48", "--json", "-o", "out.png"},
          std::vector<std::string>{"--help"}}) {
        const KOVProcessResult run = KOVRunProcess(KOVCAPTURE_PATH, args, {}, dir.path(), "/dev/full");
        EXPECT_EQ(run.exitCode, 1) << args[0];
        EXPECT_NE(run.err.find("cannot write the standard output: No space left on device"),
                  std::string::npos)
            << run.err;
    }
}

// Under an address-space limit (ulimit -v) free memory looks plentiful, and allocations fail
// instead: the run ends in exit 1 saying memory ran short, never in an abort. The BMP needs
// the picture composed whole (a PNG of the tiled grab would be written as the tiles come), the
// direct render one buffer of the full size.
TEST(KovcaptureMemoryLimit, ShortMemoryIsReportedNotAnAbort) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve far more address space than the limit leaves";
#endif
    TempDir dir;
    // Tiles held for kovcapture to put together once crashed the GL driver in the middle of a draw.
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, std::vector<std::string>{"--reference"},
          std::vector<std::string>{"--tiles", "memory"}, std::vector<std::string>{"--tiles", "callback"}}) {
        const std::string out = extra.empty() ? "big.bmp" : "big.png";
        std::vector<std::string> args = {"--as=2097152000", KOVCAPTURE_PATH, "--window", "200x160",
                                         "--size",          "24000x24000",   "-o",       out};
        args.insert(args.end(), extra.begin(), extra.end());
        // One drawing thread keeps the driver's own reservations small.
        const KOVProcessResult run =
            KOVRunProcess("/usr/bin/prlimit", args, {{"LP_NUM_THREADS", "0"}}, dir.path());
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("memory"), std::string::npos) << run.err;
        if (extra.empty() || extra[0] == "--tiles") {
            EXPECT_NE(run.err.find("address-space limit of 2000.0 MiB"), std::string::npos) << run.err;
        }
        EXPECT_FALSE(Exists(dir.file(out)));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, KovcaptureOutputFile, ::testing::Values("out.png", "out.bmp", "out.tif"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(4);
                         });

} // namespace
