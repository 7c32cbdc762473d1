// The CAD reader in-process on fixtures made with OCCT's modelling API and written with its
// STEP and IGES writers: every kind opens and draws, parts sit where the file places them, in
// their colours and in millimetres, a part placed twice is meshed once, meshes follow the
// resolution asked and the triangle budget.
#include "KOVCadReader.h"
#include "KOVCadFixtures.h"
#include "KOVCadModel.h"
#include "KOVMeshResolution.h"
#include "KOVRef.h"
#include "KOVScene.h"
#include "ScopedEnv.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

KOVRef<KOVCadModel> Read(const std::string& path, std::string* leftOut = nullptr) {
    std::string error, left;
    KOVRef<KOVCadModel> model(KOVReadCadModel(path, error, left));
    EXPECT_TRUE(model) << error;
    if (leftOut)
        *leftOut = left;
    return model;
}

KOVRef<KOVCadModel> ReadFixture(const TempDir& dir, const std::string& kind, const std::string& name,
                                const std::string& unit = "MM") {
    std::string error;
    EXPECT_TRUE(KOVWriteCadFixture(kind, dir.file(name), error, unit)) << error;
    return Read(dir.file(name));
}

size_t Triangles(const KOVScene& scene) {
    size_t n = 0;
    for (const KOVSceneMesh& mesh : scene.meshes)
        n += mesh.indices.size() / 3;
    return n;
}

struct Box {
    KOVMathPointf min, max;
};

Box BoundsOf(const KOVScene& scene) {
    Box box;
    EXPECT_TRUE(scene.GetBounds(box.min, box.max));
    return box;
}

// The box of the triangles drawn in `colour`.
bool BoundsOfColour(const KOVScene& scene, float r, float g, float b, Box& box) {
    bool any = false;
    for (const KOVSceneMesh& mesh : scene.meshes) {
        if (std::abs(mesh.color.r - r) > 0.02f || std::abs(mesh.color.g - g) > 0.02f ||
            std::abs(mesh.color.b - b) > 0.02f)
            continue;
        for (size_t v = 0; v < mesh.positions.size(); v += 3) {
            const KOVMathPointf p(mesh.positions[v], mesh.positions[v + 1], mesh.positions[v + 2]);
            if (!any)
                box = {p, p};
            any = true;
            box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
            box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
        }
    }
    return any;
}

void ExpectBox(const Box& box, KOVMathPointf min, KOVMathPointf max, float tolerance = 0.05f) {
    EXPECT_NEAR(box.min.x, min.x, tolerance);
    EXPECT_NEAR(box.min.y, min.y, tolerance);
    EXPECT_NEAR(box.min.z, min.z, tolerance);
    EXPECT_NEAR(box.max.x, max.x, tolerance);
    EXPECT_NEAR(box.max.y, max.y, tolerance);
    EXPECT_NEAR(box.max.z, max.z, tolerance);
}

struct KindCase {
    const char* kind;
    KOVMathPointf min, max;
    size_t faces;
    bool edges; // a torus is bounded by its seams alone, which are not drawn
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.kind;
}

class CadFixtureOpens : public ::testing::TestWithParam<std::tuple<KindCase, const char*>> {};

// Each kind of part, in both formats: it draws, closed where it should be, where it should be.
TEST_P(CadFixtureOpens, DrawsItsTrianglesAndEdgesInPlace) {
    const auto& [c, extension] = GetParam();
    TempDir dir;
    KOVRef<KOVCadModel> model = ReadFixture(dir, c.kind, std::string(c.kind) + extension);
    ASSERT_TRUE(model);
    KOVScene* scene = model->Scene();
    ASSERT_TRUE(scene);
    EXPECT_GT(Triangles(*scene), 10u);
    EXPECT_EQ(!scene->polylines.empty(), c.edges) << "the B-rep edges but seams are drawn";
    ExpectBox(BoundsOf(*scene), c.min, c.max);
    ASSERT_EQ(model->Parts().size(), 1u);
    EXPECT_EQ(static_cast<size_t>(model->Parts()[0].faces), c.faces);
}

const KindCase kKinds[] = {
    {"box-hole", {0, 0, 0}, {40, 30, 20}, 7, true},
    {"cylinder", {-20, -20, 0}, {20, 20, 30}, 3, true},
    {"torus", {-38, -38, -8}, {38, 38, 8}, 1, false},
    {"fillet", {0, 0, 0}, {40, 30, 20}, 26, true},
};

