/*
 * Writes images as BMP files and checks the bytes, the pixels read back, the reported errors and
 * what happens to a symbolic link at the destination. Formats and Sizes span the round-trip and
 * Pillow cases, and caseName ties each case to its file. The Pillow tests work in three steps: one
 * loop prepares all files, a single Python process handles them, and a second loop rebuilds the
 * same names and patterns to compare. The link tests share prepareLink and expectVictimUntouched
 * between the BMP writer and KOVRenameFile.
 */
#include "ImageTestHelpers.h"
#include "KOVBMPCodec.h"
#include "KOVSystem.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The codes double as sizes: a pixel takes format + 1 bytes, which rowBytes and the padding check
// below rely on.
const int Formats[] = {KOVPixelFormatGrey, KOVPixelFormatRGB, KOVPixelFormatRGBA};

// Widths 1, 2, 3, 5, 7 and 13 give every padding of a line (0 to 3 bytes) for each depth.
const struct { int width, height; } Sizes[] = {{1, 1}, {2, 3}, {3, 2}, {5, 3}, {7, 4}, {13, 1}};

// Rounds the bits of a line up to whole 32-bit words and returns bytes. Five RGB pixels are 120
// bits; (120 + 31) / 32 is 4 words, so 16 bytes, of which 15 hold pixels and one is padding.
size_t rowBytes(int width, int format) {
    return (size_t(width) * 8 * (format + 1) + 31) / 32 * 4;
}

// Gives names such as format2_5x3, distinct for each pair of format and size, so that files of
// different cases never overwrite each other in one folder.
std::string caseName(int format, int width, int height) {
    return "format" + std::to_string(format) + "_" + std::to_string(width) + "x" + std::to_string(height);
}

// Lists files and folders alike by bare name, sorted so that the result can be compared with a
// fixed vector.
std::vector<std::string> directoryEntries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(BMPWriter, RoundTripsEveryFormatAndLinePadding) {
    TempDir dir;
    for (int format : Formats) {
        for (const auto& s : Sizes) {
            const std::string name = caseName(format, s.width, s.height);
            SCOPED_TRACE(name);
            ImageRef image = makePatternImage(s.width, s.height, format);
            // The two sizes differ so that a writer or reader that swapped the axes would be
            // noticed.
            image->SetPixelSize(0.25f, 0.5f);
            const std::string path = dir.file(name + ".bmp");
            ASSERT_EQ(WriteBMPPixelImage(image.get(), KOVString(path), 0), 1);

            const auto file = readFileBytes(path);
            EXPECT_EQ(file, KOVEncodeBMP(*image)) << "the streamed file equals the in-memory encoding";
            const KOVBMPEncoder encoder(*image);
            // The pixel lines follow the header directly, so the file must measure the header plus
            // one stride for each line.
            const size_t offset = encoder.GetHeader().size();
            const size_t stride = rowBytes(s.width, format);
            ASSERT_EQ(file.size(), offset + stride * s.height);
            // Bytes from here up to the stride are padding and must be 0. A line of one RGB pixel
            // uses 3 of 4 bytes, so byte 3 is checked; RGBA lines fill their stride and have none
            // to check.
            const size_t used = size_t(s.width) * (format + 1);
            for (int row = 0; row < s.height; ++row)
                for (size_t pad = used; pad < stride; ++pad)
                    EXPECT_EQ(file[offset + row * stride + pad], 0) << "padding of line " << row;

            ImageRef back(KOVPixelImage::CreateFromFile(KOVString(path), 1, 0));
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->GetFormat(), format);
            EXPECT_EQ(back->GetWidth(), s.width);
            EXPECT_EQ(back->GetHeight(), s.height);
            EXPECT_EQ(pixelsOf(*back), pixelsOf(*image));
            // Stored as whole pixels per metre: 4000 and 2000 here, exact.
            EXPECT_FLOAT_EQ(back->GetXPixelSize(), 0.25f);
            EXPECT_FLOAT_EQ(back->GetYPixelSize(), 0.5f);
        }
    }
    // Three formats by six sizes make 18 files, so a leftover of any other name would raise the
    // count.
    EXPECT_EQ(directoryEntries(dir.path()).size(), std::size(Formats) * std::size(Sizes))
        << "no temporary file left";
}

