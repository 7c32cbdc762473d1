/*
 * Builds the demo scenes in code: a flange as a mesh with edges and labels, the same flange as a
 * flat drawing, and a wavy terrain grid. The Flange struct is the one source of sizes and segment
 * counts, so mesh, edge lines, labels and drawing stay in step when a size changes. DemoPartModel
 * holds the flange scene and rebuilds it with more segments when a requested resolution needs
 * them. Its factor comes from SegmentFactorFor, which measures against the unscaled Flange, and
 * goes to KOVCreateDemoPart, which scales the segment counts and leaves the dimensions alone.
 */
#include "KOVDemoPart.h"

#include "KOVMeshBuilder.h"
#include "KOVMeshedModel.h"
#include "KOVScene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

// Dimensions of the flange in millimetres.
struct Flange {
    float boreRadius = 11.f;
    float hubRadius = 22.f;
    float outerRadius = 55.f;
    float thickness = 12.f;   // of the disc
    float hubTop = 30.f;      // height of the hub's top face
    float outerChamfer = 2.f; // on the disc's top outer edge
    float hubChamfer = 1.5f;  // on the hub's top outer edge
    float boreChamfer = 1.f;  // on the bore's top edge
    // AddHoledAnnulus divides the face rings' segments by this count in whole numbers, so outer,
    // hub and bore segments must stay multiples of it: 144, 72 and 48 give 24, 12 and 8 per
    // sector.
    int holeCount = 6;
    float holeRadius = 4.5f;
    float pitchRadius = 38.5f;
    // Segments per full turn; the face rings are multiples of holeCount so that every sector
    // of a holed face meets its neighbours and the walls at the same vertices.
    int outerSegments = 144;
    int hubSegments = 72;
    int boreSegments = 48;
    // This one need not be a multiple of holeCount, as each hole lies whole inside one sector and
    // is stitched to the outline by angle.
    int holeSegments = 32;

    Flange() = default;
    // One factor scales all the counts, which keeps the face rings multiples of holeCount whatever
    // the factor.
    explicit Flange(int segmentFactor) {
        outerSegments *= segmentFactor;
        hubSegments *= segmentFactor;
        boreSegments *= segmentFactor;
        holeSegments *= segmentFactor;
    }
};

// A part's finest mesh: beyond this many times the window's segments a circle is finer than
// any picture this tool makes needs.
constexpr int kMostSegmentFactor = 4096;

const KOVColor kEdgeColour{0.08f, 0.09f, 0.11f, 1.f};
const KOVColor kDimensionColour{0.05f, 0.2f, 0.55f, 1.f};
const KOVColor kCentreLineColour{0.55f, 0.1f, 0.1f, 1.f};

// Angle of sample k of n: the same integers always give the same float, so rings sampled by
// different surfaces meet exactly.
float Angle(int k, int n) {
    return 2.f * kPi * static_cast<float>(k) / static_cast<float>(n);
}

KOVMathPointf OnCircle(float cx, float cy, float radius, float angle, float z) {
    return {cx + radius * std::cos(angle), cy + radius * std::sin(angle), z};
}

// A surface of revolution about the vertical axis through (cx, cy), between the profile points
// (r0, z0) and (r1, z1); `outward` picks the side its normal points to (away from the axis, or
// towards it for holes).
void AddRevolvedBand(KOVMeshBuilder& builder, float cx, float cy, float r0, float z0, float r1, float z1,
                     int segments, bool outward) {
    // Profile normal: the tangent (dr, dz) turned by a quarter turn, then put on the asked side.
    float nr = z1 - z0, nz = -(r1 - r0);
    // For a wall with r0 = r1 = 11 from z 0 to 29, nr is 29; as the bore is not outward it becomes
    // -29 and points at the axis. The bore's chamfer runs downwards, so its nr is already negative
    // and stays. A profile without height has nr = 0 and no side to choose, so flat faces go
    // through the annulus functions.
    if ((nr > 0.f) != outward) {
        nr = -nr;
        nz = -nz;
    }
    // The band adds vertices of its own instead of sharing its neighbours', so shading is smooth
    // round the axis while the corner between two bands stays sharp. The normals are passed on
    // without being scaled to unit length.
    std::vector<uint32_t> lower, upper;
    for (int k = 0; k < segments; ++k) {
        const float a = Angle(k, segments);
        const KOVMathVectorf normal(nr * std::cos(a), nr * std::sin(a), nz);
        lower.push_back(builder.AddVertex(OnCircle(cx, cy, r0, a, z0), normal));
        upper.push_back(builder.AddVertex(OnCircle(cx, cy, r1, a, z1), normal));
    }
    builder.AddRingStrip(lower, upper);
}

