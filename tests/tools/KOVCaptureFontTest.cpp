// kovcapture without a label font: the picture is written, the user is told why its labels are
// missing; with fontconfig's font the labels are drawn and nothing is said.
#include "EmptyFontconfig.h"
#include "KOVCaptureProcess.h"
#include "KOVImageCompare.h"
#include "TempDir.h"
#include "TestImageFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::vector<std::string> kDemo = {"--window", "300x240", "--size", "300x240"};

TEST(KovcaptureFont, MissingFontIsWarnedOnceAndTheLabelsAloneAreLeftOut) {
    TempDir dir;
    const std::string emptyConfig = KOVWriteEmptyFontconfig(dir);
    std::vector<std::string> labelled = kDemo, bare = kDemo;
    labelled.insert(labelled.end(), {"-o", dir.file("labelled.png")});
    bare.insert(bare.end(), {"-o", dir.file("bare.png")});

    const KOVProcessResult withFont =
        KOVRunCapture(labelled, dir.path(), {{"KOV_FONT", ""}, {"FONTCONFIG_FILE", ""}});
    ASSERT_EQ(withFont.exitCode, 0) << withFont.err;
    EXPECT_EQ(withFont.err.find("warning"), std::string::npos) << withFont.err;

    const KOVProcessResult noFont = KOVRunCapture(
        bare, dir.path(), {{"KOV_FONT", "/nowhere/font.ttf"}, {"FONTCONFIG_FILE", emptyConfig}});
    ASSERT_EQ(noFont.exitCode, 0) << noFont.err;
    const std::string warning =
        "kovcapture: warning: no font for the labels, which are left out: KOV_FONT names "
        "\"/nowhere/font.ttf\"";
    const size_t at = noFont.err.find(warning);
    EXPECT_NE(at, std::string::npos) << noFont.err;
    EXPECT_EQ(noFont.err.find(warning, at + 1), std::string::npos) << "warned more than once:\n"
                                                                   << noFont.err;

    KOVRef<KOVPixelImage> withLabels = ReadTestPng(dir.file("labelled.png"));
    KOVRef<KOVPixelImage> withoutLabels = ReadTestPng(dir.file("bare.png"));
    ASSERT_TRUE(withLabels && withoutLabels);
    // The demo part's four dimension labels are a few percent of the picture; the part, its
    // lines and the background are the same pixels.
    const KOVImageDifference difference = KOVCompareImages(*withLabels, *withoutLabels, 0);
    ASSERT_TRUE(difference.sameShape);
    EXPECT_GT(difference.Fraction(), 0.005);
    EXPECT_LT(difference.Fraction(), 0.08);
}

TEST(KovcaptureFont, AModelWithoutLabelsNeedsNoFont) {
    TempDir dir;
    const std::string emptyConfig = KOVWriteEmptyFontconfig(dir);
    const KOVProcessResult run =
        KOVRunCapture({"--model", std::string(KOV_MODEL_DIR) + "/house_zup.stl", "--window", "120x96", "-o",
                       dir.file("house.png")},
                      dir.path(), {{"KOV_FONT", "/nowhere/font.ttf"}, {"FONTCONFIG_FILE", emptyConfig}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
}

} // namespace
