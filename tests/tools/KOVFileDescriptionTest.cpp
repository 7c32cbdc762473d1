// What kovcapture's files say beside their pixels: PNG's sRGB and text chunks, TIFF's Software,
// ImageDescription, DateTime and ICC profile, from the streamed and the whole-picture writers
// alike; read back by our own chunk reader, pngcheck, tiffinfo, and a colour engine.
#include "KOVCaptureProcess.h"
#include "KOVVisTilingVersion.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// A fixed creation time, so that the text is known to the second.
const std::vector<std::pair<std::string, std::string>> kFixedTime = {{"SOURCE_DATE_EPOCH", "1700000000"}};
const std::string kSoftware =
    std::string("kovcapture ") + KOV_VISTILING_VERSION + " (KOVVisTiling " + KOV_VISTILING_VERSION + ")";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t U32(const std::string& s, size_t at) {
    return uint32_t(static_cast<unsigned char>(s[at])) << 24 |
           uint32_t(static_cast<unsigned char>(s[at + 1])) << 16 |
           uint32_t(static_cast<unsigned char>(s[at + 2])) << 8 |
           uint32_t(static_cast<unsigned char>(s[at + 3]));
}

// The chunks of a PNG file in order, and the text of its tEXt and iTXt chunks by keyword.
struct PngChunks {
    std::vector<std::string> types;
    std::map<std::string, std::string> text;
    std::map<std::string, std::string> textChunkOf; // keyword: "tEXt" or "iTXt"
};

PngChunks ReadChunks(const std::string& path) {
    const std::string file = ReadAll(path);
    PngChunks chunks;
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = U32(file, at);
        const std::string type = file.substr(at + 4, 4);
        const std::string data = file.substr(at + 8, length);
        chunks.types.push_back(type);
        const size_t nul = data.find('\0');
        if ((type == "tEXt" || type == "iTXt") && nul != std::string::npos) {
            const std::string keyword = data.substr(0, nul);
            size_t textAt = nul + 1;
            if (type == "iTXt") { // flag, method, then language and translated keyword ended by NULs
                textAt = data.find('\0', data.find('\0', nul + 3) + 1) + 1;
                EXPECT_EQ(data[nul + 1], '\0') << "compressed iTXt";
            }
            chunks.text[keyword] = data.substr(textAt);
            chunks.textChunkOf[keyword] = type;
        }
        at += 12 + length;
    }
    return chunks;
}

size_t IndexOf(const std::vector<std::string>& types, const std::string& type) {
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i] == type)
            return i;
    return types.size();
}

struct WriterCase {
    const char* name;
    const char* extension;
    std::vector<std::string> args; // the streamed poster writer, or the whole picture's
    const char* view;              // the View text
};

void PrintTo(const WriterCase& c, std::ostream* os) {
    *os << c.name;
}

class FileDescription : public ::testing::TestWithParam<WriterCase> {
protected:
    std::string Capture(const TempDir& dir, const std::string& model) {
        std::string output = dir.file(std::string("out.") + GetParam().extension);
        std::vector<std::string> args = {"--model", model, "--window", "120x96", "-o", output};
        args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
        const KOVProcessResult run = KOVRunCapture(args, dir.path(), kFixedTime);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return output;
    }
    const std::string _model = std::string(KOV_MODEL_DIR) + "/house_zup.stl";
};

class PngDescription : public FileDescription {};
class TiffDescription : public FileDescription {};

TEST_P(PngDescription, SaysItsColourSpaceAndWhereItCameFrom) {
    TempDir dir;
    const PngChunks chunks = ReadChunks(Capture(dir, _model));
    // The colour chunks come before the pixels, as the format wants them.
    const size_t srgb = IndexOf(chunks.types, "sRGB"), idat = IndexOf(chunks.types, "IDAT");
    ASSERT_LT(srgb, chunks.types.size());
    EXPECT_LT(srgb, idat);
    EXPECT_LT(IndexOf(chunks.types, "gAMA"), idat);
    EXPECT_LT(IndexOf(chunks.types, "cHRM"), idat);
    const std::map<std::string, std::string> expected = {
        {"Software", kSoftware},   {"Source", "house_zup.stl"}, {"View", GetParam().view},
        {"Size", "120x96 pixels"}, {"Resolution", "96 dpi"},    {"Creation Time", "2023-11-14T22:13:20Z"}};
    EXPECT_EQ(chunks.text, expected);

#ifdef KOV_PNGCHECK
    // An outside reader sees the same: the chunks valid, each listed.
    const KOVProcessResult check = KOVRunProcess(KOV_PNGCHECK, {"-v", dir.file("out.png")}, {}, dir.path());
    EXPECT_EQ(check.exitCode, 0) << check.out;
    for (const char* line :
         {"chunk sRGB", "rendering intent = perceptual", "keyword: Software", "keyword: Source",
          "keyword: View", "keyword: Creation Time", "No errors detected"})
        EXPECT_NE(check.out.find(line), std::string::npos) << line << " in\n" << check.out;
#endif
}

