/*
 * Builds the scenes, cameras and viewers that capture tests draw, and the reference pictures to
 * hold captures against. KOVTestViewer lays out cameras on two shared scenes and records where
 * each one sits; RenderDirect goes through those records, draws a clone of each viewpoint alone
 * and pastes it in place, while DrawWindow draws the window itself. StateOf and ExpectSameState
 * show whether a viewer was left as it was. The test fixtures compare the count of live objects
 * before and after, so a test must release all it makes before TearDown.
 */
#include "CaptureFixture.h"
#include "KOVGLDevice.h"

#include "KOV2DViewpoint.h"
#include "KOV3DViewpoint.h"
#include "KOVSupport.h"
#include "KOVViewer.h"
#include "KOVVisBackend.h"
#include "KOVVisInfiniteEnvPrintOverload.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Adds a box as one mesh of 24 vertices and 12 triangles. Corners are not shared between faces,
// because each face needs its own normal to be shaded flat.
void AddBox(KOVScene& scene, KOVMathPointf lo, KOVMathPointf hi, KOVColor color) {
    KOVSceneMesh mesh;
    mesh.color = color;
    const float x[2] = {lo.x, hi.x}, y[2] = {lo.y, hi.y}, z[2] = {lo.z, hi.z};
    // Each face: its normal axis and sign, and four corners in counter-clockwise order seen
    // from outside.
    struct Face {
        // Side 0 is the face at `lo`, side 1 the one at `hi`.
        int axis, side;
    };
    const Face faces[6] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
    for (const Face& f : faces) {
        // The vertices already in the mesh, so that this face's indices start at its own four: the
        // third face starts at 8.
        const uint32_t base = static_cast<uint32_t>(mesh.positions.size() / 3);
        // Taken in cyclic order, so that u cross v points along the positive axis: for axis 1, u
        // is z and v is x.
        const int u = (f.axis + 1) % 3, v = (f.axis + 2) % 3;
        const int order[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& o : order) {
            float p[3];
            p[f.axis] = f.axis == 0 ? x[f.side] : f.axis == 1 ? y[f.side] : z[f.side];
            // `order` runs counter-clockwise seen from the positive side. For side 0 the two steps
            // are swapped, which turns the walk into (0,0), (0,1), (1,1), (1,0) and makes it
            // counter-clockwise from the negative side.
            const int iu = f.side ? o[0] : o[1], iv = f.side ? o[1] : o[0];
            p[u] = u == 0 ? x[iu] : u == 1 ? y[iu] : z[iu];
            p[v] = v == 0 ? x[iv] : v == 1 ? y[iv] : z[iv];
            mesh.positions.insert(mesh.positions.end(), p, p + 3);
            float n[3] = {0.f, 0.f, 0.f};
            n[f.axis] = f.side ? 1.f : -1.f;
            mesh.normals.insert(mesh.normals.end(), n, n + 3);
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            mesh.indices.push_back(base + i);
    }
    scene.meshes.push_back(std::move(mesh));
}

KOVColor Rgb(float r, float g, float b) {
    KOVColor c;
    c.r = r;
    c.g = g;
    c.b = b;
    return c;
}

} // namespace