// A flat annulus at height z facing up or down.
void AddAnnulus(KOVMeshBuilder& builder, float innerRadius, float outerRadius, float z, int segments,
                bool up) {
    // The direction changes the normal alone; the rings are built in the same order for both.
    const KOVMathVectorf normal(0.f, 0.f, up ? 1.f : -1.f);
    std::vector<uint32_t> inner, outer;
    for (int k = 0; k < segments; ++k) {
        inner.push_back(builder.AddVertex(OnCircle(0.f, 0.f, innerRadius, Angle(k, segments), z), normal));
        outer.push_back(builder.AddVertex(OnCircle(0.f, 0.f, outerRadius, Angle(k, segments), z), normal));
    }
    builder.AddRingStrip(inner, outer);
}

// A flat annulus with the bolt holes cut out. Each hole sits in the middle of its own annular
// sector, which is star-shaped about the hole's centre, so the sector's outline and the hole's
// circle can be stitched together by their angles about that centre.
void AddHoledAnnulus(KOVMeshBuilder& builder, const Flange& f, float innerRadius, int innerSegments,
                     float outerRadius, int outerSegments, float z, bool up) {
    const KOVMathVectorf normal(0.f, 0.f, up ? 1.f : -1.f);
    // For the underside, 48 bore segments and 144 outer ones give 8 and 24 steps in each of the 6
    // sectors.
    const int innerPerSector = innerSegments / f.holeCount, outerPerSector = outerSegments / f.holeCount;
    constexpr int radialSteps = 4;
    for (int s = 0; s < f.holeCount; ++s) {
        const float a0 = Angle(s, f.holeCount), a1 = Angle(s + 1, f.holeCount);
        const float holeAngle = 0.5f * (a0 + a1);
        const float hx = f.pitchRadius * std::cos(holeAngle), hy = f.pitchRadius * std::sin(holeAngle);

        // The outline runs anticlockwise: out along a0, round the outer arc, in along a1 and back
        // round the inner arc. Each of the four runs stops one step short, because the next one
        // starts at that corner, so no point comes twice. The underside has 4 + 24 + 4 + 8 = 40
        // points.
        std::vector<KOVMathPointf> outline;
        for (int k = 0; k < radialSteps; ++k) // out along the first radial edge
            outline.push_back(
                OnCircle(0.f, 0.f, innerRadius + (outerRadius - innerRadius) * k / radialSteps, a0, z));
        for (int k = 0; k < outerPerSector; ++k)
            outline.push_back(
                OnCircle(0.f, 0.f, outerRadius, Angle(s * outerPerSector + k, outerSegments), z));
        for (int k = 0; k < radialSteps; ++k) // back in along the second
            outline.push_back(
                OnCircle(0.f, 0.f, outerRadius - (outerRadius - innerRadius) * k / radialSteps, a1, z));
        // Counts down from the a1 corner to k = 1; k = 0 is the corner where the outline began.
        for (int k = innerPerSector; k > 0; --k)
            outline.push_back(
                OnCircle(0.f, 0.f, innerRadius, Angle(s * innerPerSector + k, innerSegments), z));

        std::vector<uint32_t> outer, hole;
        std::vector<float> outerAngles, holeAngles;
        for (const KOVMathPointf& p : outline) {
            outer.push_back(builder.AddVertex(p, normal));
            // Angles are taken about the hole's centre, not the part's, since that is the point
            // both loops go round.
            outerAngles.push_back(std::atan2(p.y - hy, p.x - hx));
        }
        for (int k = 0; k < f.holeSegments; ++k) {
            const float a = Angle(k, f.holeSegments);
            hole.push_back(builder.AddVertex(OnCircle(hx, hy, f.holeRadius, a, z), normal));
            // Brings the angle into the range atan2 gave the outline, -pi to pi, so that the two
            // lists compare: sample 24 of 32 lies at 3/2 pi and becomes -pi/2.
            holeAngles.push_back(std::atan2(std::sin(a), std::cos(a)));
        }
        builder.StitchRings(hole, holeAngles, outer, outerAngles);
    }
}

