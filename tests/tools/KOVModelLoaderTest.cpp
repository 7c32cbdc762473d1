// The model loader on small files of each common CAD format: which normals each gets (faceted
// or smooth), triangles of no area dropped, and short files that claim huge counts refused
// before anything is allocated for them.
#include "KOVModelLoader.h"
#include "KOVRef.h"
#include "KOVScene.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Triangle = std::array<std::array<float, 3>, 3>;

// The unit cube's twelve triangles, wound counter-clockwise seen from outside, and one
// triangle of no area (two equal corners) among them.
std::vector<Triangle> CubeWithDegenerate() {
    const float c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                           {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    std::vector<Triangle> out;
    for (const auto& q : quads) {
        auto corner = [&](int k) { return std::array<float, 3>{c[q[k]][0], c[q[k]][1], c[q[k]][2]}; };
        out.push_back({corner(0), corner(1), corner(2)});
        out.push_back({corner(0), corner(2), corner(3)});
        if (out.size() == 4)
            out.push_back({corner(0), corner(0), corner(2)});
    }
    return out;
}

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(v >> (8 * i) & 0xff));
}

void PutFloat(std::string& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutU32(out, bits);
}

std::string BinaryStl(const std::vector<Triangle>& triangles, const char* header, uint32_t claimed) {
    std::string out(80, '\0');
    std::memcpy(&out[0], header, std::strlen(header));
    PutU32(out, claimed);
    for (const Triangle& t : triangles) {
        for (int i = 0; i < 3; ++i)
            PutFloat(out, 0.f); // zero normals, as many writers leave them
        for (const auto& p : t)
            for (float v : p)
                PutFloat(out, v);
        out += std::string(2, '\0');
    }
    return out;
}

std::string BinaryStlOf(const std::vector<Triangle>& t, const char* header = "binary") {
    return BinaryStl(t, header, static_cast<uint32_t>(t.size()));
}

std::string AsciiStl(const std::vector<Triangle>& triangles) {
    std::ostringstream out;
    out << "solid cube\n";
    for (const Triangle& t : triangles) {
        out << " facet normal 0 0 0\n  outer loop\n";
        for (const auto& p : t)
            out << "   vertex " << p[0] << " " << p[1] << " " << p[2] << "\n";
        out << "  endloop\n endfacet\n";
    }
    out << "endsolid cube\n";
    return out.str();
}