// A plate 8 x 6 with its top at z = 0 and three boxes standing on it; the bounds are (-4, -3, -1)
// to (4, 3, 3).
KOVRef<KOVScene> MakePartScene() {
    KOVRef<KOVScene> scene(new KOVScene());
    AddBox(*scene, {-4.f, -3.f, -1.f}, {4.f, 3.f, 0.f}, Rgb(0.6f, 0.62f, 0.7f));
    AddBox(*scene, {-3.f, -2.f, 0.f}, {-0.5f, 2.f, 2.f}, Rgb(0.8f, 0.4f, 0.2f));
    AddBox(*scene, {0.5f, -1.f, 0.f}, {3.f, 1.5f, 3.f}, Rgb(0.2f, 0.6f, 0.3f));
    AddBox(*scene, {-0.3f, -2.5f, 0.f}, {0.3f, 2.5f, 1.f}, Rgb(0.9f, 0.9f, 0.2f));

    // Lies in the plane of the plate's top, and its first stretch, the diagonal, runs under the
    // boxes.
    KOVScenePolyline edge;
    edge.points = {{-4.f, -3.f, 0.f}, {4.f, 3.f, 0.f}, {4.f, -3.f, 0.f}};
    edge.widthPixels = 5.f;
    edge.color = Rgb(0.1f, 0.1f, 0.5f);
    scene->polylines.push_back(edge);
    KOVScenePolyline thin;
    thin.points = {{-4.f, 3.f, 0.f}, {4.f, -3.f, 0.f}};
    thin.color = Rgb(0.f, 0.f, 0.f);
    scene->polylines.push_back(thin);

    // The points at -2 and 2 lie inside the two taller boxes, those at 0 and 0.03 on top of the
    // low one. The middle two are 0.03 apart on a part 8 wide, about 3 pixels when it spans 800,
    // so at 9 pixels each they overlap.
    for (float x : {-2.f, 0.f, 0.03f, 2.f}) {
        KOVScenePoint point;
        point.position = {x, 0.f, 1.f};
        point.sizePixels = 9.f;
        point.color = Rgb(0.9f, 0.f, 0.f);
        scene->points.push_back(point);
    }
    KOVSceneLabel label;
    label.anchor = {-0.5f, 0.f, 2.f};
    label.text = "R 12.5";
    label.pixelHeight = 14.f;
    scene->labels.push_back(label);
    // The same label object is used again: push_back stored a copy, and the height of 14 carries
    // over to the second.
    label.anchor = {1.f, -2.f, 0.f};
    label.text = "40 +-0.1";
    scene->labels.push_back(label);
    return scene;
}

// A flat, unlit plate at z = 0 with an outline, an axis and a label; it reaches from -3 to 4 in y.
KOVRef<KOVScene> MakeDrawingScene() {
    KOVRef<KOVScene> scene(new KOVScene());
    KOVSceneMesh plate;
    plate.lit = false;
    plate.color = Rgb(0.7f, 0.8f, 0.9f);
    plate.positions = {-5.f, -3.f, 0.f, 5.f, -3.f, 0.f, 5.f, 3.f, 0.f, -5.f, 3.f, 0.f, 0.f, 4.f, 0.f};
    plate.normals = {0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f};
    // Two triangles for the rectangle and a third, 3-2-4, for the gable up to (0, 4), all
    // counter-clockwise seen from +z.
    plate.indices = {0, 1, 2, 0, 2, 3, 3, 2, 4};
    scene->meshes.push_back(plate);
    KOVScenePolyline outline;
    outline.points = {
        {-5.f, -3.f, 0.f}, {5.f, -3.f, 0.f}, {5.f, 3.f, 0.f}, {0.f, 4.f, 0.f}, {-5.f, 3.f, 0.f}};
    // The last point is joined to the first, so five points give five sides.
    outline.closed = true;
    outline.widthPixels = 3.f;
    scene->polylines.push_back(outline);
    KOVScenePolyline axis;
    axis.points = {{-5.f, 0.f, 0.f}, {5.f, 0.f, 0.f}};
    axis.color = Rgb(0.8f, 0.f, 0.f);
    scene->polylines.push_back(axis);
    KOVSceneLabel label;
    label.anchor = {-0.4f, 0.1f, 0.f};
    label.text = "A-A";
    scene->labels.push_back(label);
    return scene;
}

// The caller owns the reference that comes with the new camera and has to release it. The scene
// must not be empty, because the camera is framed on its bounds.
KOV3DViewpoint* MakePartCamera(KOVScene* scene, int projection) {
    auto* camera = new KOV3DViewpoint();
    camera->SetProjectionType(projection);
    camera->SetScene(scene);
    KOVMathPointf lo, hi;
    scene->GetBounds(lo, hi);
    camera->FrameBox(lo, hi, KOVMathDirectionf(-0.4f, 0.5f, -1.f), KOVMathDirectionf(0.f, 1.f, 0.f));
    return camera;
}

KOV2DViewpoint* MakeDrawingCamera(KOVScene* scene) {
    auto* camera = new KOV2DViewpoint();
    camera->SetScene(scene);
    // 0.5 is the middle of the drawing's height, from -3 to 4; the base height of 9 is its 7 units
    // and 2 to spare.
    camera->SetOrigin(KOVMathPoint2Df(0.f, 0.5f));
    camera->SetBaseHeight(9.f);
    return camera;
}