KOVMathPointf HoleCentre(const Flange& f, int s) {
    // The middle of sector s, worked out as in AddHoledAnnulus. The two must agree, or the hole
    // walls and edge circles would leave the openings cut in the faces. With 6 holes, the first
    // sits at 30 degrees, near (33.3, 19.25).
    const float a = 0.5f * (Angle(s, f.holeCount) + Angle(s + 1, f.holeCount));
    return {f.pitchRadius * std::cos(a), f.pitchRadius * std::sin(a), 0.f};
}

KOVScenePolyline Circle(float cx, float cy, float radius, float z, int segments, float width,
                        const KOVColor& colour) {
    KOVScenePolyline line;
    for (int k = 0; k < segments; ++k)
        line.points.push_back(OnCircle(cx, cy, radius, Angle(k, segments), z));
    // Closing the line draws the last segment, so the first point is not repeated.
    line.closed = true;
    line.widthPixels = width;
    line.color = colour;
    return line;
}

KOVScenePolyline Segment(const KOVMathPointf& a, const KOVMathPointf& b, float width,
                         const KOVColor& colour) {
    KOVScenePolyline line;
    line.points = {a, b};
    line.widthPixels = width;
    line.color = colour;
    return line;
}

KOVSceneLabel Label(const KOVMathPointf& anchor, const std::string& text, const KOVColor& colour) {
    KOVSceneLabel label;
    label.anchor = anchor;
    label.text = text;
    label.pixelHeight = 14.f;
    label.color = colour;
    return label;
}

void AddFlangeMesh(KOVScene& scene, const Flange& f) {
    KOVSceneMesh mesh;
    mesh.color = {0.62f, 0.65f, 0.70f, 1.f};
    KOVMeshBuilder b(mesh);
    // The surfaces follow the profile from the underside up the outside and back down the bore:
    // the rim wall ends at z 10, its chamfer narrows the radius from 55 to 53 at z 12, the hub
    // wall rises to 28.5 and its chamfer reaches radius 20.5 at z 30. Where two surfaces meet,
    // both calls must be given the same radius and height, so a changed chamfer has to reach both.
    const float discTop = f.thickness, hubTop = f.hubTop;
    AddHoledAnnulus(b, f, f.boreRadius, f.boreSegments, f.outerRadius, f.outerSegments, 0.f, false);
    AddRevolvedBand(b, 0.f, 0.f, f.outerRadius, 0.f, f.outerRadius, discTop - f.outerChamfer, f.outerSegments,
                    true);
    AddRevolvedBand(b, 0.f, 0.f, f.outerRadius, discTop - f.outerChamfer, f.outerRadius - f.outerChamfer,
                    discTop, f.outerSegments, true);
    // The outer ring is the chamfer's upper circle, not the full rim. The holes span radii 34 to
    // 43 and must stay between the hub at 22 and this ring at 53, or the sector outline would no
    // longer enclose them.
    AddHoledAnnulus(b, f, f.hubRadius, f.hubSegments, f.outerRadius - f.outerChamfer, f.outerSegments,
                    discTop, true);
    AddRevolvedBand(b, 0.f, 0.f, f.hubRadius, discTop, f.hubRadius, hubTop - f.hubChamfer, f.hubSegments,
                    true);
    AddRevolvedBand(b, 0.f, 0.f, f.hubRadius, hubTop - f.hubChamfer, f.hubRadius - f.hubChamfer, hubTop,
                    f.hubSegments, true);
    AddAnnulus(b, f.boreRadius + f.boreChamfer, f.hubRadius - f.hubChamfer, hubTop, f.hubSegments, true);
    AddRevolvedBand(b, 0.f, 0.f, f.boreRadius + f.boreChamfer, hubTop, f.boreRadius, hubTop - f.boreChamfer,
                    f.boreSegments, false);
    AddRevolvedBand(b, 0.f, 0.f, f.boreRadius, 0.f, f.boreRadius, hubTop - f.boreChamfer, f.boreSegments,
                    false);
    // The faces only leave openings; these walls, facing inwards, turn them into holes through the
    // disc.
    for (int s = 0; s < f.holeCount; ++s) {
        const KOVMathPointf c = HoleCentre(f, s);
        AddRevolvedBand(b, c.x, c.y, f.holeRadius, 0.f, f.holeRadius, discTop, f.holeSegments, false);
    }
    // The builder writes into this mesh, so it is moved out only after the last surface has been
    // added.
    scene.meshes.push_back(std::move(mesh));
}