TEST(BMPWriter, RefusesWhatItCannotWriteAndLeavesNothingBehind) {
    TempDir dir;
    ImageRef image = makePatternImage(3, 2, KOVPixelFormatRGB);
    // An image of 0 by 0 pixels is in the failed state and has no pixel buffer to write.
    ImageRef failed(new KOVPixelImage(0, 0, KOVPixelFormatRGB));
    fs::create_directory(dir.file("folder"));
    EXPECT_EQ(WriteBMPPixelImage(nullptr, KOVString(dir.file("null.bmp")), 0), 0);
    EXPECT_EQ(WriteBMPPixelImage(failed.get(), KOVString(dir.file("failed.bmp")), 0), 0);
    EXPECT_EQ(WriteBMPPixelImage(image.get(), KOVString(dir.file("missing/x.bmp")), 0), 0);
    EXPECT_EQ(WriteBMPPixelImage(image.get(), KOVString(dir.file("folder")), 0), 0)
        << "a directory is not replaced";
    EXPECT_EQ(WriteBMPPixelImage(image.get(), KOVString(dir.prefix()), 0), 0) << "a path without a file name";
    // The folder made above must be the only entry, which rules out a partial output as well as a
    // temporary file.
    EXPECT_EQ(directoryEntries(dir.path()), std::vector<std::string>{"folder"});
    // Looked into separately, since the listing above does not descend and would not show a file
    // written inside the folder.
    EXPECT_TRUE(fs::is_empty(dir.file("folder")));
}

// A failed write says why through errno, whatever the clean-up after it did.
TEST(BMPWriter, FailureLeavesItsReasonInErrno) {
    TempDir dir;
    ImageRef image = makePatternImage(3, 2, KOVPixelFormatRGB);
    ImageRef failed(new KOVPixelImage(0, 0, KOVPixelFormatRGB));
    fs::create_directory(dir.file("folder"));
    // The rows hold plain pointers, so image and failed, declared before the table, keep the
    // objects alive while it is used.
    const struct {
        const char* what;
        const KOVPixelImage* image;
        std::string path;
        int error;
    } cases[] = {
        {"no image", nullptr, dir.file("null.bmp"), EINVAL},
        {"image of no pixels", failed.get(), dir.file("failed.bmp"), EINVAL},
        {"missing folder", image.get(), dir.file("missing/x.bmp"), ENOENT},
        {"folder at the path", image.get(), dir.file("folder"), EISDIR},
        {"no file name", image.get(), dir.prefix(), EINVAL},
    };
    for (const auto& c : cases) {
        // Cleared for each row because successful calls need not reset errno: the second row
        // expects EINVAL too and could otherwise pass on the value left by the first.
        errno = 0;
        EXPECT_EQ(WriteBMPPixelImage(c.image, KOVString(c.path), 0), 0) << c.what;
        EXPECT_EQ(errno, c.error) << c.what << ": " << std::strerror(errno);
    }
}

// What sits at the destination before the write; `victim` is where a followed link would lead.
enum class Destination { LinkToFile, DanglingLink, LinkToOtherFolder };

const struct {
    const char* name;
    Destination destination;
} LinkCases[] = {
    {"link_to_existing_file", Destination::LinkToFile},
    {"dangling_link", Destination::DanglingLink},
    {"link_into_another_folder", Destination::LinkToOtherFolder},
};

// What prepareLink built: the link's own path, the path it points to, and whether a file stood
// there before the write.
struct LinkSetup {
    std::string destination;
    std::string victim;
    bool victimExisted;
};

// Places a link at out.bmp in dir, with its target in dir or in other depending on the kind. Both
// folders belong to the caller and have to last until the result has been checked.
LinkSetup prepareLink(const TempDir& dir, const TempDir& other, Destination kind) {
    LinkSetup s{dir.file("out.bmp"), "", true};
    switch (kind) {
    case Destination::LinkToFile:
        s.victim = dir.file("victim.txt");
        break;
    case Destination::DanglingLink:
        s.victim = dir.file("not_yet.txt");
        s.victimExisted = false;
        break;
    case Destination::LinkToOtherFolder:
        s.victim = other.file("victim.txt");
        break;
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the code under test runs.
    if (s.victimExisted)
        std::ofstream(s.victim) << "keep me";
    // A symbolic link can be created without its target existing, which is what makes the dangling
    // case possible.
    fs::create_symlink(s.victim, s.destination);
    return s;
}

// Checks both halves of the rule after a write or a rename: the target is as it was, and the
// destination has become a file of its own.
void expectVictimUntouched(const LinkSetup& s) {
    if (s.victimExisted) {
        const auto bytes = readFileBytes(s.victim);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "keep me");
    } else {
        // symlink_status does not follow links, so this fails if anything at all, even another
        // link, now stands at the target path.
        EXPECT_FALSE(fs::exists(fs::symlink_status(s.victim))) << "nothing was created through the link";
    }
    // A plain status query would follow a surviving link and report the regular file behind it,
    // hiding that the link was never replaced.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(s.destination))) << "the link itself was replaced";
}