bool KOVTestHasOpenGL() {
    // Tried once, on a 4 x 4 viewer, and kept for the rest of the program, a failure as well as a
    // success.
    static const bool available = [] {
        KOVViewer* viewer = KOVViewer::Create(4, 4);
        if (!viewer)
            return false;
        viewer->Release();
        return true;
    }();
    return available;
}

KOVTestViewer::KOVTestViewer(int width, int height, KOVTestLayout layout, int projection)
    : _width(width), _height(height), _viewer(KOVViewer::Create(width, height)), _part(MakePartScene()),
      _drawing(MakeDrawingScene()) {
    // With no viewer the object stays without viewpoints, so a test has to know that OpenGL is
    // there before it draws.
    if (!_viewer)
        return;
    _viewer->MakeCurrent();
    // Halves are rounded down and the second part takes what is left: a width of 101 splits into
    // 50 and 51, with no column left over.
    const int hw = width / 2, hh = height / 2;
    // Each call makes a new camera; all of them show the same part scene.
    auto part = [&] { return MakePartCamera(_part.get(), projection); };
    switch (layout) {
    case KOVTestLayout::Single:
        Add(part(), 0, 0, width, height);
        break;
    case KOVTestLayout::Single2D:
        Add(MakeDrawingCamera(_drawing.get()), 0, 0, width, height);
        break;
    case KOVTestLayout::SideBySide:
        Add(part(), 0, 0, hw, height);
        Add(part(), hw, 0, width - hw, height);
        break;
    case KOVTestLayout::Stacked:
        Add(part(), 0, hh, width, height - hh);
        Add(part(), 0, 0, width, hh);
        break;
    case KOVTestLayout::Grid2x2:
        Add(part(), 0, hh, hw, height - hh);
        Add(part(), hw, hh, width - hw, height - hh);
        Add(part(), 0, 0, hw, hh);
        Add(part(), hw, 0, width - hw, hh);
        break;
    case KOVTestLayout::Mixed3D2D:
        Add(part(), 0, 0, hw, height);
        Add(MakeDrawingCamera(_drawing.get()), hw, 0, width - hw, height);
        break;
    }
}

// Keeps the creation reference in _viewpoints for the destructor to release, and the rectangle in
// _placed for RenderDirect to scale.
void KOVTestViewer::Add(KOVViewpoint* viewpoint, int x, int y, int w, int h) {
    _viewer->AddViewpoint(viewpoint, x, y, w, h);
    _viewpoints.push_back(viewpoint);
    _placed.push_back({viewpoint, x, y, w, h});
}

KOVTestViewer::~KOVTestViewer() {
    // The viewer goes first, while the viewpoints it was given are still held here.
    _viewer.Reset();
    for (KOVViewpoint* viewpoint : _viewpoints)
        viewpoint->Release();
}

namespace {

// One viewpoint drawn alone into a new w x h picture, with a uniform white background and label
// blanking as a capture draws, its pixels `pixelScale` times as wide as high.
KOVRef<KOVPixelImage> RenderAlone(const KOVViewpoint& viewpoint, int w, int h, double pixelScale,
                                  float screenSizeScale) {
    KOVRef<KOVViewer> direct(KOVViewer::Create(w, h));
    if (!direct)
        return nullptr;
    // A clone, so that the viewpoint of the window is neither put into a second viewer nor changed
    // by this drawing.
    KOVViewpoint* copy = viewpoint.FullClone();
    direct->AddViewpoint(copy, 0, 0, w, h);
    KOVSupport* support = direct->GetSupport();
    KOVRef<KOVVisInfiniteEnvPrintOverload> white(KOVVisInfiniteEnvPrintOverload::Create());
    white->SetUniformBackgroundMode(255, 255, 255, 255);
    support->SetBackgroundOverload(white.get());
    support->SetBlankingPolygonMode(1);
    support->SetNbJitteringSamples(0);
    support->SetSecondProjectionParameter(static_cast<float>(pixelScale));
    support->SetScreenSizeScale(screenSizeScale);
    // Drawn into an image of its own, the way a capture draws, not through the window.
    KOVRef<KOVPixelImage> picture(new KOVPixelImage(w, h, KOVPixelFormatRGBA));
    if (KOVSupport* offscreen = createSupport(support, picture.get(), nullptr, 1)) {
        offscreen->Draw();
        offscreen->Release();
    }
    // The same order as in the test viewer's destructor: the viewer first, then the reference to
    // its viewpoint.
    direct.Reset();
    copy->Release();
    return picture;
}

} // namespace