INSTANTIATE_TEST_SUITE_P(Kinds, CadFixtureOpens,
                         ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::Values(".stp", ".igs")),
                         [](const auto& info) {
                             std::string name =
                                 std::string(std::get<0>(info.param).kind) +
                                 (std::string(std::get<1>(info.param)) == ".stp" ? "Step" : "Iges");
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

// An open surface: its four border edges are drawn, and its triangles span the patch.
TEST(CadReader, BSplinePatchDrawsItsBorder) {
    TempDir dir;
    for (const char* name : {"patch.step", "patch.IGES"}) {
        KOVRef<KOVCadModel> model = ReadFixture(dir, "bspline", name);
        ASSERT_TRUE(model);
        const Box box = BoundsOf(*model->Scene());
        EXPECT_NEAR(box.min.x, 0.f, 0.05f) << name;
        EXPECT_NEAR(box.max.x, 60.f, 0.05f) << name;
        EXPECT_NEAR(box.max.y, 40.f, 0.05f) << name;
        EXPECT_EQ(model->Scene()->polylines.size(), 4u) << name;
    }
}

// The block is placed twice and the pin once, each in its colour; the block is meshed once,
// and its second placement is the first moved by 30 along x, triangle for triangle.
TEST(CadReader, AssemblyPlacesSharedPartsMeshedOnce) {
    TempDir dir;
    KOVRef<KOVCadModel> model = ReadFixture(dir, "assembly", "pair.stp");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->InstanceCount(), 3u);
    const std::vector<KOVCadPartSummary> parts = model->Parts();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(model->MeshingRuns(), 2u) << "one meshing per part, not per placement";
    KOVScene* first = model->Scene();
    first->AddRef();
    const KOVRef<KOVScene> held(first);
    const KOVScene& scene = *first;
    Box red, blue;
    ASSERT_TRUE(BoundsOfColour(scene, 0.8f, 0.125f, 0.125f, red));
    ASSERT_TRUE(BoundsOfColour(scene, 0.125f, 0.25f, 0.8f, blue));
    ExpectBox(red, {0, 0, 0}, {40, 10, 10});
    ExpectBox(blue, {-4, 26, 0}, {4, 34, 20});

    const KOVSceneMesh* blocks = nullptr;
    for (const KOVSceneMesh& mesh : scene.meshes)
        if (std::abs(mesh.color.r - 0.8f) < 0.02f)
            blocks = &mesh;
    ASSERT_TRUE(blocks);
    const size_t half = blocks->positions.size() / 2;
    ASSERT_EQ(blocks->positions.size() % 2, 0u);
    for (size_t v = 0; v < half; v += 3) {
        EXPECT_FLOAT_EQ(blocks->positions[half + v], blocks->positions[v] + 30.f);
        EXPECT_FLOAT_EQ(blocks->positions[half + v + 1], blocks->positions[v + 1]);
    }

    const std::string tree = model->TreeText();
    EXPECT_NE(tree.find("\"pair\" assembly of 3"), std::string::npos) << tree;
    EXPECT_NE(tree.find("\"block-2\" part \"block\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("at (30, 0, 0) mm"), std::string::npos) << tree;
    EXPECT_NE(tree.find("#2040cc"), std::string::npos) << tree;

    // A finer resolution meshes each part once more, however often it is placed.
    std::string note;
    KOVRef<KOVScene> finer(model->SceneFor(KOVMeshResolution::Uniform(1e-3), note));
    EXPECT_EQ(model->MeshingRuns(), 4u);
    EXPECT_GT(Triangles(*finer), Triangles(scene));
}

// An IGES file keeps an assembly as a group of groups: OCCT's reader gives one compound of them,
// which comes back as the assembly of its named groups, each a part, where it was placed.
TEST(CadReader, IgesGroupsComeBackAsTheAssembly) {
    TempDir dir;
    KOVRef<KOVCadModel> model = ReadFixture(dir, "assembly", "pair.igs");
    ASSERT_TRUE(model);
    ASSERT_EQ(model->Roots().size(), 1u);
    const KOVCadNode& pair = model->Roots().front();
    EXPECT_EQ(pair.name, "pair");
    EXPECT_TRUE(pair.assembly);
    std::vector<std::string> names;
    for (const KOVCadNode& child : pair.children)
        names.push_back(child.name);
    EXPECT_EQ(names, (std::vector<std::string>{"block-1", "block-2", "pin-1"}));
    EXPECT_EQ(model->InstanceCount(), 3u);
    Box red;
    ASSERT_TRUE(BoundsOfColour(*model->Scene(), 0.8f, 0.125f, 0.125f, red));
    ExpectBox(red, {0, 0, 0}, {40, 10, 10});
    ExpectBox(BoundsOf(*model->Scene()), {-4, 0, 0}, {40, 34, 20});
}

// How well the shading normals agree with the triangles: the least cosine between a corner's
// normal and its triangle's own (wound as drawn), and the volume the triangles enclose, which
// is positive when they face outwards.
struct NormalAgreement {
    double leastCosine = 1.0;
    double volume = 0.0;
};

NormalAgreement AgreementOf(const KOVScene& scene) {
    NormalAgreement agreement;
    for (const KOVSceneMesh& mesh : scene.meshes)
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            double p[3][3], n[3][3];
            for (int k = 0; k < 3; ++k)
                for (int a = 0; a < 3; ++a) {
                    p[k][a] = mesh.positions[mesh.indices[t + k] * 3 + a];
                    n[k][a] = mesh.normals[mesh.indices[t + k] * 3 + a];
                }
            const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
            const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
            const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                 u[0] * v[1] - u[1] * v[0]};
            const double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
            if (length < 1e-9)
                continue;
            agreement.volume += (p[0][0] * c[0] + p[0][1] * c[1] + p[0][2] * c[2]) / 6.0;
            for (const auto& corner : n)
                agreement.leastCosine = std::min(
                    agreement.leastCosine, (corner[0] * c[0] + corner[1] * c[1] + corner[2] * c[2]) / length);
        }
    return agreement;
}

