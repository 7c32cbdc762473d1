// kovcapture --batch: the model read once, a picture for each line equal to the one a run of
// its own gives, a JSON line each and a summary; a failed line is named and the others go on.
#include "KOVCaptureBatch.h"
#include "KOVCaptureProcess.h"
#include "KOVImageCompare.h"
#include "KOVPixelImage.h"
#include "TempDir.h"
#include "TestImageFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// getline takes the line end away and yields nothing after the last one, so "a\nb\n" gives two
// entries, while a blank line in between gives an empty one. The tests pick reports by position
// and rely on this.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// One picture asked for in two ways. line and alone have to be kept in step by hand: an option
// changed in one but not the other can make the two images differ. output repeats the name inside
// line, and the picture's own run writes to that name with alone- in front.
struct BatchPicture {
    std::string line;               // the batch file's line
    std::vector<std::string> alone; // the same picture's own run, without -o
    const char* output;
};

TEST(KovcaptureBatch, EachLineIsThePictureOfItsOwnRunAndAFailedLineLetsTheOthersGoOn) {
    TempDir dir;
    const BatchPicture pictures[] = {
        {R"({"output": "front.png", "size": "240x180", "view": "front"})",
         {"--size", "240x180", "--view", "front"},
         "front.png"},
        {R"({"output": "figure.tif", "size": "2x1.5in", "dpi": "120x96", "orbit": "30,20", "format": "rgb"})",
         {"--size", "2x1.5in", "--dpi", "120x96", "--orbit", "30,20", "--format", "rgb"},
         "figure.tif"},
        {R"({"output": "layout.png", "layout": "2x2", "size": "320x240", "multithread": true})",
         {"--layout", "2x2", "--size", "320x240", "--multithread"},
         "layout.png"},
        {R"({"output": "camera.png", "camera": "eye=300,-300,200:target=0,0,0:up=0,0,1", "size": "200x150", "zoom": 1.5})",
         {"--camera", "eye=300,-300,200:target=0,0,0:up=0,0,1", "--size", "200x150", "--zoom", "1.5"},
         "camera.png"},
    };
    std::ofstream batch(dir.file("pictures.jsonl"));
    batch << pictures[0].line << "\n"
          << pictures[1].line << "\n\n"
          << R"({"output": "bad.png", "size": "12x"})"
          << "\n"
          << pictures[2].line << "\n"
          << R"({"output": "model.png", "model": "other.stl"})"
          << "\n"
          << pictures[3].line << "\n"
          << R"({"output": "huge.bmp", "size": "40000x36000", "format": "rgb"})"
          << "\n";
    // This stream has a name and would live to the end of the test, so it is closed here;
    // otherwise the program could read a file whose last lines are still in the buffer.
    batch.close();
    // What the command line gives is every line's.
    const std::vector<std::string> shared = {"--window", "160x120", "--samples", "2"};
    std::vector<std::string> args = shared;
    args.insert(args.end(), {"--batch", "pictures.jsonl"});
    const KOVProcessResult run = KOVRunCapture(args, dir.path());
    // 1 means that some pictures failed; a batch fully written gives 0 and an unusable batch file
    // 2, as the tests below check.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const std::vector<std::string> out = Lines(run.out);
    // Seven reports, for the blank line gets none, and the summary. ASSERT, since the indexes
    // below need all eight.
    ASSERT_EQ(out.size(), 8u) << run.out;
    // Each line's report in the file's order, with its line number; the refused ones say why.
    const char* numbers[] = {"1", "2", "4", "5", "6", "7", "8"};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(KOVJsonValue(out[i], "line"), numbers[i]) << out[i];
    EXPECT_NE(out[2].find("'12x'"), std::string::npos) << out[2];
    // The report is JSON, so quotes within its message arrive escaped and the text sought holds
    // the backslashes.
    EXPECT_NE(out[4].find("\\\"model\\\" is the batch's"), std::string::npos) << out[4];
    // Refused before the grab, as a run of its own would be: the reason in the line too.
    EXPECT_EQ(KOVJsonValue(out[6], "exit_code"), "2") << out[6];
    EXPECT_NE(out[6].find("4 GiB"), std::string::npos) << out[6];
    EXPECT_NE(run.err.find("--batch line 4: --size: '12x'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--batch line 6:"), std::string::npos) << run.err;
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(out[i].find("read_seconds"), std::string::npos) << "read once, said once: " << out[i];
    const std::string& summary = out.back();
    EXPECT_EQ(KOVJsonValue(summary, "pictures"), "7") << summary;
    EXPECT_EQ(KOVJsonValue(summary, "written"), "4") << summary;
    EXPECT_NE(summary.find("\"failed\":[4,6,8]"), std::string::npos) << summary;
    EXPECT_FALSE(KOVJsonValue(summary, "read_seconds").empty()) << summary;
    struct stat info {};
    EXPECT_NE(::stat(dir.file("bad.png").c_str(), &info), 0);
    EXPECT_NE(::stat(dir.file("model.png").c_str(), &info), 0);
    EXPECT_NE(::stat(dir.file("huge.bmp").c_str(), &info), 0);

    for (const BatchPicture& picture : pictures) {
        std::vector<std::string> alone = shared;
        alone.insert(alone.end(), picture.alone.begin(), picture.alone.end());
        alone.insert(alone.end(), {"-o", std::string("alone-") + picture.output});
        const KOVProcessResult own = KOVRunCapture(alone, dir.path());
        ASSERT_EQ(own.exitCode, 0) << own.err;
        KOVRef<KOVPixelImage> a = ReadTestImage(dir.file(picture.output)),
                              b = ReadTestImage(dir.file(std::string("alone-") + picture.output));
        ASSERT_TRUE(a && b) << picture.output;
        EXPECT_TRUE(KOVImagesMatch(*a, *b, 0.0, 0, std::string("kovcapture-batch-") + picture.output));
    }
}

