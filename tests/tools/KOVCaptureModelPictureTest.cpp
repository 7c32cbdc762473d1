// What kovcapture draws of models with a bad part: triangles it cannot draw are left out and
// the rest is framed as if they had never been there; references inside the model's folder
// are still followed.
#include "KOVCaptureProcess.h"
#include "KOVImageCompare.h"
#include "KOVPixelImage.h"
#include "KOVPngFile.h"
#include "KOVRef.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace {

std::string DataFile(const std::string& name) {
    const char* dir = std::getenv("KOV_TEST_DATA_DIR");
    return std::string(dir ? dir : "tests/data") + "/models/" + name;
}

using ImagePtr = KOVRef<KOVPixelImage>;

// The model's picture, grey, in a small window.
ImagePtr Picture(const TempDir& dir, const std::string& model, const std::string& name) {
    const KOVProcessResult run = KOVRunCapture(
        {"--window", "120x90", "--format", "grey", "--model", model, "-o", name + ".png"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << model << ": " << run.err;
    std::string error;
    ImagePtr image(KOVReadPngFile(dir.file(name + ".png"), nullptr, error));
    EXPECT_TRUE(image) << error;
    return image;
}

int DrawnPixels(const KOVPixelImage& grey) {
    int drawn = 0;
    for (int i = 0; i < grey.GetWidth() * grey.GetHeight(); ++i)
        drawn += grey.GetPixelsToRead()[i] < 230;
    return drawn;
}

class KovcaptureUndrawableCorner : public ::testing::TestWithParam<const char*> {};

// Before, one such corner framed the view on infinity and the picture came out white.
TEST_P(KovcaptureUndrawableCorner, LeavesItsTriangleOutAndFramesTheRest) {
    TempDir dir;
    ImagePtr expected = Picture(dir, DataFile("hostile/triangle-of-the-others.obj"), "expected");
    ImagePtr actual = Picture(dir, DataFile(std::string("hostile/") + GetParam()), "actual");
    ASSERT_TRUE(expected && actual);
    EXPECT_GT(DrawnPixels(*expected), 120 * 90 / 20) << "the remaining triangle fills a good part";
    EXPECT_TRUE(
        KOVImagesMatch(*actual, *expected, 0.0, 0, std::string("kovcapture-undrawable-") + GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Models, KovcaptureUndrawableCorner,
                         ::testing::Values("nan-vertex.obj", "infinite-vertex.obj",
                                           "near-float-limit-vertex.obj"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c && *c != '.'; ++c)
                                 if (*c != '-')
                                     name += *c;
                             return name;
                         });

// An element of its own after a PLY's faces is skipped; the triangle is drawn (one before them
// is refused: KOVCaptureModelRefusalTest).
TEST(KovcaptureModelElements, AfterThePlyFacesAreSkipped) {
    TempDir dir;
    ImagePtr picture = Picture(dir, DataFile("hostile/element-after-face.ply"), "after");
    ASSERT_TRUE(picture);
    EXPECT_GT(DrawnPixels(*picture), 120 * 90 / 20);
}

// The rules refuse only what leaves the folder: a buffer in a subfolder, or reached through
// a link that stays inside, is read as before.
TEST(KovcaptureModelReferences, InsideTheFolderAreFollowed) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("model").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.file("model/data").c_str(), 0700), 0);
    std::ifstream source(DataFile("triangle-buffer.bin"), std::ios::binary);
    std::ofstream(dir.file("model/data/triangle.bin"), std::ios::binary) << source.rdbuf();
    ASSERT_EQ(::symlink("data/triangle.bin", dir.file("model/linked.bin").c_str()), 0);
    std::ifstream fixture(DataFile("hostile/buffer-outside-folder.gltf"));
    const std::string text((std::istreambuf_iterator<char>(fixture)), std::istreambuf_iterator<char>());
    const std::string outside = "../triangle-buffer.bin";
    ASSERT_NE(text.find(outside), std::string::npos);
    for (const char* inside : {"data/triangle.bin", "linked.bin", "./data/../data/triangle.bin"}) {
        std::string model = text;
        model.replace(model.find(outside), outside.size(), inside);
        std::ofstream(dir.file("model/part.gltf")) << model;
        ImagePtr picture = Picture(dir, "model/part.gltf", "inside");
        ASSERT_TRUE(picture) << inside;
        EXPECT_GT(DrawnPixels(*picture), 120 * 90 / 20) << inside;
    }
}

} // namespace