// The cube with shared corners and quad faces; a face of no area (a repeated corner) at the end.
std::string PlyCube(bool withNormals) {
    std::ostringstream out;
    out << "ply\nformat ascii 1.0\nelement vertex 8\nproperty float x\nproperty float y\nproperty float z\n";
    if (withNormals)
        out << "property float nx\nproperty float ny\nproperty float nz\n";
    out << "element face 7\nproperty list uchar int vertex_indices\nend_header\n";
    const int c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                         {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (const auto& p : c) {
        out << p[0] << " " << p[1] << " " << p[2];
        if (withNormals)
            out << " 0 0 1"; // a file's own normals, recognisable because they are all +z
        out << "\n";
    }
    out << "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 2 3 7 6\n4 1 2 6 5\n4 0 4 7 3\n3 0 0 6\n";
    return out.str();
}

std::string BinaryPlyClaiming(uint64_t vertices) {
    std::string out = "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(vertices) +
                      "\nproperty float x\nproperty float y\nproperty float z\nelement face 1\n"
                      "property list uchar int vertex_indices\nend_header\n";
    for (int i = 0; i < 9; ++i)
        PutFloat(out, static_cast<float>(i));
    return out;
}

struct Loaded {
    KOVRef<KOVScene> scene;
    std::string error;
};

Loaded Load(const TempDir& dir, const std::string& name, const std::string& content) {
    std::ofstream(dir.file(name), std::ios::binary) << content;
    Loaded loaded;
    loaded.scene.Reset(KOVLoadModel(dir.file(name), loaded.error));
    return loaded;
}

size_t TriangleCount(const KOVScene& scene) {
    size_t n = 0;
    for (const KOVSceneMesh& mesh : scene.meshes)
        n += mesh.indices.size() / 3;
    return n;
}

std::array<float, 3> Vec(const std::vector<float>& v, uint32_t i) {
    return {v[i * 3], v[i * 3 + 1], v[i * 3 + 2]};
}

float Dot(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Every corner's normal is its triangle's outward face normal: the solid is drawn faceted.
void ExpectFaceted(const KOVSceneMesh& mesh) {
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const auto a = Vec(mesh.positions, mesh.indices[t]), b = Vec(mesh.positions, mesh.indices[t + 1]),
                   c = Vec(mesh.positions, mesh.indices[t + 2]);
        const std::array<float, 3> u{b[0] - a[0], b[1] - a[1], b[2] - a[2]},
            v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        std::array<float, 3> n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                               u[0] * v[1] - u[1] * v[0]};
        const float length = std::sqrt(Dot(n, n));
        ASSERT_GT(length, 0.f) << "triangle " << t / 3 << " has no area";
        for (float& x : n)
            x /= length;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(Dot(Vec(mesh.normals, mesh.indices[t + k]), n), 1.f, 1e-5f) << "triangle " << t / 3;
        // Outward: the centre of the cube lies behind the face.
        const std::array<float, 3> toCentre{0.5f - a[0], 0.5f - a[1], 0.5f - a[2]};
        EXPECT_LT(Dot(n, toCentre), 0.f) << "triangle " << t / 3 << " faces inwards";
    }
}

struct FacetedCase {
    const char* name;
    const char* file;
    std::string (*content)();
};

void PrintTo(const FacetedCase& c, std::ostream* os) {
    *os << c.name;
}

class ModelLoaderFaceted : public ::testing::TestWithParam<FacetedCase> {};

TEST_P(ModelLoaderFaceted, CubeKeepsItsTwelveTrianglesWithFaceNormals) {
    TempDir dir;
    const Loaded loaded = Load(dir, GetParam().file, GetParam().content());
    ASSERT_TRUE(loaded.scene) << loaded.error;
    EXPECT_EQ(TriangleCount(*loaded.scene), 12u) << "the triangle of no area is dropped, the others kept";
    for (const KOVSceneMesh& mesh : loaded.scene->meshes) {
        ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
        ExpectFaceted(mesh);
    }
}

const FacetedCase kFaceted[] = {
    {"BinaryStl", "cube.stl", [] { return BinaryStlOf(CubeWithDegenerate()); }},
    {"BinaryStlWithSolidHeader", "cube.STL", [] { return BinaryStlOf(CubeWithDegenerate(), "solid cube"); }},
    {"AsciiStl", "cube.stl", [] { return AsciiStl(CubeWithDegenerate()); }},
};

INSTANTIATE_TEST_SUITE_P(Formats, ModelLoaderFaceted, ::testing::ValuesIn(kFaceted),
                         [](const ::testing::TestParamInfo<FacetedCase>& info) { return info.param.name; });