// The shading normals are the surface's own at each corner, turned with the part and its
// bodies, pointing out of the solid: a body placed by a location of its own is shaded as the
// same body with its geometry moved would be.
TEST(CadReader, NormalsAreTheSurfacesOwnAndPointOut) {
    TempDir dir;
    for (const char* kind : {"cylinder", "torus", "fillet", "box-hole", "turned", "assembly"})
        for (const char* extension : {".stp", ".igs"}) {
            SCOPED_TRACE(std::string(kind) + extension);
            KOVRef<KOVCadModel> model = ReadFixture(dir, kind, std::string(kind) + extension);
            ASSERT_TRUE(model);
            const NormalAgreement agreement = AgreementOf(*model->Scene());
            EXPECT_GT(agreement.leastCosine, 0.9);
            EXPECT_GT(agreement.volume, 0.0);
        }
}

// Faces with their own colours keep them: each side of the dice in its colour, where it lies.
TEST(CadReader, FaceColoursAreDrawn) {
    TempDir dir;
    for (const char* name : {"dice.stp", "dice.igs"}) {
        KOVRef<KOVCadModel> model = ReadFixture(dir, "coloured", name);
        ASSERT_TRUE(model);
        struct Side {
            float r, g, b;
            int axis;
            float at;
        };
        for (const Side& side : {Side{1, 0, 0, 2, 10}, Side{0, 1, 0, 2, -10}, Side{0, 0, 1, 0, 10},
                                 Side{1, 1, 0, 0, -10}, Side{0, 1, 1, 1, 10}, Side{1, 0, 1, 1, -10}}) {
            Box box;
            ASSERT_TRUE(BoundsOfColour(*model->Scene(), side.r, side.g, side.b, box))
                << name << ": no face in " << side.r << "," << side.g << "," << side.b;
            const float low[3] = {box.min.x, box.min.y, box.min.z},
                        high[3] = {box.max.x, box.max.y, box.max.z};
            EXPECT_NEAR(low[side.axis], side.at, 0.01f) << name;
            EXPECT_NEAR(high[side.axis], side.at, 0.01f) << name;
        }
    }
}

// A file written in metres or inches reads in millimetres.
TEST(CadReader, LengthUnitsBecomeMillimetres) {
    TempDir dir;
    for (const char* unit : {"M", "INCH"})
        for (const char* extension : {".stp", ".igs"}) {
            KOVRef<KOVCadModel> model =
                ReadFixture(dir, "cylinder", std::string("c-") + unit + extension, unit);
            ASSERT_TRUE(model);
            ExpectBox(BoundsOf(*model->Scene()), {-20, -20, 0}, {20, 20, 30});
        }
}