// The circles where two surfaces of the part meet, as a CAD view draws them.
void AddFeatureEdges(KOVScene& scene, const Flange& f) {
    // Each circle takes radius, height and segment count from the wall or chamfer it bounds, so
    // its points fall on that band's vertices and the line does not cut across the facets. A new
    // surface in AddFlangeMesh needs its circles added here by hand.
    const float w = 1.5f;
    auto& lines = scene.polylines;
    lines.push_back(Circle(0, 0, f.outerRadius, 0.f, f.outerSegments, w, kEdgeColour));
    lines.push_back(Circle(0, 0, f.boreRadius, 0.f, f.boreSegments, w, kEdgeColour));
    lines.push_back(
        Circle(0, 0, f.outerRadius, f.thickness - f.outerChamfer, f.outerSegments, w, kEdgeColour));
    lines.push_back(
        Circle(0, 0, f.outerRadius - f.outerChamfer, f.thickness, f.outerSegments, w, kEdgeColour));
    lines.push_back(Circle(0, 0, f.hubRadius, f.thickness, f.hubSegments, w, kEdgeColour));
    lines.push_back(Circle(0, 0, f.hubRadius, f.hubTop - f.hubChamfer, f.hubSegments, w, kEdgeColour));
    lines.push_back(Circle(0, 0, f.hubRadius - f.hubChamfer, f.hubTop, f.hubSegments, w, kEdgeColour));
    lines.push_back(Circle(0, 0, f.boreRadius + f.boreChamfer, f.hubTop, f.boreSegments, w, kEdgeColour));
    lines.push_back(Circle(0, 0, f.boreRadius, f.hubTop - f.boreChamfer, f.boreSegments, w, kEdgeColour));
    for (int s = 0; s < f.holeCount; ++s) {
        const KOVMathPointf c = HoleCentre(f, s);
        lines.push_back(Circle(c.x, c.y, f.holeRadius, 0.f, f.holeSegments, w, kEdgeColour));
        lines.push_back(Circle(c.x, c.y, f.holeRadius, f.thickness, f.holeSegments, w, kEdgeColour));
    }
}

std::string Diameter(float radius) {
    // Rounds to whole millimetres: radius 4.5 gives 9 and 38.5 gives 77. A size with a fractional
    // diameter would be labelled with the rounded number.
    return "\xC3\x98" + std::to_string(static_cast<int>(std::lround(2.f * radius)));
}