// A binary STL of more triangles than the reader takes in one read: the triangles keep the
// file's order, those of no area (in the first read, on both sides of a boundary between reads
// and last) are dropped, and the progress climbs to its end.
TEST(ModelLoader, LargeBinaryStlKeepsTheFilesOrderAcrossItsReads) {
    const uint32_t count = 150000;
    const std::vector<uint32_t> flat = {7, 65535, 65536, 149999};
    std::vector<Triangle> triangles(count);
    for (uint32_t t = 0; t < count; ++t) {
        const auto x = static_cast<float>(t);
        const bool none = std::find(flat.begin(), flat.end(), t) != flat.end();
        triangles[t] = {{{x, 0, 0}, {x, none ? 0.f : 1.f, 0}, {x, 0, none ? 0.f : 1.f}}};
    }
    TempDir dir;
    std::ofstream(dir.file("long.stl"), std::ios::binary) << BinaryStlOf(triangles);
    std::vector<double> told;
    std::string error;
    KOVRef<KOVScene> scene(KOVLoadModel(dir.file("long.stl"), error, [&](double f) { told.push_back(f); }));
    ASSERT_TRUE(scene) << error;
    ASSERT_EQ(scene->meshes.size(), 1u);
    const KOVSceneMesh& mesh = scene->meshes[0];
    ASSERT_EQ(mesh.indices.size(), 3u * (count - flat.size()));
    ASSERT_EQ(mesh.positions.size(), 3 * mesh.indices.size());
    ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
    uint32_t t = 0;
    for (size_t k = 0; k < mesh.indices.size() / 3; ++k, ++t) {
        while (std::find(flat.begin(), flat.end(), t) != flat.end())
            ++t;
        ASSERT_EQ(mesh.indices[3 * k], 3 * k);
        ASSERT_EQ(mesh.positions[9 * k], static_cast<float>(t)) << "triangle " << k;
        ASSERT_EQ(Vec(mesh.normals, static_cast<uint32_t>(3 * k + 2)), (std::array<float, 3>{1, 0, 0}));
    }
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), 1.0);
}

// A binary STL that colours its facets (a "COLOR=" header, colours in the attribute words)
// keeps them: each triangle in its own colour, still faceted.
TEST(ModelLoader, BinaryStlKeepsItsFacetColours) {
    std::vector<Triangle> triangles = CubeWithDegenerate();
    std::string file = BinaryStlOf(triangles, "COLOR=\x80\x80\x80\xff");
    // Attribute words: bit 15 marks a facet colour of 5 bits a channel; two colours in turn.
    for (size_t t = 0; t < triangles.size(); ++t) {
        const uint16_t colour = t % 2 ? uint16_t(0x801f) : uint16_t(0x83e0 | 0x7c00);
        file[84 + t * 50 + 48] = static_cast<char>(colour & 0xff);
        file[84 + t * 50 + 49] = static_cast<char>(colour >> 8);
    }
    TempDir dir;
    const Loaded loaded = Load(dir, "coloured.stl", file);
    ASSERT_TRUE(loaded.scene) << loaded.error;
    const KOVSceneMesh& mesh = loaded.scene->meshes.at(0);
    EXPECT_EQ(mesh.indices.size(), 36u);
    ASSERT_EQ(mesh.colors.size(), mesh.positions.size() / 3) << "one colour a vertex";
    bool differ = false;
    for (size_t v = 3; v < mesh.colors.size(); v += 3)
        differ = differ || mesh.colors[v].r != mesh.colors[0].r || mesh.colors[v].b != mesh.colors[0].b;
    EXPECT_TRUE(differ) << "the facets' own colours, not one for all";
    ExpectFaceted(mesh);
}

