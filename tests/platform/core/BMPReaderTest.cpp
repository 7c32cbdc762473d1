/*
 * Runs the BMP reader over folders of malformed and valid fixtures, over cut copies of the valid
 * ones and over paths that are not regular files. Each malformed file is paired with the refusal
 * its README.md table documents, and each valid one with an .expected file beside it that holds
 * format, size and pixels. Bytes decoded from memory go through decodeExactBuffer, while whole
 * files also go through CreateFromFile.
 */
#include "ImageTestHelpers.h"
#include "KOVBMPCodec.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string bmpDir(const char* kind) {
    return testDataDir() + "/bmp/" + kind;
}

std::vector<fs::path> bmpFilesIn(const std::string& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".bmp")
            files.push_back(entry.path());
    // Directory iteration has no fixed order, so sorting makes each run visit the files, and
    // report failures, in the same sequence.
    std::sort(files.begin(), files.end());
    return files;
}

// The table of malformed/README.md: file name to the refusal it must get.
std::map<std::string, std::string> documentedRefusals() {
    // If the table cannot be opened the map stays empty, and the first malformed file then fails
    // its lookup.
    std::ifstream in(bmpDir("malformed") + "/README.md");
    std::map<std::string, std::string> refusals;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        std::string cell;
        while (std::getline(row, cell, '|')) {
            const size_t a = cell.find_first_not_of(' ');
            const size_t b = cell.find_last_not_of(' ');
            // Trims blanks at both ends: " a.bmp " gives a = 1 and b = 5, so five characters are
            // kept. A cell of blanks alone has no first character to find and becomes empty.
            cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
        }
        // "| name.bmp | refusal | why |" splits into "", name, refusal, why.
        if (cells.size() >= 3 && cells[1].size() > 4 && cells[1].compare(cells[1].size() - 4, 4, ".bmp") == 0)
            refusals[cells[1]] = cells[2];
    }
    return refusals;
}

// The decoder sees the file in a buffer of exactly its size, so a read one byte past the end
// is a heap overflow that the address sanitizer reports.
ImageRef decodeExactBuffer(const std::vector<unsigned char>& bytes) {
    // Empty input still gets a one-byte buffer, while the size handed to the decoder stays 0.
    std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.size() ? bytes.size() : 1]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    return ImageRef(KOVPixelImage::CreateFromBMPBytes(exact.get(), bytes.size()));
}

TEST(BMPReader, RefusesEveryMalformedFileForItsDocumentedReason) {
    const auto refusals = documentedRefusals();
    const auto files = bmpFilesIn(bmpDir("malformed"));
    // A lower bound on the count keeps the loop from passing over an empty or half-filled folder.
    ASSERT_GE(files.size(), 30u);
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        const auto documented = refusals.find(name);
        // This has to stop the test, because the iterator is dereferenced below.
        ASSERT_NE(documented, refusals.end())
            << "every malformed file is listed in README.md with its refusal";
        const auto bytes = readFileBytes(file.string());
        EXPECT_STREQ(KOVBMPRefusalName(KOVCheckBMP(bytes.data(), bytes.size())), documented->second.c_str());
        EXPECT_EQ(decodeExactBuffer(bytes), nullptr);
        EXPECT_EQ(ImageRef(KOVPixelImage::CreateFromFile(KOVString(file.string()), 1, 0)), nullptr);
    }
    // Every file was found in the table above, so equal counts mean that the two hold the same
    // names.
    EXPECT_EQ(refusals.size(), files.size()) << "README.md lists no file that is missing";
}

// The defaults describe a file that could not be read: width stays 0, which the caller tests
// before it compares anything else.
struct Expected {
    int format = -1, width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

// "FORMAT WIDTH HEIGHT\n" then the pixels, bottom line first.
Expected readExpected(const std::string& path) {
    const auto bytes = readFileBytes(path);
    Expected e;
    const auto newline = std::find(bytes.begin(), bytes.end(), '\n');
    std::istringstream head(std::string(bytes.begin(), newline));
    head >> e.format >> e.width >> e.height;
    // Pixels start one byte after the newline; without a newline there are none and the vector
    // stays empty.
    if (newline != bytes.end())
        e.pixels.assign(newline + 1, bytes.end());
    return e;
}

TEST(BMPReader, ReadsEveryValidFixtureToItsExpectedPixels) {
    const auto files = bmpFilesIn(bmpDir("valid"));
    ASSERT_GE(files.size(), 10u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        fs::path expectedPath = file;
        // replace_extension changes the path it is called on, hence the separate copy of the
        // fixture's path.
        const Expected e = readExpected(expectedPath.replace_extension(".expected").string());
        ASSERT_GT(e.width, 0) << "missing or unreadable .expected";
        ImageRef image(KOVPixelImage::CreateFromFile(KOVString(file.string()), 1, 0));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetFormat(), e.format);
        EXPECT_EQ(image->GetWidth(), e.width);
        EXPECT_EQ(image->GetHeight(), e.height);
        EXPECT_EQ(pixelsOf(*image), e.pixels);
    }
}

// Cutting a valid file anywhere leaves a file the reader must refuse without reading past it.
TEST(BMPReader, RefusesEveryTruncationOfAValidFile) {
    for (const fs::path& file : bmpFilesIn(bmpDir("valid"))) {
        SCOPED_TRACE(file.filename().string());
        const auto bytes = readFileBytes(file.string());
        // A file of n bytes gives n cuts, from the empty one up to n - 1 bytes; the whole file is
        // left out because it is valid.
        for (size_t size = 0; size < bytes.size(); ++size) {
            const std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + size);
            ASSERT_EQ(decodeExactBuffer(cut), nullptr) << "cut to " << size << " bytes";
        }
    }
}

TEST(BMPReader, CreateFromFileRefusesWhatIsNotARegularFile) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo.bmp").c_str(), 0600), 0);
    fs::create_directory(dir.file("folder.bmp"));
    // All three names end in .bmp, so a refusal cannot be put down to the extension.
    for (const char* name : {"fifo.bmp", "folder.bmp", "missing.bmp"}) {
        SCOPED_TRACE(name);
        // A FIFO nobody writes to must not block the reader.
        EXPECT_EQ(ImageRef(KOVPixelImage::CreateFromFile(KOVString(dir.file(name)), 1, 0)), nullptr);
    }
}

} // namespace
