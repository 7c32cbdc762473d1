#include "KOVViewFraming.h"

#include "KOV3DViewpoint.h"
#include "KOVFileExtension.h"
#include "KOVScene.h"
#include "KOVStripPool.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Share of the limiting side the outline fills at zoom 1: room for the edges' width and the
// eye, as CAD viewers' "fit all" leaves.
constexpr double FillShare = 0.9;

// Turns a z-up direction into the same direction for a model of the given up axis: a proper
// rotation taking z to the up axis and the z-up front sight (+y) to the other axis' front.
KOVMathDirectionf FromZUp(const KOVMathDirectionf& d, char up) {
    if (up == 'y')
        return {d.x, d.z, -d.y};
    if (up == 'x')
        return {d.z, d.x, d.y};
    return d;
}

double Dot(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Extent of the points in the picture plane of the camera: at unit distance (perspective) or
// in model units (parallel), relative to the camera's axis.
struct Extent {
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;

    void Include(const Extent& other) {
        xmin = std::min(xmin, other.xmin);
        xmax = std::max(xmax, other.xmax);
        ymin = std::min(ymin, other.ymin);
        ymax = std::max(ymax, other.ymax);
    }
    void Include(const KOV3DPictureFrame& frame, double px, double py, double pz) {
        const double d[3] = {px - frame.origin[0], py - frame.origin[1], pz - frame.origin[2]};
        double x = Dot(d, frame.right), y = Dot(d, frame.up);
        if (frame.perspective) {
            const double depth = Dot(d, frame.forward);
            if (depth <= 0.)
                return;
            x /= depth;
            y /= depth;
        }
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    void Include(const KOV3DPictureFrame& frame, const KOVMathPointf& p) { Include(frame, p.x, p.y, p.z); }
};

// Vertices per thread below which projecting on more threads costs more than it saves.
constexpr size_t kVerticesPerThread = 1u << 17;

Extent ProjectVertices(const KOV3DPictureFrame& frame, const float* xyz, size_t count) {
    Extent extent;
    for (size_t i = 0; i < count; ++i, xyz += 3)
        extent.Include(frame, xyz[0], xyz[1], xyz[2]);
    return extent;
}

// A mesh's vertices, in slices on several threads when it is large: framing projects every
// vertex of the scene a few times.
Extent ProjectMesh(const KOV3DPictureFrame& frame, const std::vector<float>& positions) {
    const size_t count = positions.size() / 3;
    const size_t slices =
        std::clamp<size_t>(count / kVerticesPerThread, 1, static_cast<size_t>(KOVAllowedCores()));
    const size_t perSlice = (count + slices - 1) / slices;
    std::vector<Extent> parts(slices);
    auto project = [&](size_t s) {
        const size_t first = s * perSlice;
        if (first < count)
            parts[s] =
                ProjectVertices(frame, positions.data() + 3 * first, std::min(perSlice, count - first));
    };
    std::vector<std::thread> workers;
    size_t started = 1;
    try {
        for (; started < slices; ++started)
            workers.emplace_back(project, started);
    } catch (const std::system_error&) {
        // Fewer threads than asked: this one projects the slices left over.
    }
    project(0);
    for (size_t s = started; s < slices; ++s)
        project(s);
    for (std::thread& worker : workers)
        worker.join();
    Extent extent;
    for (const Extent& part : parts)
        extent.Include(part);
    return extent;
}

// Every point the scene draws: mesh vertices, polyline points, points and label anchors.
Extent Project(const KOV3DViewpoint& viewpoint, const KOVScene& scene) {
    const KOV3DPictureFrame frame = viewpoint.GetPictureFrame();
    Extent extent;
    for (const KOVSceneMesh& mesh : scene.meshes)
        extent.Include(ProjectMesh(frame, mesh.positions));
    for (const KOVScenePolyline& line : scene.polylines)
        for (const KOVMathPointf& p : line.points)
            extent.Include(frame, p);
    for (const KOVScenePoint& point : scene.points)
        extent.Include(frame, point.position);
    for (const KOVSceneLabel& label : scene.labels)
        extent.Include(frame, label.anchor);
    return extent;
}

// Moves the camera across its axis so that the extent's centre lies on it; for perspective at
// the distance of the focus, where the sideways move shifts the picture by that much.
void Centre(KOV3DViewpoint& viewpoint, const Extent& extent) {
    const KOV3DPictureFrame frame = viewpoint.GetPictureFrame();
    const double scale = frame.perspective ? viewpoint.GetFocusDistance() : 1.;
    const double cx = 0.5 * (extent.xmin + extent.xmax) * scale,
                 cy = 0.5 * (extent.ymin + extent.ymax) * scale;
    const KOVMathPointf o = viewpoint.GetOrigin();
    viewpoint.SetOrigin({static_cast<float>(o.x + cx * frame.right[0] + cy * frame.up[0]),
                         static_cast<float>(o.y + cx * frame.right[1] + cy * frame.up[1]),
                         static_cast<float>(o.z + cx * frame.right[2] + cy * frame.up[2])});
}

// A label's size in pixels, roughly: the font's average advance is about 0.6 of its height,
// and the blanking box adds two pixels a side.
void LabelPixels(const KOVSceneLabel& label, double& width, double& height) {
    size_t characters = 0;
    for (unsigned char c : label.text)
        characters += (c & 0xC0) != 0x80;
    width = 0.6 * label.pixelHeight * static_cast<double>(characters) + 4.;
    height = label.pixelHeight + 4.;
}

// Where a label's anchor lands in the picture plane, and its size in pixels; false when the
// anchor lies behind the eye.
bool PlaceLabel(const KOV3DViewpoint& viewpoint, const KOVSceneLabel& label, Extent& at, double& width,
                double& height) {
    at.Include(viewpoint.GetPictureFrame(), label.anchor);
    if (at.xmax < at.xmin)
        return false;
    LabelPixels(label, width, height);
    return true;
}

// Smallest half-height (picture-plane units) at which the points lie within the share of the
// picture the outline fills, and every label, drawn from its anchor to the right and up at its
// pixel size, too.
double NeededHalfHeight(const KOV3DViewpoint& viewpoint, const KOVScene& scene, const Extent& points,
                        double aspect, int pixelHeight) {
    double needed = std::max(std::max(-points.ymin, points.ymax) / FillShare,
                             std::max(-points.xmin, points.xmax) / (FillShare * aspect));
    const double perPixel =
        2. / std::max(pixelHeight, 1); // picture-plane units per pixel, per unit half-height
    for (const KOVSceneLabel& label : scene.labels) {
        Extent at;
        double width = 0., height = 0.;
        if (!PlaceLabel(viewpoint, label, at, width, height))
            continue;
        const double room[2] = {FillShare * aspect - width * perPixel, FillShare - height * perPixel};
        const double reach[2] = {at.xmax, at.ymax};
        for (int axis = 0; axis < 2; ++axis)
            if (reach[axis] > 0. && room[axis] > 0.)
                needed = std::max(needed, reach[axis] / room[axis]);
    }
    return needed;
}

// The points' extent grown by the labels' boxes as they are drawn at half-height t.
Extent WithLabels(const KOV3DViewpoint& viewpoint, const KOVScene& scene, Extent extent, double t,
                  int pixelHeight) {
    const double perPixel = 2. * t / std::max(pixelHeight, 1);
    for (const KOVSceneLabel& label : scene.labels) {
        Extent at;
        double width = 0., height = 0.;
        if (!PlaceLabel(viewpoint, label, at, width, height))
            continue;
        extent.xmax = std::max(extent.xmax, at.xmax + width * perPixel);
        extent.ymax = std::max(extent.ymax, at.ymax + height * perPixel);
    }
    return extent;
}

} // namespace

KOVScene* KOVSceneTurnedToZUp(const KOVScene& scene, char up) {
    // The inverse of FromZUp: model coordinates to z-up ones.
    auto turn = [up](float& x, float& y, float& z) {
        const float px = x, py = y, pz = z;
        if (up == 'y') {
            x = px, y = -pz, z = py;
        } else if (up == 'x') {
            x = py, y = pz, z = px;
        }
    };
    auto* turned = new KOVScene();
    turned->meshes = scene.meshes;
    turned->polylines = scene.polylines;
    turned->points = scene.points;
    turned->labels = scene.labels;
    for (KOVSceneMesh& mesh : turned->meshes) {
        for (size_t i = 0; i + 2 < mesh.positions.size(); i += 3)
            turn(mesh.positions[i], mesh.positions[i + 1], mesh.positions[i + 2]);
        for (size_t i = 0; i + 2 < mesh.normals.size(); i += 3)
            turn(mesh.normals[i], mesh.normals[i + 1], mesh.normals[i + 2]);
    }
    for (KOVScenePolyline& line : turned->polylines) {
        for (KOVMathPointf& p : line.points)
            turn(p.x, p.y, p.z);
        for (KOVMathPointf& n : line.faceNormals)
            turn(n.x, n.y, n.z);
    }
    for (KOVScenePoint& point : turned->points)
        turn(point.position.x, point.position.y, point.position.z);
    for (KOVSceneLabel& label : turned->labels)
        turn(label.anchor.x, label.anchor.y, label.anchor.z);
    return turned;
}

KOVPresetView KOVPresetViewOf(const std::string& view, char up) {
    const KOVMathDirectionf zUp(0.f, 0.f, 1.f);
    KOVPresetView z{{-1.f, 1.f, -1.f}, zUp}; // iso: from front right, above
    if (view == "front")
        z = {{0.f, 1.f, 0.f}, zUp};
    else if (view == "back")
        z = {{0.f, -1.f, 0.f}, zUp};
    else if (view == "left")
        z = {{1.f, 0.f, 0.f}, zUp};
    else if (view == "right")
        z = {{-1.f, 0.f, 0.f}, zUp};
    else if (view == "top")
        z = {{0.f, 0.f, -1.f}, {0.f, 1.f, 0.f}};
    else if (view == "bottom")
        z = {{0.f, 0.f, 1.f}, {0.f, -1.f, 0.f}};
    return {FromZUp(z.sight, up), FromZUp(z.up, up)};
}

char KOVDefaultUpAxis(const std::string& path) {
    for (const char* yUp : {".gltf", ".glb", ".obj", ".3ds", ".fbx", ".dae", ".blend"})
        if (KOVHasExtension(path, yUp))
            return 'y';
    return 'z';
}

bool KOVFrameScene(KOV3DViewpoint& viewpoint, const KOVScene& scene, const KOVPresetView& view,
                   int pixelWidth, int pixelHeight, double zoom) {
    const double aspect = static_cast<double>(pixelWidth) / std::max(pixelHeight, 1);
    KOVMathPointf min, max;
    if (!scene.GetBounds(min, max))
        return false;
    // The bounding sphere sets the distance, so that the eye stays outside the model.
    viewpoint.FrameBox(min, max, view.sight, view.up);
    // Perspective: a sideways move changes the projection a little; a second round settles it.
    for (int round = 0; round < 2; ++round)
        Centre(viewpoint, Project(viewpoint, scene));
    double needed = NeededHalfHeight(viewpoint, scene, Project(viewpoint, scene), aspect, pixelHeight);
    // Labels reach out to one side: centre what is drawn, labels included, then fit again.
    for (int round = 0; round < 2 && !scene.labels.empty() && needed > 0. && std::isfinite(needed); ++round) {
        Centre(viewpoint, WithLabels(viewpoint, scene, Project(viewpoint, scene), needed, pixelHeight));
        needed = NeededHalfHeight(viewpoint, scene, Project(viewpoint, scene), aspect, pixelHeight);
    }
    if (!(needed > 0.) || !std::isfinite(needed))
        return true;
    const double tanHalf = std::tan(0.5 * static_cast<double>(viewpoint.GetFieldAngle()));
    // Visible half-height: tan(A/2) / Z at unit distance, F tan(A/2) / Z for parallel.
    const double zoomOne = viewpoint.GetProjectionType() == KOV3DViewpoint::Perspective
                               ? tanHalf / needed
                               : static_cast<double>(viewpoint.GetFocusDistance()) * tanHalf / needed;
    viewpoint.SetZoom(static_cast<float>(zoomOne * zoom));
    return true;
}
