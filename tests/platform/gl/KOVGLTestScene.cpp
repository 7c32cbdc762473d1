/*
 * Builds fixed scenes for the drawing tests, one in space and one flat, and cameras that frame
 * them. The mesh helpers append vertices and indices to a mesh, which is then moved into a new
 * scene. The cameras are fitted to the scene's bounds at the time of the call, so its content
 * should be complete before a camera is made. Extra features can be added afterwards: they are
 * placed by turning window positions back into model points through that camera. Scenes and
 * cameras are returned as raw pointers for the caller to take over.
 */
#include "KOVGLTestScene.h"

#include <cmath>

namespace {
constexpr float Pi = 3.14159265f;

// Positions and normals grow in step, three floats each, so positions.size() / 3 is the index the
// next vertex will get. Equal vertices are not merged.
void AddVertex(KOVSceneMesh& mesh, float x, float y, float z, float nx, float ny, float nz) {
    mesh.positions.insert(mesh.positions.end(), {x, y, z});
    mesh.normals.insert(mesh.normals.end(), {nx, ny, nz});
}

// Both angles run to the full turn inclusive, so the seam vertices exist twice: 48 rings of 24
// sides give 49 * 25 = 1225 vertices and 48 * 24 * 2 = 2304 triangles.
KOVSceneMesh MakeTorus(float major, float minor, int rings, int sides) {
    KOVSceneMesh mesh;
    mesh.color = {0.75f, 0.55f, 0.30f, 1.f};
    for (int i = 0; i <= rings; ++i) {
        const float u = 2.f * Pi * static_cast<float>(i) / static_cast<float>(rings);
        for (int j = 0; j <= sides; ++j) {
            const float v = 2.f * Pi * static_cast<float>(j) / static_cast<float>(sides);
            const float nx = std::cos(v) * std::cos(u), ny = std::cos(v) * std::sin(u), nz = std::sin(v);
            AddVertex(mesh, major * std::cos(u) + minor * nx, major * std::sin(u) + minor * ny, minor * nz,
                      nx, ny, nz);
        }
    }
    const uint32_t stride = static_cast<uint32_t>(sides + 1);
    for (uint32_t i = 0; i < static_cast<uint32_t>(rings); ++i)
        for (uint32_t j = 0; j < static_cast<uint32_t>(sides); ++j) {
            // With 24 sides the stride is 25, so i = 1 and j = 0 give a = 25 and b = 50: the
            // triangles 25, 50, 26 and 26, 50, 51.
            const uint32_t a = i * stride + j, b = a + stride;
            mesh.indices.insert(mesh.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    return mesh;
}

// An axis-aligned box, one colour per face given through per-vertex colours.
KOVSceneMesh MakeBox(const KOVMathPointf& lo, const KOVMathPointf& hi) {
    // Each face has four vertices of its own, 24 in all, because a shared corner could not hold
    // three normals and three colours.
    KOVSceneMesh mesh;
    const float c[2][3] = {{lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}};
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            // Taken before the face's vertices are added; its indices count from here.
            const uint32_t base = static_cast<uint32_t>(mesh.positions.size() / 3);
            // The two axes spanning the face, in cyclic order: for axis 1 they are 2 and 0.
            const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
            float n[3] = {0.f, 0.f, 0.f};
            n[axis] = side ? 1.f : -1.f;
            for (int k = 0; k < 4; ++k) {
                float p[3];
                p[axis] = c[side][axis];
                // Over k = 0 to 3 the pair (a1, a2) goes low-low, high-low, high-high, low-high.
                // That walks round the face, as the two triangles sharing the diagonal from corner
                // 0 to corner 2 need.
                p[a1] = c[(k == 1 || k == 2) ? 1 : 0][a1];
                p[a2] = c[k >= 2 ? 1 : 0][a2];
                AddVertex(mesh, p[0], p[1], p[2], n[0], n[1], n[2]);
                // One colour per vertex, in step with the positions. Red tells the axis and green
                // the side, so the six faces all differ: axis 0 low has 0.3 and 0.8, axis 2 high
                // has 0.9 and 0.5.
                mesh.colors.push_back({0.3f + 0.3f * static_cast<float>(axis),
                                       0.8f - 0.3f * static_cast<float>(side), 0.5f, 1.f});
            }
            mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    return mesh;
}

// Lays the corners in the plane z = 0 and fans triangles out from the first one, so the polygon
// should be convex. Four corners give 0, 1, 2 and 0, 2, 3.
KOVSceneMesh MakePolygon(const std::vector<KOVMathPoint2Df>& corners, const KOVColor& color) {
    KOVSceneMesh mesh;
    mesh.lit = false;
    mesh.color = color;
    for (const KOVMathPoint2Df& p : corners)
        AddVertex(mesh, p.x, p.y, 0.f, 0.f, 0.f, 1.f);
    // Written as i + 1 < size because size - 1 would wrap round for an empty list; fewer than
    // three corners give no triangle.
    for (uint32_t i = 1; i + 1 < corners.size(); ++i)
        mesh.indices.insert(mesh.indices.end(), {0u, i, i + 1});
    return mesh;
}
} // namespace

namespace KOVGLTestScene {

KOVScene* MakeModel() {
    auto* scene = new KOVScene();
    scene->meshes.push_back(MakeTorus(1.f, 0.35f, 48, 24));
    // The box fits in the torus's hole without touching it: its corners reach 0.57 from the axis,
    // the hole 0.65.
    scene->meshes.push_back(MakeBox({-0.4f, -0.4f, -0.4f}, {0.4f, 0.4f, 0.4f}));
    KOVScenePolyline line;
    line.points = {{-1.5f, -1.2f, 0.6f}, {0.f, 1.3f, 0.6f}, {1.5f, -1.2f, 0.6f}};
    line.widthPixels = 5.f;
    line.color = {0.1f, 0.2f, 0.9f, 1.f};
    scene->polylines.push_back(line);
    KOVScenePolyline thin;
    // This diamond lies in the torus's middle plane and runs inside the tube, which spans 0.65 to
    // 1.35 from the axis; only its tips at 1.4 come out.
    thin.points = {{-1.4f, 0.f, 0.f}, {0.f, -1.4f, 0.f}, {1.4f, 0.f, 0.f}, {0.f, 1.4f, 0.f}};
    thin.widthPixels = 1.f;
    thin.closed = true;
    thin.color = {0.f, 0.f, 0.f, 1.f};
    scene->polylines.push_back(thin);
    KOVScenePoint point;
    point.position = {0.05f, 0.02f, 0.9f};
    point.sizePixels = 9.f;
    point.color = {0.9f, 0.1f, 0.1f, 1.f};
    scene->points.push_back(point);
    KOVSceneLabel label;
    label.anchor = {-0.3f, 0.1f, 0.7f};
    label.text = "Tile border";
    label.pixelHeight = 16.f;
    label.color = {0.f, 0.f, 0.f, 1.f};
    scene->labels.push_back(label);
    return scene;
}

// Everything lies at z = 0, so depth cannot tell which of the two polygons is on top where they
// overlap, and changing their order may change the picture.
KOVScene* MakeDrawing() {
    auto* scene = new KOVScene();
    scene->meshes.push_back(
        MakePolygon({{-2.f, -1.5f}, {0.3f, -1.5f}, {-0.5f, 1.5f}}, {0.2f, 0.6f, 0.3f, 1.f}));
    scene->meshes.push_back(
        MakePolygon({{-0.6f, -0.7f}, {1.9f, -0.9f}, {1.6f, 1.2f}, {-0.2f, 1.4f}}, {0.8f, 0.7f, 0.2f, 1.f}));
    KOVScenePolyline line;
    // The bend here and the point below lie close to the middle of the drawing's bounds, (-0.05,
    // 0), where the borders of an even tile grid cross.
    line.points = {{-1.8f, 1.f, 0.f}, {0.03f, -0.05f, 0.f}, {1.8f, 1.3f, 0.f}};
    line.widthPixels = 5.f;
    line.color = {0.1f, 0.1f, 0.6f, 1.f};
    scene->polylines.push_back(line);
    KOVScenePoint point;
    point.position = {0.02f, 0.04f, 0.f};
    point.sizePixels = 9.f;
    point.color = {0.9f, 0.1f, 0.1f, 1.f};
    scene->points.push_back(point);
    KOVSceneLabel label;
    label.anchor = {-0.35f, 0.1f, 0.f};
    label.text = "Across tiles";
    label.pixelHeight = 16.f;
    label.color = {0.f, 0.f, 0.f, 1.f};
    scene->labels.push_back(label);
    return scene;
}

KOV3DViewpoint* MakeCamera(const KOVScene& scene, int projectionType) {
    auto* camera = new KOV3DViewpoint();
    camera->SetProjectionType(projectionType);
    KOVMathPointf lo, hi;
    scene.GetBounds(lo, hi);
    camera->FrameBox(lo, hi, KOVMathDirectionf(-0.5f, -0.7f, -0.6f), KOVMathDirectionf(0.f, 0.f, 1.f));
    // SetScene takes a non-const pointer, so the scene passed in must not be an object that was
    // itself created const.
    camera->SetScene(const_cast<KOVScene*>(&scene));
    return camera;
}

// Adds a line, a point and a label around window position (px, py) of a w x h window. The camera
// must already stand as it will when the picture is drawn, since the model points are worked out
// from it.
void AddFeaturesAt(KOVScene& scene, const KOVViewpoint& camera, float px, float py, float w, float h,
                   float scale) {
    // Model point in front of the model at window position (x, y).
    auto at = [&](float x, float y) {
        if (const auto* camera3D = dynamic_cast<const KOV3DViewpoint*>(&camera)) {
            KOVMathPointf p1, p2;
            camera3D->ComputeModelFromPixel(x, y, p1, p2, w, h, 0.f, 0.f);
            // p1 lies at depth 1 and p2 at 1 + F: take depth 0.6 F, in front of the model.
            const float f = camera3D->GetFocusDistance();
            // The fraction along p1 to p2 that reaches that depth: for f = 10 it is (6 - 1) / 10 =
            // 0.5, and 1 + 0.5 * 10 = 6.
            return p1 + ((0.6f * f - 1.f) / f) * (p2 - p1);
        }
        float mx = 0.f, my = 0.f;
        // The cast is unchecked: a camera that is not a KOV3DViewpoint must be a KOV2DViewpoint.
        static_cast<const KOV2DViewpoint&>(camera).ComputeModelFromPixel(x, y, mx, my, w, h, 0.f, 0.f);
        return KOVMathPointf(mx, my, 0.f);
    };
    KOVScenePolyline line;
    // The bend falls exactly on (px, py). In a 160 x 120 window with (80, 60) the line runs from
    // (32, 36) through (80, 60) to (120, 96).
    line.points = {at(px - 0.3f * w, py - 0.2f * h), at(px, py), at(px + 0.25f * w, py + 0.3f * h)};
    line.widthPixels = 5.f;
    line.color = {0.9f, 0.9f, 0.1f, 1.f};
    scene.polylines.push_back(line);
    KOVScenePoint point;
    point.position = at(px, py);
    point.sizePixels = 9.f;
    point.color = {0.1f, 0.9f, 0.9f, 1.f};
    scene.points.push_back(point);
    KOVSceneLabel label;
    // Divided by the scale so that the offset is 20 and 28 pixels again once the window is
    // magnified; a scale of 4 gives 5 and 7 here.
    label.anchor = at(px - 20.f / scale, py + 28.f / scale);
    label.text = "Seam?";
    label.pixelHeight = 15.f;
    label.color = {0.f, 0.f, 0.3f, 1.f};
    scene.labels.push_back(label);
}

KOV2DViewpoint* MakeDrawingCamera(const KOVScene& scene) {
    auto* camera = new KOV2DViewpoint();
    KOVMathPointf lo, hi;
    scene.GetBounds(lo, hi);
    camera->SetOrigin(KOVMathPoint2Df(0.5f * (lo.x + hi.x), 0.5f * (lo.y + hi.y)));
    // A tenth more than the height of the bounds, so 3.3 for a drawing 3 high. The width is not
    // looked at, and bounds without height would give 0.
    camera->SetBaseHeight((hi.y - lo.y) * 1.1f);
    camera->SetScene(const_cast<KOVScene*>(&scene));
    return camera;
}

} // namespace KOVGLTestScene