// The cylinder's mesh keeps every triangle within the deflection asked: a point in the middle
// of a triangle of its side lies at most that far inside the true radius.
TEST(CadReader, MeshFollowsTheResolution) {
    TempDir dir;
    KOVRef<KOVCadModel> model = ReadFixture(dir, "cylinder", "c.stp");
    ASSERT_TRUE(model);
    for (double pixel : {0.2, 0.02, 0.002}) {
        std::string note;
        KOVRef<KOVScene> scene(model->SceneFor(KOVMeshResolution::Uniform(pixel), note));
        EXPECT_TRUE(note.empty()) << note;
        EXPECT_LE(model->FinestDeflection(), 0.5 * pixel * 1.0001);
        double worst = 0.0;
        for (const KOVSceneMesh& mesh : scene->meshes)
            for (size_t t = 0; t < mesh.indices.size(); t += 3) {
                double c[3] = {0, 0, 0};
                for (int k = 0; k < 3; ++k)
                    for (int a = 0; a < 3; ++a)
                        c[a] += mesh.positions[mesh.indices[t + k] * 3 + a] / 3.0;
                const double r = std::hypot(c[0], c[1]);
                if (c[2] > 0.01 && c[2] < 29.99 && r > 15.0)
                    worst = std::max(worst, 20.0 - r);
            }
        EXPECT_LE(worst, 0.5 * pixel) << "pixel " << pixel;
        EXPECT_GT(worst, 0.0);
    }
    // A coarser resolution keeps the finer mesh held.
    const size_t runs = model->MeshingRuns();
    std::string note;
    KOVScene* before = model->Scene();
    KOVRef<KOVScene> same(model->SceneFor(KOVMeshResolution::Uniform(1.0), note));
    EXPECT_EQ(same.get(), before);
    EXPECT_EQ(model->MeshingRuns(), runs);
}

// Little free memory: the mesh is made coarser than asked, and the note says how coarse.
TEST(CadReader, TriangleBudgetForcesACoarserMesh) {
    TempDir dir;
    KOVRef<KOVCadModel> model = ReadFixture(dir, "cylinder", "c.stp");
    ASSERT_TRUE(model);
    ScopedEnv memory("KOV_FREE_MEMORY_BYTES", "20000000");
    std::string note;
    KOVRef<KOVScene> scene(model->SceneFor(KOVMeshResolution::Uniform(1e-5), note));
    EXPECT_NE(note.find("triangle budget"), std::string::npos) << note;
    EXPECT_NE(note.find("mm reached"), std::string::npos) << note;
    EXPECT_GT(model->FinestDeflection(), 0.5e-5);
    EXPECT_LE(static_cast<double>(Triangles(*scene)), 20e6 * 0.5 / 96 * 1.5);
}

// A perspective view meshes a part by its nearest point: a part near the eye more finely
// than one far behind it.
TEST(MeshResolution, PerspectivePixelGrowsWithDepth) {
    KOVMeshResolution resolution;
    KOVViewResolution view;
    view.perspective = true;
    view.eye[2] = 100.0;
    view.forward[2] = -1.0;
    view.pixelSize = 0.001;
    resolution.AddView(view);
    const double nearMin[3] = {-1, -1, 80}, nearMax[3] = {1, 1, 90};
    const double farMin[3] = {-1, -1, -10}, farMax[3] = {1, 1, 0};
    EXPECT_NEAR(resolution.PixelSizeFor(nearMin, nearMax), 0.001 * 10, 1e-12);
    EXPECT_NEAR(resolution.PixelSizeFor(farMin, farMax), 0.001 * 100, 1e-12);
    EXPECT_NEAR(resolution.DeflectionFor(nearMin, nearMax), 0.005, 1e-12);
    // A second, parallel view with a finer pixel wins where it is finer.
    KOVViewResolution parallel;
    parallel.pixelSize = 0.05;
    resolution.AddView(parallel);
    EXPECT_NEAR(resolution.PixelSizeFor(farMin, farMax), 0.05, 1e-12);
    EXPECT_NEAR(resolution.PixelSizeFor(nearMin, nearMax), 0.01, 1e-12);
}

} // namespace
