// kovcapture refuses hostile models before it draws anything: references that leave the
// model's folder, files that are not regular files, nesting that would overflow the parser's
// stack, face indices past the vertices, nothing drawable. Each exits 3 naming the problem,
// promptly (a FIFO must not block the run), and writes no picture.
#include "KOVCaptureProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string DataFile(const std::string& name) {
    const char* dir = std::getenv("KOV_TEST_DATA_DIR");
    return std::string(dir ? dir : "tests/data") + "/models/hostile/" + name;
}

// A glTF whose one buffer is the file `uri`; the buffer's bytes do not matter to the cases.
std::string GltfWithBuffer(const std::string& uri) {
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
           R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
           R"("buffers":[{"byteLength":36,"uri":")" +
           uri +
           R"("}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
           R"("min":[0,0,0],"max":[1,1,0]}]})";
}

struct RefusalCase {
    const char* name;
    // Makes the model in the test's directory and returns the --model argument.
    std::function<std::string(const TempDir&)> make;
    const char* mentioned;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

std::function<std::string(const TempDir&)> Fixture(const char* name) {
    return [name](const TempDir&) { return DataFile(name); };
}

std::string MakeFifoModel(const TempDir& dir) {
    EXPECT_EQ(::mkfifo(dir.file("pipe.stl").c_str(), 0600), 0);
    return "pipe.stl";
}

std::string MakeLinkToFifo(const TempDir& dir) {
    EXPECT_EQ(::mkfifo(dir.file("pipe.stl").c_str(), 0600), 0);
    EXPECT_EQ(::symlink("pipe.stl", dir.file("part.stl").c_str()), 0);
    return "part.stl";
}

std::string MakeFifoBuffer(const TempDir& dir) {
    EXPECT_EQ(::mkdir(dir.file("model").c_str(), 0700), 0);
    EXPECT_EQ(::mkfifo(dir.file("model/buffer.bin").c_str(), 0600), 0);
    std::ofstream(dir.file("model/part.gltf")) << GltfWithBuffer("buffer.bin");
    return "model/part.gltf";
}

// The reference stays in the folder by name, but is a link to a file beside it.
std::string MakeBufferLinkedOutside(const TempDir& dir) {
    EXPECT_EQ(::mkdir(dir.file("model").c_str(), 0700), 0);
    std::ofstream(dir.file("outside.bin")) << std::string(36, '\0');
    EXPECT_EQ(::symlink("../outside.bin", dir.file("model/buffer.bin").c_str()), 0);
    std::ofstream(dir.file("model/part.gltf")) << GltfWithBuffer("buffer.bin");
    return "model/part.gltf";
}

std::string MakeDeeplyNestedGltf(const TempDir& dir) {
    const size_t levels = 200000;
    std::ofstream(dir.file("deep.gltf")) << R"({"asset":{"version":"2.0"},"extras":)"
                                         << std::string(levels, '[') << std::string(levels, ']') << "}";
    return "deep.gltf";
}

// The same nesting in a binary glTF's JSON chunk.
std::string MakeDeeplyNestedGlb(const TempDir& dir) {
    const size_t levels = 200000;
    std::string json =
        R"({"asset":{"version":"2.0"},"extras":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
    json.resize((json.size() + 3) / 4 * 4, ' ');
    auto u32 = [](uint32_t v) {
        return std::string{char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24 & 0xff)};
    };
    const uint32_t total = static_cast<uint32_t>(12 + 8 + json.size());
    std::ofstream(dir.file("deep.glb"), std::ios::binary)
        << "glTF" << u32(2) << u32(total) << u32(static_cast<uint32_t>(json.size())) << "JSON" << json;
    return "deep.glb";
}

const RefusalCase kRefusals[] = {
    {"BufferOutsideTheFolder", Fixture("buffer-outside-folder.gltf"), "'../triangle-buffer.bin'"},
    {"ImageOutsideTheFolder", Fixture("image-outside-folder.gltf"),
     "/etc/passwd, outside the model's folder"},
    {"MaterialLibraryOutsideTheFolder", Fixture("mtllib-outside-folder.obj"),
     "/etc/passwd, outside the model's folder"},
    {"BufferLinkedOutsideTheFolder", MakeBufferLinkedOutside, "'buffer.bin', which is a link to"},
    {"ModelIsAFifo", MakeFifoModel, "'pipe.stl': it is a FIFO"},
    {"ModelIsALinkToAFifo", MakeLinkToFifo, "'part.stl': it is a FIFO"},
    {"BufferIsAFifo", MakeFifoBuffer, "'buffer.bin', which is a FIFO"},
    {"GltfNestedTooDeep", MakeDeeplyNestedGltf, "more than 512 levels deep"},
    {"GlbNestedTooDeep", MakeDeeplyNestedGlb, "more than 512 levels deep"},
    {"PlyNegativeIndex", Fixture("negative-index.ply"), "out of range"},
    {"PlyIndexPastTheEnd", Fixture("index-past-end.ply"), "out of range"},
    {"ObjIndexPastTheEnd", Fixture("index-past-end.obj"), "out of range"},
    {"PlyElementBeforeTheVertices", Fixture("element-before-vertex.ply"), "the element 'e0' before"},
    {"PlyElementBetweenVerticesAndFaces", Fixture("element-between-vertex-and-face.ply"),
     "the element 'e0' before"},
    {"OnlyNonFiniteTriangles", Fixture("only-non-finite.obj"), "holds no triangles to draw"},
    {"TooSmallForWhereItLies", Fixture("tiny-far-away.obj"), "cannot be framed"},
};

class KovcaptureHostileModel : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(KovcaptureHostileModel, IsRefusedWithExitThreeNamingTheProblem) {
    const RefusalCase& c = GetParam();
    TempDir dir;
    const std::string model = c.make(dir);
    const KOVProcessResult run =
        KOVRunCapture({"--window", "100x80", "--model", model, "-o", "out.png"}, dir.path());
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_NE(run.err.find(c.mentioned), std::string::npos) << run.err;
    struct stat info {};
    EXPECT_NE(::stat(dir.file("out.png").c_str(), &info), 0) << "no picture of a refused model";
}

INSTANTIATE_TEST_SUITE_P(Models, KovcaptureHostileModel, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

} // namespace