// Labels with leaders from the feature they dimension.
void AddDimensionLabels(KOVScene& scene, const Flange& f) {
    const float z = f.thickness;
    // 0.7071 is the cosine of 45 degrees, which puts the leader's start on the rim's lower right,
    // at about (38.9, -38.9).
    const KOVMathPointf rim(f.outerRadius * 0.7071f, -f.outerRadius * 0.7071f, 0.f);
    const KOVMathPointf rimLabel(rim.x + 14.f, rim.y - 14.f, 0.f);
    scene.polylines.push_back(Segment(rim, rimLabel, 1.f, kDimensionColour));
    scene.labels.push_back(Label(rimLabel, Diameter(f.outerRadius), kDimensionColour));

    const KOVMathPointf hole = HoleCentre(f, 0);
    const KOVMathPointf holeEdge(hole.x + f.holeRadius, hole.y, z);
    // Placed 12 beyond the rim in x, so the text starts clear of the part. Hole 0 serves as the
    // example for the whole pattern.
    const KOVMathPointf holeLabel(f.outerRadius + 12.f, hole.y + 10.f, z);
    scene.polylines.push_back(Segment(holeEdge, holeLabel, 1.f, kDimensionColour));
    scene.labels.push_back(Label(holeLabel,
                                 std::to_string(f.holeCount) + " x " + Diameter(f.holeRadius) + " THRU on " +
                                     Diameter(f.pitchRadius),
                                 kDimensionColour));

    const KOVMathPointf hub(-f.hubRadius, 0.f, f.hubTop);
    const KOVMathPointf hubLabel(-f.hubRadius - 18.f, 0.f, f.hubTop + 12.f);
    scene.polylines.push_back(Segment(hub, hubLabel, 1.f, kDimensionColour));
    scene.labels.push_back(Label(hubLabel, Diameter(f.hubRadius), kDimensionColour));

    const KOVMathPointf bore(0.f, f.boreRadius, f.hubTop);
    const KOVMathPointf boreLabel(0.f, f.boreRadius + 6.f, f.hubTop + 16.f);
    scene.polylines.push_back(Segment(bore, boreLabel, 1.f, kDimensionColour));
    // The fit is fixed text; the number before it follows the bore radius.
    scene.labels.push_back(Label(boreLabel, Diameter(f.boreRadius) + " H7", kDimensionColour));
}

KOVScene* NewScene() {
    return new KOVScene();
}

// The factor of segments that keeps every circle of the part, of `segments` at radius r in
// the window's mesh, within `deflection` of its true circle and its segments within `angle`.
int SegmentFactorFor(const Flange& f, double deflection, double angle) {
    // Sag grows with the radius, so the largest circle of each segment count is enough: 22 covers
    // the hub's chamfered 20.5, and the bore is entered at its chamfer's 12.
    const std::pair<double, int> circles[] = {{f.outerRadius, f.outerSegments},
                                              {f.hubRadius, f.hubSegments},
                                              {f.boreRadius + f.boreChamfer, f.boreSegments},
                                              {f.holeRadius, f.holeSegments}};
    int factor = 1;
    for (const auto& [radius, segments] : circles) {
        // A chord over the angle a sags by r (1 - cos(a/2)).
        const double byDeflection =
            deflection < radius ? 2.0 * std::acos(1.0 - deflection / radius) : 2.0 * kPi;
        // The stricter limit wins. A deflection of the radius or more allows a whole turn, which
        // leaves the angle to decide.
        const double step = std::min(byDeflection, angle);
        // For radius 55 and a deflection of 0.01 the step is about 0.0381, so 165 segments are
        // needed; 165 / 144 rounds up to factor 2, provided the angle limit is no tighter. The
        // floor of 1e-9 prevents a division by zero when the deflection is too small to change the
        // cosine.
        const double needed = std::ceil(2.0 * kPi / std::max(step, 1e-9));
        // The largest demand of the four circles counts, as one factor serves them all. The cap is
        // applied before the cast to int.
        factor = std::max(
            factor, static_cast<int>(std::min<double>(kMostSegmentFactor, std::ceil(needed / segments))));
    }
    return factor;
}