KOVRef<KOVPixelImage> KOVTestViewer::RenderDirect(int width, int height, int format,
                                                  float screenSizeScale) const {
    KOVRef<KOVPixelImage> picture(new KOVPixelImage(width, height, KOVPixelFormatRGBA));
    if (picture->GetFormat() == KOVPixelFormatFailed)
        return nullptr;
    // Whatever no viewpoint covers stays zero in all four channels.
    std::memset(picture->GetPixelsToModify(), 0, picture->GetByteCount());
    for (const Placed& p : _placed) {
        // Each viewpoint fills its part of the picture, edges rounded down, and shows there what
        // it shows in the window, stretched when the part is in other proportions.
        const int64_t x0 = int64_t(p.x) * width / _width, x1 = int64_t(p.x + p.w) * width / _width;
        // Both edges are scaled and rounded, not the size, so neighbours meet without a gap or an
        // overlap. A window 101 wide drawn 50 wide turns parts 0 to 50 and 50 to 101 into 0 to 24
        // and 24 to 50. The products are 64-bit, so that large pictures do not overflow an int.
        const int64_t y0 = int64_t(p.y) * height / _height, y1 = int64_t(p.y + p.h) * height / _height;
        const int w = int(x1 - x0), h = int(y1 - y0);
        if (w < 1 || h < 1)
            continue;
        // How much more the part is stretched across than up: 100 x 100 drawn as 200 x 100 gives
        // 2, and equal scaling gives 1.
        const double pixelScale = (double(w) / p.w) / (double(h) / p.h);
        KOVRef<KOVPixelImage> part = RenderAlone(*p.viewpoint, w, h, pixelScale, screenSizeScale);
        if (!part)
            return nullptr;
        // Line by line, because a line of the part is w pixels long and one of the picture
        // `width`.
        for (int line = 0; line < h; ++line)
            std::memcpy(picture->GetPixelsToModify() + (size_t(y0 + line) * width + size_t(x0)) * 4,
                        part->GetPixelsToRead() + size_t(line) * w * 4, size_t(w) * 4);
    }
    // Converted only at the end, since the parts are pasted as four bytes a pixel.
    if (format != KOVPixelFormatRGBA)
        picture->ChangeFormat(format);
    return picture;
}

KOVRef<KOVPixelImage> KOVTestViewer::DrawWindow() const {
    KOVSupport* support = _viewer->GetSupport();
    support->Draw();
    KOVPixelImage* target = support->GetTarget();
    if (!target)
        return nullptr;
    KOVRef<KOVPixelImage> copy(target->CreateSubImage(0, 0, target->GetWidth(), target->GetHeight()));
    return copy;
}

KOVRef<KOVPixelImage> CropFromTop(const KOVPixelImage& image, int x0, int y0, int x1, int y1) {
    const int h = image.GetHeight();
    return KOVRef<KOVPixelImage>(image.CreateSubImage(x0, h - y1, x1, h - y0));
}

void KOVCaptureTest::SetUp() {
    if (!KOVTestHasOpenGL())
        KOV_NO_GL_DEVICE("");
    // Counted after the OpenGL probe, so that whatever the probe leaves alive is not charged to
    // the test.
    _liveObjects = static_cast<long>(KOVBaseUnknown::GetLiveObjectCount());
}

void KOVCaptureTest::TearDown() {
    // gtest runs TearDown even when SetUp ended early, and then there may be no starting count to
    // compare with.
    if (!KOVTestHasOpenGL())
        return;
    EXPECT_EQ(static_cast<long>(KOVBaseUnknown::GetLiveObjectCount()), _liveObjects)
        << "platform objects left alive by the test";
}