TEST(BMPWriter, ReplacesASymbolicLinkAtThePathWithoutFollowingIt) {
    ImageRef image = makePatternImage(5, 3, KOVPixelFormatRGBA);
    for (const auto& c : LinkCases) {
        SCOPED_TRACE(c.name);
        // Fresh folders for each case, so out.bmp and the target files of one case cannot affect
        // the next.
        TempDir dir, other;
        const LinkSetup s = prepareLink(dir, other, c.destination);
        ASSERT_EQ(WriteBMPPixelImage(image.get(), KOVString(s.destination), 0), 1);
        expectVictimUntouched(s);
        // Reading through the destination path shows that the new file is a complete image and not
        // merely a regular file.
        ImageRef back(KOVPixelImage::CreateFromFile(KOVString(s.destination), 1, 0));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(pixelsOf(*back), pixelsOf(*image));
    }
}

TEST(SystemRename, ReplacesASymbolicLinkAtTheTargetWithoutFollowingIt) {
    for (const auto& c : LinkCases) {
        SCOPED_TRACE(c.name);
        TempDir dir, other;
        const LinkSetup s = prepareLink(dir, other, c.destination);
        const std::string from = dir.file("tile.tmp");
        std::ofstream(from) << "new tile";
        ASSERT_EQ(KOVRenameFile(KOVString(from), KOVString(s.destination)), 0);
        expectVictimUntouched(s);
        const auto bytes = readFileBytes(s.destination);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new tile");
        // The source name must be gone, which tells a rename from a copy.
        EXPECT_FALSE(fs::exists(from));
    }
    TempDir dir;
    // A source that does not exist is reported as -1, against 0 for the successful renames above.
    EXPECT_EQ(KOVRenameFile(KOVString(dir.file("absent")), KOVString(dir.file("b"))), -1);
}

// Pillow, an independent BMP implementation, reads what we write and writes what we read.
std::string pythonWithPillow() {
    // Returns the first interpreter that can import PIL. The probe's output is discarded and only
    // its exit status counts; an empty result tells the callers to skip.
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        const std::string probe = std::string(python) + " -c 'import PIL.Image' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0)
            return python;
    }
    return "";
}

// read FILE...: FILE.raw gets "MODE W H\n" and the pixels bottom line first in our layout.
// write (MODE W H RAW OUT)...: each RAW (bottom line first) saved by Pillow as the BMP OUT.
const char* PillowScript = R"(import sys
from PIL import Image
ours = {"L": "L", "P": "L", "RGB": "RGB", "RGBA": "RGBA"}
if sys.argv[1] == "read":
    for path in sys.argv[2:]:
        im = Image.open(path)
        im.load()
        mode = im.mode
        if mode == "P":
            im = im.convert("L")
        with open(path + ".raw", "wb") as f:
            f.write(("%s %d %d\n" % (mode, im.width, im.height)).encode())
            f.write(im.transpose(Image.FLIP_TOP_BOTTOM).tobytes())
else:
    args = sys.argv[2:]
    for i in range(0, len(args), 5):
        mode, w, h, raw, out = args[i], int(args[i + 1]), int(args[i + 2]), args[i + 3], args[i + 4]
        with open(raw, "rb") as f:
            data = f.read()
        Image.frombytes(mode, (w, h), data).transpose(Image.FLIP_TOP_BOTTOM).save(out, "BMP")
)";

// Names the format as the script and Pillow spell it; anything other than grey or RGB is taken as
// RGBA.
const char* pillowMode(int format) {
    return format == KOVPixelFormatGrey ? "L" : format == KOVPixelFormatRGB ? "RGB" : "RGBA";
}