class DemoPartModel : public KOVMeshedModel {
public:
    // The first scene is built with factor 1, which has to match the initial _factor.
    DemoPartModel() { SetScene(KOVCreateDemoPart(1)); }

    bool NeedsFinerMesh(const KOVMeshResolution& resolution) const override {
        return FactorFor(resolution) > _factor;
    }

protected:
    KOVScene* Remesh(const KOVMeshResolution& resolution, std::string&) override {
        const int factor = FactorFor(resolution);
        // Null means there is nothing finer to build. The factor therefore only rises, and a
        // coarser request after a fine one keeps the fine mesh.
        if (factor <= _factor)
            return nullptr;
        _factor = factor;
        return KOVCreateDemoPart(factor);
    }

private:
    static int FactorFor(const KOVMeshResolution& resolution) {
        // Must be the unscaled flange: the factor counts multiples of the base segments, and
        // _factor is compared on that scale.
        const Flange f;
        // The bounds of the solid alone; labels and leaders reach further but do not count towards
        // the deflection.
        const double min[3] = {-f.outerRadius, -f.outerRadius, 0.0},
                     max[3] = {f.outerRadius, f.outerRadius, f.hubTop};
        const double deflection = resolution.DeflectionFor(min, max);
        // Written as a negation so that NaN is caught along with zero and negative values; all of
        // them ask for no refinement.
        if (!(deflection > 0.0))
            return 1;
        return SegmentFactorFor(f, deflection, kKOVMeshAngularDeflection);
    }

    // Segment factor of the scene last built, from 1 to kMostSegmentFactor.
    int _factor = 1;
};

} // namespace

KOVMeshedModel* KOVCreateDemoPartModel() {
    return new DemoPartModel();
}

KOVScene* KOVCreateDemoPart(int segmentFactor) {
    // Zero and negative factors become 1, so a ring cannot end up without segments.
    const Flange f(std::clamp(segmentFactor, 1, kMostSegmentFactor));
    KOVScene* scene = NewScene();
    AddFlangeMesh(*scene, f);
    AddFeatureEdges(*scene, f);
    AddDimensionLabels(*scene, f);
    return scene;
}

KOVScene* KOVCreateDemoDrawing() {
    const Flange f;
    KOVScene* scene = NewScene();
    auto& lines = scene->polylines;
    const float w = 1.5f;
    // Every circle lies at z 0 and takes the outer segment count, as there is no mesh here whose
    // vertices the lines must meet.
    for (float r : {f.outerRadius, f.outerRadius - f.outerChamfer, f.hubRadius, f.hubRadius - f.hubChamfer,
                    f.boreRadius + f.boreChamfer, f.boreRadius})
        lines.push_back(Circle(0, 0, r, 0.f, f.outerSegments, w, kEdgeColour));
    for (int s = 0; s < f.holeCount; ++s) {
        const KOVMathPointf c = HoleCentre(f, s);
        lines.push_back(Circle(c.x, c.y, f.holeRadius, 0.f, f.holeSegments, w, kEdgeColour));
    }
    // The centre lines run 6 past the rim on each side, from -61 to 61.
    const float reach = f.outerRadius + 6.f;
    lines.push_back(Circle(0, 0, f.pitchRadius, 0.f, f.outerSegments, 1.f, kCentreLineColour));
    lines.push_back(Segment({-reach, 0.f, 0.f}, {reach, 0.f, 0.f}, 1.f, kCentreLineColour));
    lines.push_back(Segment({0.f, -reach, 0.f}, {0.f, reach, 0.f}, 1.f, kCentreLineColour));

    // Overall diameter, dimensioned below the view with extension lines.
    const float y = -f.outerRadius - 14.f;
    lines.push_back(Segment({-f.outerRadius, y, 0.f}, {f.outerRadius, y, 0.f}, 1.f, kDimensionColour));
    // The extension lines drop from just below the rim's leftmost and rightmost points to 3 past
    // the dimension line, from y -3 to -72.
    lines.push_back(
        Segment({-f.outerRadius, -3.f, 0.f}, {-f.outerRadius, y - 3.f, 0.f}, 1.f, kDimensionColour));
    lines.push_back(
        Segment({f.outerRadius, -3.f, 0.f}, {f.outerRadius, y - 3.f, 0.f}, 1.f, kDimensionColour));
    scene->labels.push_back(Label({-8.f, y + 2.f, 0.f}, Diameter(f.outerRadius), kDimensionColour));
    const KOVMathPointf hole = HoleCentre(f, 0);
    scene->labels.push_back(Label({hole.x + 6.f, hole.y + 6.f, 0.f},
                                  std::to_string(f.holeCount) + " x " + Diameter(f.holeRadius),
                                  kDimensionColour));
    scene->labels.push_back(
        Label({-f.hubRadius, f.hubRadius + 3.f, 0.f}, Diameter(f.hubRadius), kDimensionColour));
    scene->labels.push_back(Label({-reach, f.outerRadius + 8.f, 0.f}, "FLANGE  TOP VIEW  1:1", kEdgeColour));
    return scene;
}