void KOVNullBackendTest::SetUp() {
    // Set before counting and taken back after the comparison in TearDown, so that changing the
    // backend does not alter the difference.
    KOVSetVisBackend(KOVGetNullVisBackend());
    _liveObjects = static_cast<long>(KOVBaseUnknown::GetLiveObjectCount());
}

void KOVNullBackendTest::TearDown() {
    EXPECT_EQ(static_cast<long>(KOVBaseUnknown::GetLiveObjectCount()), _liveObjects)
        << "platform objects left alive by the test";
    KOVSetVisBackend(nullptr);
}

KOVRef<KOVPixelImage> AssembleTiles(KOVPixelImage* const* tiles, int columns, int rows, int width,
                                    int height) {
    if (columns < 1 || rows < 1 || !tiles[0])
        return nullptr;
    const int format = tiles[0]->GetFormat();
    KOVRef<KOVPixelImage> picture(new KOVPixelImage(width, height, format));
    const int b = picture->GetBytesPerPixel();
    int line = 0;
    for (int r = 0; r < rows; ++r) {
        int column = 0, rowHeight = 0;
        for (int c = 0; c < columns; ++c) {
            const KOVPixelImage* tile = tiles[r * columns + c];
            if (!tile || tile->GetFormat() != format)
                return nullptr;
            const int tw = tile->GetWidth(), th = tile->GetHeight();
            // Checked before copying, so no tile is written past the picture, and tiles of one row
            // must be equally high.
            if (column + tw > width || line + th > height || (c > 0 && th != rowHeight))
                return nullptr;
            rowHeight = th;
            for (int k = 0; k < th; ++k)
                std::memcpy(picture->GetPixelsToModify() + (size_t(line + k) * width + column) * b,
                            tile->GetPixelsToRead() + size_t(k) * tw * b, size_t(tw) * b);
            column += tw;
        }
        // A row that stops short would leave a gap: for a width of 100, tiles of 64 and 36 pass
        // and 64 and 30 do not.
        if (column != width)
            return nullptr;
        line += rowHeight;
    }
    return line == height ? std::move(picture) : nullptr;
}

std::vector<int>& ProgressRecorder::Values() {
    // One list for the whole program; values of an earlier test stay in it until someone clears
    // it.
    static std::vector<int> values;
    return values;
}

namespace {

// Flattens a camera into numbers that can be compared with ==. A viewpoint that is not a 3D one is
// taken to be a 2D one, so no third kind may be passed.
std::vector<float> CameraValues(KOVViewpoint* vp) {
    std::vector<float> v{vp->GetZoom()};
    if (vp->IsAKindOf(KOV3DViewpoint::ClassName())) {
        auto* v3 = static_cast<KOV3DViewpoint*>(vp);
        const KOVMathPointf o = v3->GetOrigin();
        const KOVMathDirectionf s = v3->GetSightDirection(), d = v3->GetProjectionDirection();
        v.insert(v.end(), {o.x, o.y, o.z, s.x, s.y, s.z, d.x, d.y, d.z, float(v3->HasProjectionDirection())});
    } else {
        auto* v2 = static_cast<KOV2DViewpoint*>(vp);
        v.insert(v.end(),
                 {v2->GetOrigin().x, v2->GetOrigin().y, float(v2->GetAnchor()), float(v2->GetZoomType())});
    }
    return v;
}

} // namespace

// The support order is kept as pointers, so two states can only be equal when they come from the
// same viewer.
ViewerState StateOf(const KOVTestViewer& view) {
    ViewerState state;
    KOVSupport* support = view.Viewer()->GetSupport();
    for (int i = 0; i < support->GetViewpointCount(); ++i)
        state.supportOrder.push_back(support->GetViewpoint(i));
    for (KOVViewpoint* vp : view.Viewpoints()) {
        state.cameras.push_back(CameraValues(vp));
        int x, y, w, h;
        vp->GetGLViewport(x, y, w, h);
        state.viewports.push_back({x, y, w, h});
    }
    return state;
}

// Floats are compared exactly: a camera has to get its very values back, not ones computed anew
// that come close.
void ExpectSameState(const ViewerState& a, const ViewerState& b) {
    EXPECT_EQ(a.supportOrder, b.supportOrder);
    EXPECT_EQ(a.cameras, b.cameras);
    EXPECT_EQ(a.viewports, b.viewports);
}