// Sets up a folder holding the script together with the interpreter to run it. Members are
// initialised in the order declared, so dir must stay ahead of script, whose path is built from
// it. Callers check that python is not empty before calling run.
struct PillowRun {
    TempDir dir;
    std::string python = pythonWithPillow();
    std::string script = dir.file("pillow_bmp.py");

    PillowRun() { std::ofstream(script) << PillowScript; }
    // The arguments reach the shell as one string separated by spaces, so each name or path in it
    // must be a single word. An uncaught Python exception gives a non-zero exit status and so
    // returns false.
    bool run(const std::string& arguments) const {
        return std::system((python + " " + script + " " + arguments).c_str()) == 0;
    }
};

TEST(BMPWriter, FilesWeWriteOpenInPillowWithTheSamePixels) {
    PillowRun pillow;
    if (pillow.python.empty())
        GTEST_SKIP() << "python3 with PIL (python3-pil) is not installed";
    std::string paths;
    for (int format : Formats)
        for (const auto& s : Sizes) {
            const std::string path = pillow.dir.file(caseName(format, s.width, s.height) + ".bmp");
            ImageRef image = makePatternImage(s.width, s.height, format);
            ASSERT_EQ(WriteBMPPixelImage(image.get(), KOVString(path), 0), 1);
            // Each path brings its own leading space, so the list can be appended straight after
            // the word "read".
            paths += " " + path;
        }
    ASSERT_TRUE(pillow.run("read" + paths));
    for (int format : Formats)
        for (const auto& s : Sizes) {
            const std::string name = caseName(format, s.width, s.height);
            SCOPED_TRACE(name);
            const auto raw = readFileBytes(pillow.dir.file(name + ".bmp.raw"));
            const auto newline = std::find(raw.begin(), raw.end(), '\n');
            // Must stop the test when it fails, since the pixels are taken from newline + 1 below.
            ASSERT_NE(newline, raw.end());
            const std::string header(raw.begin(), newline);
            // For a 5 by 3 RGB image this is "RGB 5 3". The script notes the mode before it turns
            // P into L, so a grey file that Pillow opened as a palette image would fail here.
            EXPECT_EQ(header, std::string(pillowMode(format)) + " " + std::to_string(s.width) + " " +
                                  std::to_string(s.height));
            ImageRef image = makePatternImage(s.width, s.height, format);
            // The script flips the image before dumping it, so its bytes run from the bottom line
            // up, as those of pixelsOf do.
            EXPECT_EQ(std::vector<unsigned char>(newline + 1, raw.end()), pixelsOf(*image));
        }
}

TEST(BMPWriter, FilesPillowWritesOpenInOursWithTheSamePixels) {
    PillowRun pillow;
    if (pillow.python.empty())
        GTEST_SKIP() << "python3 with PIL (python3-pil) is not installed";
    std::string arguments = "write";
    for (int format : Formats)
        for (const auto& s : Sizes) {
            // The pattern's alpha is not 0 everywhere, so the fourth byte reads as alpha.
            const std::string name = caseName(format, s.width, s.height);
            const auto pixels = pixelsOf(*makePatternImage(s.width, s.height, format));
            // The stream is a temporary that closes with this statement, so every raw file is
            // complete before Python reads it.
            std::ofstream(pillow.dir.file(name + ".raw"), std::ios::binary)
                .write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
            // Five words for each image, in the order mode, width, height, raw file and BMP file,
            // because the script steps through its arguments five at a time.
            arguments += std::string(" ") + pillowMode(format) + " " + std::to_string(s.width) + " " +
                         std::to_string(s.height) + " " + pillow.dir.file(name + ".raw") + " " +
                         pillow.dir.file(name + ".bmp");
        }
    ASSERT_TRUE(pillow.run(arguments));
    for (int format : Formats)
        for (const auto& s : Sizes) {
            const std::string name = caseName(format, s.width, s.height);
            SCOPED_TRACE(name);
            ImageRef back(KOVPixelImage::CreateFromFile(KOVString(pillow.dir.file(name + ".bmp")), 1, 0));
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->GetFormat(), format);
            EXPECT_EQ(back->GetWidth(), s.width);
            EXPECT_EQ(back->GetHeight(), s.height);
            // The pattern depends only on position and channel, so it can be built again here
            // instead of being kept from the first loop.
            EXPECT_EQ(pixelsOf(*back), pixelsOf(*makePatternImage(s.width, s.height, format)));
        }
}

} // namespace