TEST(KovcaptureBatch, AllWrittenExitsZero) {
    TempDir dir;
    std::ofstream(dir.file("two.jsonl")) << R"({"output": "a.png", "size": "64x48"})"
                                         << "\n"
                                         << R"({"output": "b.bmp", "size": "50%", "view": "top"})"
                                         << "\n";
    const KOVProcessResult run = KOVRunCapture({"--batch=two.jsonl", "--window", "100x80"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> out = Lines(run.out);
    ASSERT_EQ(out.size(), 3u) << run.out;
    // 50% is taken of the window: half of the 100 in 100x80.
    EXPECT_EQ(KOVJsonValue(out[1], "width"), "50");
    EXPECT_NE(out[2].find("\"failed\":[]"), std::string::npos) << out[2];
    EXPECT_TRUE(ReadTestImage(dir.file("a.png")) && ReadTestImage(dir.file("b.bmp")));
}

TEST(KovcaptureBatch, AFileThatCannotBeReadIsABadArgument) {
    TempDir dir;
    // An ordinary open of a fifo for reading waits for a writer, and none ever comes here, so the
    // program has to look at the file's type first or the test would hang.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    std::ofstream(dir.file("empty.jsonl")) << "\n  \n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"missing.jsonl", "cannot read 'missing.jsonl'"},
        {"fifo", "'fifo' is not a regular file"},
        {"empty.jsonl", "'empty.jsonl' holds no line"},
    };
    for (const auto& [file, message] : cases) {
        const KOVProcessResult run = KOVRunCapture({"--batch", file}, dir.path());
        EXPECT_EQ(run.exitCode, 2) << file;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

// Each key becomes an option, with two dashes or, for the single letter o, with one. A text stays
// one word even with a space in it, a number keeps its spelling, and true adds the option without
// a value. The order of the object is kept.
TEST(BatchLine, JsonValuesBecomeTheWordsOfTheCommandLine) {
    std::vector<std::string> words;
    std::string error;
    ASSERT_TRUE(KOVBatchLineWords(
        R"({"output": "a b.png", "dpi": 300, "zoom": 1.5, "multithread": true, "o": "x"})", words, error))
        << error;
    EXPECT_EQ(words, (std::vector<std::string>{"--output", "a b.png", "--dpi", "300", "--zoom", "1.5",
                                               "--multithread", "-o", "x"}));
    // The rows fall into three groups: false, nested values and null have no form on the command
    // line; an array, a bare text or an object left open is no picture; edges, batch, json and h
    // may not be set by a single line.
    const std::pair<const char*, const char*> refused[] = {
        {R"({"multithread": false})", "leave the option out"},
        {R"({"size": [3000, 2400]})", "nothing nested"},
        {R"({"size": null})", "is not a text, a number or true"},
        {R"(["--size", "10x10"])", "not a JSON object"},
        {R"("--size")", "not a JSON object"},
        {R"({"size": "10x10")", "not a JSON object"},
        {R"({"edges": 40})", "\"edges\" is the batch's"},
        {R"({"batch": "other.jsonl"})", "not an option of a picture"},
        {R"({"json": true})", "not an option of a picture"},
        {R"({"h": true})", "not an option of a picture"},
    };
    for (const auto& [line, message] : refused) {
        EXPECT_FALSE(KOVBatchLineWords(line, words, error)) << line;
        EXPECT_NE(error.find(message), std::string::npos) << line << " -> " << error;
    }
}

} // namespace