// An OBJ without normals: corners get smooth normals, but only across edges flatter than the
// crease angle, so a box's faces stay flat instead of shading round across its edges.
TEST(ModelLoader, ObjWithoutNormalsKeepsItsSharpEdges) {
    TempDir dir;
    const Loaded loaded = Load(dir, "cube.obj",
                               "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                               "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n");
    ASSERT_TRUE(loaded.scene) << loaded.error;
    EXPECT_EQ(TriangleCount(*loaded.scene), 12u);
    for (const KOVSceneMesh& mesh : loaded.scene->meshes) {
        ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
        ExpectFaceted(mesh);
    }
}

// PLY shares its corners: without normals in the file each corner gets the average of its
// faces (the cube's corner diagonals), with them the file's own.
TEST(ModelLoader, PlyWithoutNormalsIsShadedSmoothOverSharedCorners) {
    TempDir dir;
    const Loaded loaded = Load(dir, "cube.ply", PlyCube(false));
    ASSERT_TRUE(loaded.scene) << loaded.error;
    ASSERT_EQ(loaded.scene->meshes.size(), 1u);
    const KOVSceneMesh& mesh = loaded.scene->meshes[0];
    EXPECT_EQ(mesh.indices.size(), 36u) << "six quads in twelve triangles, the face of no area dropped";
    ASSERT_EQ(mesh.positions.size(), 24u) << "corners stay shared";
    ASSERT_EQ(mesh.normals.size(), 24u);
    for (uint32_t v = 0; v < 8; ++v) {
        const auto p = Vec(mesh.positions, v), n = Vec(mesh.normals, v);
        const std::array<float, 3> diagonal{p[0] - 0.5f, p[1] - 0.5f, p[2] - 0.5f};
        EXPECT_NEAR(Dot(n, n), 1.f, 1e-5f);
        EXPECT_NEAR(Dot(n, diagonal) / std::sqrt(Dot(diagonal, diagonal)), 1.f, 1e-5f) << "corner " << v;
    }
}

TEST(ModelLoader, PlyKeepsTheNormalsOfItsFile) {
    TempDir dir;
    const Loaded loaded = Load(dir, "cube.ply", PlyCube(true));
    ASSERT_TRUE(loaded.scene) << loaded.error;
    const KOVSceneMesh& mesh = loaded.scene->meshes.at(0);
    ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
    for (uint32_t v = 0; v < mesh.normals.size() / 3; ++v)
        EXPECT_NEAR(Vec(mesh.normals, v)[2], 1.f, 1e-6f) << "vertex " << v;
}

struct RefusalCase {
    const char* name;
    const char* file;
    std::string (*content)();
    const char* reasonPart; // a piece of the one-line reason
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class ModelLoaderRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ModelLoaderRefusal, GivesNoSceneAndSaysWhy) {
    const RefusalCase& c = GetParam();
    TempDir dir;
    const Loaded loaded = Load(dir, c.file, c.content());
    EXPECT_FALSE(loaded.scene);
    EXPECT_NE(loaded.error.find(c.file), std::string::npos) << loaded.error;
    EXPECT_NE(loaded.error.find(c.reasonPart), std::string::npos) << loaded.error;
}

const RefusalCase kRefusals[] = {
    {"StlClaimingABillionTriangles", "huge.stl",
     [] { return BinaryStl(CubeWithDegenerate(), "binary", 1000000000u); }, "claims 1000000000 triangles"},
    {"StlClaimingOneTriangleMore", "short.stl", [] { return BinaryStl(CubeWithDegenerate(), "binary", 14u); },
     "claims 14 triangles"},
    {"StlOfTrianglesWithoutArea", "flat.stl",
     [] {
         return BinaryStlOf({Triangle{{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}}});
     },
     "no triangles"},
    {"StlShorterThanItsHeader", "tiny.stl", [] { return std::string(40, 'x'); }, "tiny.stl"},
    // Corners that are no numbers: every reader names them as the reason, not "no area".
    {"StlOfNanCorners", "nan.stl",
     [] {
         const float nan = std::nanf("");
         return BinaryStlOf({Triangle{{{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}}}});
     },
     "not a finite number"},
    {"PlyOfNanCorners", "nan.ply",
     [] {
         return std::string("ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                            "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                            "end_header\nnan 0 0\n1 0 0\n0 1 nan\n3 0 1 2\n");
     },
     "not a finite number"},
    {"ObjOfInfiniteCorners", "inf.obj", [] { return std::string("v inf 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"); },
     "not a finite number"},
    // Refused from the header, before the importer allocates what it claims.
    {"PlyClaimingFourBillionVertices", "huge.ply", [] { return BinaryPlyClaiming(4000000000ull); },
     "claims 4000000000 vertex"},
    {"AsciiPlyClaimingAMillionFaces", "faces.ply",
     [] {
         std::string ply = PlyCube(false);
         return ply.replace(ply.find("element face 7"), 14, "element face 1000000");
     },
     "claims 1000000 face"},
};

INSTANTIATE_TEST_SUITE_P(Files, ModelLoaderRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

} // namespace
