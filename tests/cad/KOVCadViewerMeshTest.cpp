// kovviewer's scene meshes a STEP part for its own drawing area, in device pixels: no facet
// strays more than half a pixel of that area from the surface, when the model is opened and
// again when the area grows.
#include "KOVCadFixtures.h"
#include "KOVGLDevice.h"
#include "KOVMeshResolution.h"
#include "KOVViewerScene.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// How far the middle of the cylinder's side triangles lies inside its radius of 20, at most.
double WorstSag(const KOVScene& scene) {
    double worst = 0.0;
    for (const KOVSceneMesh& mesh : scene.meshes)
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            double c[3] = {0, 0, 0};
            for (size_t k = 0; k < 3; ++k)
                for (size_t a = 0; a < 3; ++a)
                    c[a] += mesh.positions[mesh.indices[t + k] * size_t{3} + a] / 3.0;
            const double r = std::hypot(c[0], c[1]);
            if (c[2] > 0.01 && c[2] < 29.99 && r > 15.0)
                worst = std::max(worst, 20.0 - r);
        }
    return worst;
}

// The half pixel the drawing area asks for at the cylinder's nearest point.
double HalfPixel(const KOVViewerScene& scene) {
    const double min[3] = {-20, -20, 0}, max[3] = {20, 20, 30};
    return KOVMeshResolutionOf(scene.Viewpoints(), 1.0).DeflectionFor(min, max);
}

TEST(CadViewerMesh, TheWindowsMeshIsMadeForItsDevicePixels) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(KOVWriteCadFixture("cylinder", dir.file("cylinder.stp"), error)) << error;
    KOVCaptureOptions options;
    options.windowWidth = 1200;
    options.windowHeight = 900;
    options.zoom = 2.f; // the near half of the side fills the area
    options.samples = 1;
    KOVViewerScene scene(options);
    if (!scene.Load(dir.file("cylinder.stp"), error)) {
        ASSERT_NE(error.find("no OpenGL"), std::string::npos) << error;
        KOV_NO_GL_DEVICE(": " + error);
    }
    const double opened = HalfPixel(scene);
    EXPECT_LE(WorstSag(*scene.Viewpoints().front()->GetScene()), opened) << "as opened, 1200 x 900";
    // A screen of two device pixels a point: the area is built anew at twice the size.
    ASSERT_TRUE(scene.Resize(2400, 1800, error)) << error;
    const double grown = HalfPixel(scene);
    EXPECT_LT(grown, 0.6 * opened);
    EXPECT_LE(WorstSag(*scene.Viewpoints().front()->GetScene()), grown) << "grown to 2400 x 1800";
}

} // namespace
