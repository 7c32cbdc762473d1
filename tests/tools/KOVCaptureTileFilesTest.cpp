// kovcapture --tiles files when things go wrong around it: a tile that cannot be written, a
// second capture into the same directory, what killed runs left behind, a grid too large.
#include "KOVCaptureProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

const std::vector<std::string> kTiledCapture = {"--window", "200x160", "--size",
                                                "620x500",  "--tiles", "files"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Holds a file's lock as a running capture holds its tile directory's.
class HeldLock {
public:
    explicit HeldLock(const std::string& path) : _fd(::open(path.c_str(), O_RDWR | O_CREAT, 0600)) {
        EXPECT_GE(_fd, 0) << path;
        EXPECT_EQ(::flock(_fd, LOCK_EX), 0);
    }
    ~HeldLock() { ::close(_fd); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    int _fd;
};

void MakeOld(const std::string& path) {
    const struct timeval hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    EXPECT_EQ(::utimes(path.c_str(), hourAgo), 0) << path;
}

// A folder squatting on a tile's name: the capture once exited 0 listing part of the grid, or
// wrote a picture with a hole.
TEST(KovcaptureTileFiles, ATileThatCannotBeWrittenFailsTheCaptureNamingIt) {
    for (const bool withPicture : {false, true}) {
        TempDir dir;
        ASSERT_EQ(::mkdir(dir.file("tiles").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(dir.file("tiles/image_0_2_1.bmp").c_str(), 0700), 0);
        std::vector<std::string> args = With(kTiledCapture, {"--tile-dir", "tiles", "--json"});
        if (withPicture)
            args = With(args, {"-o", "out.png"});
        const KOVProcessResult run = KOVRunCapture(args, dir.path());
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_NE(run.err.find("tiles/image_0_2_1.bmp (Is a directory)"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << "no report of a grid with a hole";
        EXPECT_FALSE(Exists(dir.file("out.png")));
    }
}

// Two captures into one directory mixed their tiles, and both exited 0.
TEST(KovcaptureTileFiles, ADirectoryInUseByAnotherCaptureIsRefused) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("tiles").c_str(), 0700), 0);
    {
        HeldLock other(dir.file("tiles/.kovcapture.lock"));
        const KOVProcessResult refused =
            KOVRunCapture(With(kTiledCapture, {"--tile-dir", "tiles"}), dir.path());
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.err.find("tiles/ is in use by another capture"), std::string::npos) << refused.err;
        EXPECT_FALSE(Exists(dir.file("tiles/image_0_1_1.bmp")));
    }
    const KOVProcessResult after = KOVRunCapture(With(kTiledCapture, {"--tile-dir", "tiles"}), dir.path());
    EXPECT_EQ(after.exitCode, 0) << after.err;
    EXPECT_TRUE(Exists(dir.file("tiles/image_0_1_1.bmp")));
}

TEST(KovcaptureTileFiles, WhatKilledRunsLeftIsClearedAndLiveRunsAreLeftAlone) {
    TempDir dir;
    // Leftovers inside a directory given again.
    ASSERT_EQ(::mkdir(dir.file("tiles").c_str(), 0700), 0);
    std::ofstream(dir.file("tiles/.image_0_1_1.bmp.0123456789abcdef.tmp")) << "half a tile";
    std::ofstream(dir.file("tiles/combined_2_2.bmp.pending")) << "a tile on its way";
    std::ofstream(dir.file("tiles/notes.txt")) << "the user's";
    // Directories of kovcapture's own under the platform's temporary one: one of a killed run,
    // one of a run still going, one just made.
    const std::string root = dir.file("kovvis-" + std::to_string(::geteuid()));
    ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
    for (const char* name : {"kovcapture-killed", "kovcapture-running", "kovcapture-young"}) {
        ASSERT_EQ(::mkdir((root + "/" + name).c_str(), 0700), 0);
        std::ofstream(root + "/" + name + "/image_0_1_1.bmp") << "a tile";
        std::ofstream(root + "/" + name + "/.kovcapture.lock");
    }
    MakeOld(root + "/kovcapture-killed/.kovcapture.lock");
    MakeOld(root + "/kovcapture-running/.kovcapture.lock");
    HeldLock running(root + "/kovcapture-running/.kovcapture.lock");

    const KOVProcessResult run = KOVRunCapture(With(kTiledCapture, {"--tile-dir", "tiles"}), dir.path(),
                                               {{"XDG_RUNTIME_DIR", dir.path()}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(Exists(dir.file("tiles/.image_0_1_1.bmp.0123456789abcdef.tmp")));
    EXPECT_FALSE(Exists(dir.file("tiles/combined_2_2.bmp.pending")));
    EXPECT_TRUE(Exists(dir.file("tiles/notes.txt")));
    EXPECT_FALSE(Exists(root + "/kovcapture-killed"));
    EXPECT_TRUE(Exists(root + "/kovcapture-running/image_0_1_1.bmp"));
    EXPECT_TRUE(Exists(root + "/kovcapture-young/image_0_1_1.bmp"));
}

// Buffers of one pixel made a picture of ordinary size take millions of draws.
TEST(KovcaptureTileFiles, AGridOfTooManyTilesIsRefusedBeforeItStarts) {
    TempDir dir;
    const KOVProcessResult run = KOVRunCapture({"--size", "3000x2400", "-o", "out.png"}, dir.path(),
                                               {{"KOV_MAX_PBUFFER_SIZE", "1x1"}});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("at least 7200000 tiles"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("1x1"), std::string::npos) << run.err;
    EXPECT_FALSE(Exists(dir.file("out.png")));
}

} // namespace
