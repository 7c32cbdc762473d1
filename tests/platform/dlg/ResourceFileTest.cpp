/*
 * Checks how dialog texts get from resource files to the controls: parsing the quoted entries,
 * finding a file by name on the search path, and falling back from a specific file to a more
 * general one. The lookup tests write small files into a temporary folder and point the search
 * path at it, then read titles through real controls. The last test loads the shipped files
 * instead.
 */
#include "KOVDlgDialog.h"
#include "KOVDlgLabel.h"
#include "KOVDlgResourceFile.h"
#include "ScopedEnv.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Turns a failed lookup into a visible marker, so that a key that is absent can be told from one
// whose text is empty.
std::string Text(const KOVDlgResourceFile& f, const std::string& key) {
    KOVUnicodeString text;
    return f.Find(key, text) ? text.str() : std::string("<none>");
}

TEST(ResourceFile, ParsesQuotedTextsAndSkipsTheRest) {
    // A malformed entry is dropped without stopping the ones after it. The good entries cover a
    // carriage return at the line end, leading spaces, an equals sign without spaces, escaped
    // quotes and newline, and a key that contains spaces.
    const KOVDlgResourceFile f = KOVDlgResourceFile::Parse("# comment\n"
                                                           "// another\n"
                                                           "\n"
                                                           "Title = \"Capture Size\";\r\n"
                                                           "  Xpixel.Title=\"Width \\\"px\\\"\";\n"
                                                           "Broken.Title = no quotes\n"
                                                           "Open.Title = \"never closed\n"
                                                           "Two.Title = \"line\\none\";\n"
                                                           "Save As Default.Title = \"Save as default\";\n");
    EXPECT_EQ(Text(f, "Title"), "Capture Size");
    EXPECT_EQ(Text(f, "Xpixel.Title"), "Width \"px\"");
    EXPECT_EQ(Text(f, "Broken.Title"), "<none>");
    EXPECT_EQ(Text(f, "Open.Title"), "<none>");
    EXPECT_EQ(Text(f, "Two.Title"), "line\none");
    EXPECT_EQ(Text(f, "Save As Default.Title"), "Save as default");
}

// A box whose resource chain is two files: its own, then a generic one.
class ChainedBox : public KOVDlgDialog {
public:
    explicit ChainedBox(KOVDialog* iParent) : KOVDlgDialog(iParent, "PixelOption", 0xC0E00) {}
    const char* GetResourceFilename(int iLevel) const override {
        // Levels past the box's own two files are handed to the base class, renumbered to start at
        // 0 again: level 2 here is level 0 there. Without the subtraction the first two base
        // levels would be skipped.
        if (iLevel > 0)
            return iLevel == 1 ? "GenericBox" : KOVDialog::GetResourceFilename(iLevel - 2);
        return "SpecificBox";
    }
};

class ResourceLookup : public ::testing::Test {
protected:
    void SetUp() override {
        Write("SpecificBox.rsc", "Title = \"Specific\";\nPercent.Title = \"Percentage:\";\n");
        Write("GenericBox.rsc",
              "Title = \"Generic\";\nDpi.Title = \"Resolution:\";\nPercent.Title = \"x\";\n");
        // Held by pointer because it can be set no sooner than here, and TearDown drops it while
        // the folder still exists.
        _path = std::make_unique<ScopedEnv>("KOV_DLG_RESOURCE_PATH", _dir.path().c_str());
    }
    void TearDown() override { _path.reset(); }
    void Write(const std::string& name, const std::string& text) { std::ofstream(_dir.file(name)) << text; }

    TempDir _dir;
    std::unique_ptr<ScopedEnv> _path;
};

// Title and Percent.Title are in both files and the specific one wins. Dpi.Title is found one
// level further, and Other, which is in neither, gives an empty title until the code sets one.
TEST_F(ResourceLookup, TextsComeFromTheMostSpecificFileThatHasThem) {
    KOVDialog host(nullptr, "host", 0);
    auto* box = new ChainedBox(&host);
    auto* percent = new KOVDlgLabel(box, "Percent", 0);
    auto* dpi = new KOVDlgLabel(box, "Dpi", 0);
    auto* other = new KOVDlgLabel(box, "Other", 0);
    EXPECT_EQ(box->GetTitle().str(), "Specific");
    EXPECT_EQ(percent->GetTitle().str(), "Percentage:");
    EXPECT_EQ(dpi->GetTitle().str(), "Resolution:");
    EXPECT_EQ(other->GetTitle().str(), "");
    other->SetTitle("Set by the dialog");
    EXPECT_EQ(other->GetTitle().str(), "Set by the dialog");
}

TEST_F(ResourceLookup, NamesThatLeaveTheFolderAreRefused) {
    // Written so that the plain name does load. A refused or missing name gives an empty file
    // object, so callers have to ask IsEmpty.
    Write("Inner.rsc", "Title = \"inner\";\n");
    EXPECT_FALSE(KOVDlgResourceFile::Load("Inner").IsEmpty());
    EXPECT_TRUE(KOVDlgResourceFile::Load("../Inner").IsEmpty());
    EXPECT_TRUE(KOVDlgResourceFile::Load("sub/Inner").IsEmpty());
    EXPECT_TRUE(KOVDlgResourceFile::Load("").IsEmpty());
    EXPECT_TRUE(KOVDlgResourceFile::Load("Missing").IsEmpty());
}

// The English files that ship beside the toolkit give every label of the three boxes a text.
TEST(ShippedResources, EnglishTextsForEveryLabel) {
    // Labels are listed by control name; the loop adds the .Title suffix to form the key. This
    // test does without the fixture, so the search path is not turned to the temporary folder.
    const struct {
        const char* file;
        std::vector<const char*> labels;
    } boxes[] = {
        {"KOVMMediaCaptureSizeDialog", {"Xpixel", "Ypixel", "Percent", "Width", "Height", "Dpi"}},
        {"KOVMMediaCaptureSizeSelectionDialog", {"Percent", "Dpi"}},
        {"KOVMMediaCaptureSizeTabAreaSelectionDialog",
         {"Xpixel", "Ypixel", "Percent", "Width", "Height", "XDpi", "YDpi", "Save As Default"}},
    };
    for (const auto& box : boxes) {
        const KOVDlgResourceFile f = KOVDlgResourceFile::Load(box.file);
        // Stops here if the file is missing, or each label below would fail too and bury the
        // cause.
        ASSERT_FALSE(f.IsEmpty()) << box.file << " not found";
        EXPECT_NE(Text(f, "Title"), "<none>") << box.file;
        for (const char* label : box.labels)
            EXPECT_NE(Text(f, std::string(label) + ".Title"), "<none>") << box.file << " " << label;
    }
}

} // namespace
