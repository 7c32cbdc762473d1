// kovcapture refuses bad arguments and inputs before it needs OpenGL, naming what it refuses.
#include "KOVCaptureProcess.h"
#include "KOVVisTilingVersion.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// One row of the table below and one run of the program. The rows show two kinds of refusal: exit
// code 2 for words, option combinations or environment values it does not accept, and 3 for a
// --model it cannot use, be it absent, unreadable as a scene, without triangles or a directory. A
// new row needs nothing but its entry in kRefusals, as long as any file it expects to exist is
// written by the test body first.
struct RefusalCase {
    const char* name;
    std::vector<std::string> args;
    // Variables for this run, as name and value; rows that need none pass {}. They try
    // CAPTURE_MAX_PIXEL with zero, a word, a negative number and 4294997296, which is 2^32 +
    // 30000: cut down to 32 bits it would pass for a plausible 30000, so the row demands that the
    // whole number is checked.
    std::vector<std::pair<std::string, std::string>> env;
    int exitCode;
    const char* mentioned; // the message names the offending value
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of RefusalCase. Without it a failing case would be shown as the raw bytes of the struct instead
// of, say, MalformedSize.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

// Holds no state of its own; it only ties the row type to TEST_P. INSTANTIATE_TEST_SUITE_P makes
// one test of each row, and the lambda there takes the row's name as suffix, giving
// Arguments/KovcaptureRefusal.ExitsWithItsCodeAndNamesTheValue/DpiZero. GoogleTest therefore needs
// the names to be unique and free of spaces and dashes.
class KovcaptureRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Runs the program once for the row and checks exit code, message, silence on standard output and
// absence of a picture. The checks are EXPECT, so one run reports each promise a refusal breaks,
// not just the first. Take --size 12x: the code must be 2, stderr must contain '12x' in its
// quotes, stdout must be empty and out.png must not be there.
TEST_P(KovcaptureRefusal, ExitsWithItsCodeAndNamesTheValue) {
    TempDir dir;
    // Input of the UnsupportedModel row: the file exists and has a model's extension, so the
    // refusal has to come from its content. The unnamed stream is destroyed at the end of the
    // statement, which flushes and closes the file before the program starts.
    std::ofstream(dir.file("garbage.stl")) << "this is not a scene\n";
    // Input of the ModelWithoutTriangles row: an OBJ with one vertex and no f line, which leaves
    // nothing to draw. Both files are written for every row, so the body needs no special cases.
    std::ofstream(dir.file("empty.obj")) << "# no faces\nv 0 0 0\n";
    const RefusalCase& c = GetParam();
    // The rows name their files relative to this directory, and the checks below look for output
    // in the same one. With another path here the model rows would meet only absent files, and the
    // search for pictures would prove nothing.
    const KOVProcessResult run = KOVRunCapture(c.args, dir.path(), c.env);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // find gives npos when the text is absent. Where an entry has quotes, they are part of what is
    // sought, which keeps short values exact: '0' with its quotes does not match inside '0x10',
    // and for --background 1,2,0 the message has to single out '2', the component above 1, not the
    // whole list.
    EXPECT_NE(run.err.find(c.mentioned), std::string::npos) << "stderr: " << run.err;
    // Results and diagnostics are kept apart: a refused run gives its reason on stderr only, so a
    // reader of stdout gets nothing to take for a result.
    EXPECT_TRUE(run.out.empty()) << run.out;
    // Opening for reading fails when the file does not exist, so good() is false as wanted. Both
    // names are tried for each row, since TransparentBmp and the two rows on the 4 GiB limit ask
    // for out.bmp and others for out.png. At 40000 x 36000 x 3 bytes the pixels alone take
    // 4,320,000,000 bytes, above the 4,294,967,296 that a 32-bit size can reach.
    for (const char* name : {"out.png", "out.bmp"})
        EXPECT_FALSE(std::ifstream(dir.file(name)).good()) << "no file may be written on refusal: " << name;
}

// clang-format off
const RefusalCase kRefusals[] = {
    // name                              arguments                                                                          environment                            exit stderr names
    {"MalformedSize",                    {"--size", "12x", "-o", "out.png"},                                                {},                                    2,   "'12x'"},
    {"SizeOutOfRange",                   {"--size", "0x10", "-o", "out.png"},                                               {},                                    2,   "'0x10'"},
    {"WindowOutOfRange",                 {"--window", "100000x10", "-o", "out.png"},                                        {},                                    2,   "'100000x10'"},
    {"UnknownView",                      {"--view", "sideways", "-o", "out.png"},                                           {},                                    2,   "'sideways'"},
    {"UnknownTiles",                     {"--tiles", "cloud", "-o", "out.png"},                                             {},                                    2,   "'cloud'"},
    {"DpiZero",                          {"--dpi", "0", "-o", "out.png"},                                                   {},                                    2,   "'0'"},
    {"DpiNotANumber",                    {"--dpi", "9x", "-o", "out.png"},                                                  {},                                    2,   "'9x'"},
    {"BackgroundOutOfRange",             {"--background", "1,2,0", "-o", "out.png"},                                        {},                                    2,   "'2'"},
    {"EmptyViewport",                    {"--viewport", "5,5,5,9", "-o", "out.png"},                                        {},                                    2,   "empty"},
    {"ViewportOutsideWindow",            {"--viewport", "0,0,2000,10", "-o", "out.png"},                                    {},                                    2,   "outside the 1000x800"},
    {"UnknownOption",                    {"--colour", "-o", "out.png"},                                                     {},                                    2,   "'--colour'"},
    {"UnknownFit",                       {"--fit", "crop", "--size", "30x20", "-o", "out.png"},                             {},                                    2,   "'crop'"},
    {"FrameWithViewport",                {"--fit", "frame", "--viewport", "0,0,10,10", "--size", "30x20", "-o", "out.png"}, {},                                    2,   "--viewport"},
    {"CameraNotThreeNumbers",            {"--camera", "eye=1,2:target=0,0,0:up=0,0,1", "-o", "out.png"},                    {},                                    2,   "'1,2'"},
    {"CameraUpAlongSight",               {"--camera", "eye=0,0,5:target=0,0,0:up=0,0,1", "-o", "out.png"},                  {},                                    2,   "line of sight"},
    {"CameraUnknownKey",                 {"--camera", "eye=0,0,5:target=0,0,0:up=0,1,0:fov=40", "-o", "out.png"},           {},                                    2,   "'fov'"},
    {"OrbitOneAngle",                    {"--orbit", "45", "-o", "out.png"},                                                {},                                    2,   "'45'"},
    {"OrbitOutOfRange",                  {"--orbit", "10,720", "-o", "out.png"},                                            {},                                    2,   "'10,720'"},
    {"SamplesNotACount",                 {"--samples", "3", "-o", "out.png"},                                               {},                                    2,   "'3'"},
    {"UnknownUpAxis",                    {"--up", "w", "-o", "out.png"},                                                    {},                                    2,   "'w'"},
    {"ZoomOutOfRange",                   {"--zoom", "0", "-o", "out.png"},                                                  {},                                    2,   "'0'"},
    {"ZoomNotANumber",                   {"--zoom", "near", "-o", "out.png"},                                               {},                                    2,   "'near'"},
    {"EdgeAngleOutOfRange",              {"--edges", "200", "-o", "out.png"},                                               {},                                    2,   "'200'"},
    {"TransparentGrey",                  {"--background", "none", "--format", "grey", "-o", "out.png"},                     {},                                    2,   "--format rgba"},
    {"TransparentBmp",                   {"--background", "none", "-o", "out.bmp"},                                         {},                                    2,   "'out.bmp'"},
    {"TransparentTileFiles",             {"--background", "none", "--tiles", "files", "-o", "out.png"},                     {},                                    2,   "--tiles files"},
    {"TransparentOnTheGradient",         {"--background", "none", "--no-uniform-background", "-o", "out.png"},              {},                                    2,   "--no-uniform-background"},
    {"ColourOnTheGradient",              {"--no-uniform-background", "--background", "1,0,0", "-o", "out.png"},             {},                                    2,   "'1,0,0'"},
    {"MissingOutput",                    {"--size", "10x10"},                                                               {},                                    2,   "-o"},
    {"OutputExtension",                  {"-o", "out.gif"},                                                                 {},                                    2,   "'out.gif'"},
    {"CompressionAboveNine",             {"--compression", "10", "-o", "out.png"},                                          {},                                    2,   "'10'"},
    {"ZstdForPng",                       {"--compression", "zstd", "-o", "out.png"},                                        {},                                    2,   "zstd is for TIFF only"},
    // Refused before the model is read or anything drawn: the format's 32-bit file size.
    {"BmpOverFourGiB",                   {"--size", "40000x36000", "--format", "rgb", "-o", "out.bmp"},                     {},                                    2,   "4 GiB"},
    {"GreyBmpOverFourGiBSuggestsOthers", {"--size", "70000x70000", "--format", "grey", "-o", "out.bmp"},                    {},                                    2,   ".tif (BigTIFF) or .png"},
    {"BadMaxPixel",                      {"--viewport", "0,0,10,10", "-o", "out.png"},                                      {{"CAPTURE_MAX_PIXEL", "0"}},          2,   "CAPTURE_MAX_PIXEL='0'"},
    {"MaxPixelNotANumber",               {"--viewport", "0,0,10,10", "-o", "out.png"},                                      {{"CAPTURE_MAX_PIXEL", "big"}},        2,   "CAPTURE_MAX_PIXEL='big'"},
    {"MaxPixelNegative",                 {"--viewport", "0,0,10,10", "-o", "out.png"},                                      {{"CAPTURE_MAX_PIXEL", "-20000"}},     2,   "CAPTURE_MAX_PIXEL='-20000'"},
    {"MaxPixelBeyondTheIntRange",        {"--viewport", "0,0,10,10", "-o", "out.png"},                                      {{"CAPTURE_MAX_PIXEL", "4294997296"}}, 2,   "CAPTURE_MAX_PIXEL='4294997296'"},
    {"MissingModel",                     {"--model", "nowhere.stl", "-o", "out.png"},                                       {},                                    3,   "'nowhere.stl'"},
    {"UnsupportedModel",                 {"--model", "garbage.stl", "-o", "out.png"},                                       {},                                    3,   "'garbage.stl'"},
    {"ModelWithoutTriangles",            {"--model", "empty.obj", "-o", "out.png"},                                         {},                                    3,   "'empty.obj'"},
    {"ModelIsADirectory",                {"--model", ".", "-o", "out.png"},                                                 {},                                    3,   "directory"},
    // The shared conventions: after -- every word is an argument, and kovcapture takes none.
    {"ArgumentAfterDoubleDash",          {"-o", "out.png", "--", "--json"},                                                 {},                                    2,   "unexpected argument '--json'"},
    {"LongOutputWithoutValue",           {"--output"},                                                                      {},                                    2,   "--output: missing its value"},
    {"InlineValueOfAFlag",               {"--json=1", "-o", "out.png"},                                                     {},                                    2,   "--json: takes no value, got '1'"},
    {"InlineBadSize",                    {"--size=12x", "-o", "out.png"},                                                   {},                                    2,   "'12x'"},
    {"EmptyInlineOutput",                {"--output="},                                                                     {},                                    2,   "'' is not a file name"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Arguments, KovcaptureRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// The whole of stdout is compared, line end included, so an added word or a second line fails.
// Program and library each report a version, and both must equal the macro this test was built
// with: were that 1.2.3, the line would be kovcapture 1.2.3 (library 1.2.3).
TEST(Kovcapture, PrintsItsVersionAndTheLibrarys) {
    TempDir dir;
    const KOVProcessResult run = KOVRunCapture({"--version"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Starting from a std::string makes each + a concatenation; two string literals cannot be
    // added.
    EXPECT_EQ(run.out, std::string("kovcapture ") + KOV_VISTILING_VERSION + " (library " +
                           KOV_VISTILING_VERSION + ")\n");
}

// Help that was asked for is no error, so it goes to stdout with exit code 0. The list is kept by
// hand: an option added to the program is covered here only once its name is added too.
TEST(Kovcapture, HelpListsEveryOptionAndTheExitCodes) {
    TempDir dir;
    const KOVProcessResult run = KOVRunCapture({"--help"}, dir.path());
    EXPECT_EQ(run.exitCode, 0);
    // Each entry is sought as plain text anywhere in the help, and a missing one is printed by
    // name without ending the loop. The last two are written without dashes because they are not
    // options; frame, for one, is a value of --fit.
    for (const char* option : {"--model",
                               "--window",
                               "--layout",
                               "--view",
                               "--projection",
                               "--size",
                               "--viewport",
                               "--format",
                               "--mode",
                               "--background",
                               "--no-uniform-background",
                               "--multithread",
                               "--text-blanking",
                               "--tiles",
                               "--reference",
                               "--dpi",
                               "--compression",
                               "--json",
                               "-o",
                               "--output",
                               "--version",
                               "--samples",
                               "--up",
                               "--zoom",
                               "--edges",
                               "--fit",
                               "frame",
                               "stretch"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    // Case matters in this search, and only the heading is looked for: the codes 2 and 3
    // themselves are pinned by the refusal cases above.
    EXPECT_NE(run.out.find("Exit codes"), std::string::npos);
}

} // namespace