TEST_P(TiffDescription, SaysItsSoftwareWhatItShowsWhenAndItsProfile) {
#ifndef KOV_TIFFINFO
    GTEST_SKIP() << "no tiffinfo (scripts/install-deps.sh installs libtiff-tools)";
#else
    TempDir dir;
    const std::string output = Capture(dir, _model);
    const KOVProcessResult info = KOVRunProcess(KOV_TIFFINFO, {output}, {}, dir.path());
    ASSERT_EQ(info.exitCode, 0) << info.err;
    const std::string description = std::string("ImageDescription: Source: house_zup.stl; View: ") +
                                    GetParam().view + "; Size: 120x96 pixels; Resolution: 96 dpi\n";
    for (const std::string& line :
         {"Software: " + kSoftware + "\n", description, std::string("DateTime: 2023:11:14 22:13:20\n"),
          std::string("ICC Profile: <present>")})
        EXPECT_NE(info.out.find(line), std::string::npos) << line << " in\n" << info.out;

    // The profile is one a colour engine takes, and it is sRGB: colours through it into the
    // engine's own sRGB come out as they went in.
    const std::string script =
        "import io, sys\n"
        "from PIL import Image, ImageCms\n"
        "icc = Image.open(sys.argv[1]).info['icc_profile']\n"
        "profile = ImageCms.ImageCmsProfile(io.BytesIO(icc))\n"
        "colours = [(0, 0, 0), (255, 255, 255), (128, 64, 200), (20, 200, 30), (250, 5, 90)]\n"
        "src = Image.new('RGB', (len(colours), 1)); src.putdata(colours)\n"
        "out = ImageCms.profileToProfile(src, profile, ImageCms.createProfile('sRGB'))\n"
        "worst = max(abs(a - b) for p, q in zip(colours, out.getdata()) for a, b in zip(p, q))\n"
        "print(ImageCms.getProfileDescription(profile).strip(), worst)\n";
    const KOVProcessResult engine = KOVRunProcess(KOV_PYTHON3, {"-c", script, output}, {}, dir.path());
    ASSERT_EQ(engine.exitCode, 0) << engine.err;
    const size_t space = engine.out.rfind(' ');
    EXPECT_EQ(engine.out.substr(0, space), "sRGB (KOVVisTiling)") << engine.out;
    EXPECT_LE(std::stoi(engine.out.substr(space + 1)), 1) << engine.out;
#endif
}

std::string CaseName(const ::testing::TestParamInfo<WriterCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Writers, PngDescription,
                         ::testing::Values(WriterCase{"streamed", "png", {}, "iso"},
                                           WriterCase{
                                               "whole", "png", {"--layout", "2h"}, "2 views, the first iso"}),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Writers, TiffDescription,
                         ::testing::Values(WriterCase{"streamed", "tif", {"--view", "top"}, "top"},
                                           WriterCase{"whole", "tif", {"--reference"}, "iso"}),
                         CaseName);

// A name beyond ASCII goes into an iTXt chunk in UTF-8 (tEXt holds Latin-1 only); a camera of
// the user's is written in the words that give it back.
TEST(FileDescriptionText, NamesBeyondAsciiAndCamerasAreKeptAsGiven) {
    TempDir dir;
    const std::string model = dir.file("maison \xC3\xA9t\xC3\xA9.stl");
    std::ofstream(model, std::ios::binary) << ReadAll(std::string(KOV_MODEL_DIR) + "/house_zup.stl");
    const KOVProcessResult run = KOVRunCapture(
        {"--model", model, "--window", "120x96", "--orbit", "20,10", "--json", "-o", dir.file("out.png")},
        dir.path(), kFixedTime);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const PngChunks chunks = ReadChunks(dir.file("out.png"));
    EXPECT_EQ(chunks.text.at("Source"), "maison \xC3\xA9t\xC3\xA9.stl");
    EXPECT_EQ(chunks.textChunkOf.at("Source"), "iTXt");
    EXPECT_EQ(chunks.textChunkOf.at("Software"), "tEXt");
    EXPECT_EQ(chunks.text.at("View"), KOVJsonValue(run.out, "camera"));
    EXPECT_EQ(chunks.text.at("View").rfind("eye=", 0), 0u) << chunks.text.at("View");
    // The library's version is in the report too.
    EXPECT_EQ(KOVJsonValue(run.out, "library_version"), KOV_VISTILING_VERSION) << run.out;
}

} // namespace