KOVScene* KOVCreateDemoTerrain(long triangles) {
    // A grid of side x side cells has two triangles per cell, so side is the root of half the
    // count, rounded: 1000000 gives 707 and 999698 triangles. Counts of 0 and 1 still give one
    // cell.
    const long side =
        std::max(1L, static_cast<long>(std::lround(std::sqrt(static_cast<double>(triangles) / 2.0))));
    KOVScene* scene = NewScene();
    KOVSceneMesh mesh;
    mesh.color = {0.45f, 0.6f, 0.4f, 1.f};
    KOVMeshBuilder b(mesh);
    const float size = 100.f, step = size / static_cast<float>(side);
    auto height = [](float x, float y) {
        return 6.f * std::sin(0.11f * x) * std::cos(0.07f * y) + 2.f * std::sin(0.5f * x + 0.3f * y);
    };
    // Room for three floats per vertex, with one more vertex than cells along each side, and for
    // six indices per cell, so a large terrain does not regrow its arrays while filling.
    mesh.positions.reserve(static_cast<size_t>((side + 1) * (side + 1) * 3));
    mesh.normals.reserve(mesh.positions.capacity());
    mesh.indices.reserve(static_cast<size_t>(side * side * 6));
    for (long j = 0; j <= side; ++j)
        for (long i = 0; i <= side; ++i) {
            // The grid is centred on the origin, from -50 to 50 both ways whatever the count; more
            // triangles only make the cells smaller.
            const float x = i * step - 0.5f * size, y = j * step - 0.5f * size, e = 0.01f;
            // Slopes come from the height function by central differences, not from the triangles,
            // so the shading hardly depends on the grid's fineness. The normal (-dx, -dy, 1) then
            // stands square to the surface and points up.
            const float dx = (height(x + e, y) - height(x - e, y)) / (2 * e);
            const float dy = (height(x, y + e) - height(x, y - e)) / (2 * e);
            b.AddVertex({x, y, height(x, y)}, {-dx, -dy, 1.f});
        }
    for (long j = 0; j < side; ++j)
        for (long i = 0; i < side; ++i) {
            // Relies on the loop above adding vertices row by row, x fastest, into an empty mesh.
            // With side 2, the cell at j = 1, i = 0 has v = 3 and the corners 3, 4, 7, 6,
            // anticlockwise seen from above.
            const auto v = static_cast<uint32_t>(j * (side + 1) + i);
            b.AddQuad(v, v + 1, v + 1 + static_cast<uint32_t>(side + 1), v + static_cast<uint32_t>(side + 1));
        }
    scene->meshes.push_back(std::move(mesh));
    return scene;
}
