#include "KOVCadModel.h"

#include "KOVCadContent.h"
#include "KOVSystem.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_Surface.hxx>
#include <IMeshTools_Parameters.hxx>
#include <OSD_Parallel.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

namespace {

const KOVColor kPartGrey{0.7f, 0.7f, 0.75f, 1.f};
const KOVColor kEdgeColour{0.08f, 0.09f, 0.11f, 1.f};

// What one placed triangle costs: its share of the scene's vertices and indices, and the same
// again for the GL layer's upload. Half of the free memory is left for the picture.
constexpr double kBytesPerTriangle = 96.0;
constexpr double kMemoryShareForTriangles = 0.5;

// A deflection this close to the one a part was meshed with needs no new mesh.
constexpr double kFineEnough = 1.0001;

// The first scene: a window about this many pixels across the model's box.
constexpr double kScreenPixelsAcross = 1000.0;

double Diagonal(const double min[3], const double max[3]) {
    return std::sqrt((max[0] - min[0]) * (max[0] - min[0]) + (max[1] - min[1]) * (max[1] - min[1]) +
                     (max[2] - min[2]) * (max[2] - min[2]));
}

// The box of a part's box placed by `placement`.
void PlacedBox(const KOVCadPart& part, const gp_Trsf& placement, double min[3], double max[3]) {
    for (int k = 0; k < 3; ++k) {
        min[k] = HUGE_VAL;
        max[k] = -HUGE_VAL;
    }
    for (int corner = 0; corner < 8; ++corner) {
        gp_Pnt p(corner & 1 ? part.max[0] : part.min[0], corner & 2 ? part.max[1] : part.min[1],
                 corner & 4 ? part.max[2] : part.min[2]);
        p.Transform(placement);
        const double c[3] = {p.X(), p.Y(), p.Z()};
        for (int k = 0; k < 3; ++k) {
            min[k] = std::min(min[k], c[k]);
            max[k] = std::max(max[k], c[k]);
        }
    }
}

// A direction turned by a placement: its rotation alone, and turned round by a mirroring.
gp_XYZ Turned(const gp_Trsf& placement, gp_XYZ direction) {
    direction.Multiply(placement.HVectorialPart());
    if (placement.ScaleFactor() < 0.0)
        direction.Reverse();
    return direction;
}

// Normals from the surface where the triangulation keeps its nodes' parameters, else from the
// triangles around each node.
void FaceNormals(const TopoDS_Face& face, const Poly_Triangulation& tri, const gp_Trsf& toPart,
                 std::vector<float>& normals) {
    const int n = tri.NbNodes();
    normals.assign(static_cast<size_t>(n) * 3, 0.f);
    TopLoc_Location surfaceLocation;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face, surfaceLocation);
    bool fromSurface = !surface.IsNull() && tri.HasUVNodes();
    if (fromSurface) {
        const gp_Trsf toFace = surfaceLocation.Transformation();
        GeomLProp_SLProps props(surface, 1, 1e-9);
        for (int i = 1; i <= n && fromSurface; ++i) {
            const gp_Pnt2d uv = tri.UVNode(i);
            props.SetParameters(uv.X(), uv.Y());
            if (!props.IsNormalDefined()) {
                fromSurface = false;
                break;
            }
            gp_Dir d = props.Normal();
            d.Transform(toFace);
            float* out = &normals[static_cast<size_t>(i - 1) * 3];
            out[0] = static_cast<float>(d.X());
            out[1] = static_cast<float>(d.Y());
            out[2] = static_cast<float>(d.Z());
        }
    }
    if (!fromSurface) {
        std::fill(normals.begin(), normals.end(), 0.f);
        for (int t = 1; t <= tri.NbTriangles(); ++t) {
            int a = 0, b = 0, c = 0;
            tri.Triangle(t).Get(a, b, c);
            const gp_Vec e1(tri.Node(a), tri.Node(b)), e2(tri.Node(a), tri.Node(c));
            const gp_Vec cross = e1.Crossed(e2);
            for (int v : {a, b, c})
                for (int k = 0; k < 3; ++k)
                    normals[static_cast<size_t>(v - 1) * 3 + k] += static_cast<float>(cross.Coord(k + 1));
        }
        for (size_t v = 0; v < normals.size(); v += 3) {
            const float length = std::sqrt(normals[v] * normals[v] + normals[v + 1] * normals[v + 1] +
                                           normals[v + 2] * normals[v + 2]);
            for (size_t k = 0; k < 3 && length > 0.f; ++k)
                normals[v + k] /= length;
        }
    }
    // Both are the surface's normals: a reversed face has its material on their other side.
    const bool reversed = face.Orientation() == TopAbs_REVERSED;
    for (size_t v = 0; v < normals.size(); v += 3) {
        gp_XYZ d = Turned(toPart, gp_XYZ(normals[v], normals[v + 1], normals[v + 2]));
        if (reversed)
            d.Reverse();
        normals[v] = static_cast<float>(d.X());
        normals[v + 1] = static_cast<float>(d.Y());
        normals[v + 2] = static_cast<float>(d.Z());
    }
}

// The triangles of one face in the part's frame, wound so that they face outwards.
bool MeshFace(const KOVCadPart& part, const TopoDS_Face& face, KOVCadPart::Face& out) {
    TopLoc_Location location;
    const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, location);
    if (tri.IsNull() || tri->NbTriangles() == 0)
        return false;
    const gp_Trsf toPart = location.Transformation();
    const int n = tri->NbNodes();
    out.positions.resize(static_cast<size_t>(n) * 3);
    for (int i = 1; i <= n; ++i) {
        const gp_Pnt p = tri->Node(i).Transformed(toPart);
        float* to = &out.positions[static_cast<size_t>(i - 1) * 3];
        to[0] = static_cast<float>(p.X());
        to[1] = static_cast<float>(p.Y());
        to[2] = static_cast<float>(p.Z());
    }
    FaceNormals(face, *tri, toPart, out.normals);
    const bool reversed = face.Orientation() == TopAbs_REVERSED;
    out.indices.reserve(static_cast<size_t>(tri->NbTriangles()) * 3);
    for (int t = 1; t <= tri->NbTriangles(); ++t) {
        int a = 0, b = 0, c = 0;
        tri->Triangle(t).Get(a, b, c);
        if (a < 1 || b < 1 || c < 1 || a > n || b > n || c > n)
            continue;
        if (reversed)
            std::swap(b, c);
        out.indices.insert(out.indices.end(), {static_cast<uint32_t>(a - 1), static_cast<uint32_t>(b - 1),
                                               static_cast<uint32_t>(c - 1)});
    }
    const auto colour = part.faceColours.find(face.TShape().get());
    if (colour != part.faceColours.end()) {
        out.hasColour = true;
        out.colour = colour->second;
    }
    return true;
}

std::vector<KOVMathPointf> CurvePoints(const TopoDS_Edge& edge, double deflection, double angle) {
    std::vector<KOVMathPointf> points;
    try {
        BRepAdaptor_Curve curve(edge);
        GCPnts_TangentialDeflection sampler(curve, angle, deflection);
        for (int i = 1; i <= sampler.NbPoints(); ++i) {
            const gp_Pnt p = sampler.Value(i);
            points.emplace_back(static_cast<float>(p.X()), static_cast<float>(p.Y()),
                                static_cast<float>(p.Z()));
        }
    } catch (const Standard_Failure&) {
        points.clear(); // an edge without a usable curve is not drawn
    }
    return points;
}

// An edge along the closing line of a closed surface (u or v at the end of its period), as
// some writers leave a seam: two edges on the one face, each with a single curve on it,
// rather than one edge with two.
bool RunsAlongClosure(const TopoDS_Edge& edge, const TopoDS_Face& face) {
    try {
        BRepAdaptor_Surface surface(face, Standard_False);
        double first = 0., last = 0.;
        const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, face, first, last);
        if (curve.IsNull())
            return false;
        const gp_Pnt2d samples[3] = {curve->Value(first), curve->Value(0.5 * (first + last)),
                                     curve->Value(last)};
        auto along = [&samples](bool u, double low, double high) {
            const double tolerance = 1e-6 * std::max(1.0, high - low);
            for (int end = 0; end < 2; ++end) {
                const double at = end ? high : low;
                bool all = true;
                for (const gp_Pnt2d& p : samples)
                    all = all && std::abs((u ? p.X() : p.Y()) - at) <= tolerance;
                if (all)
                    return true;
            }
            return false;
        };
        return (surface.IsUClosed() && along(true, surface.FirstUParameter(), surface.LastUParameter())) ||
               (surface.IsVClosed() && along(false, surface.FirstVParameter(), surface.LastVParameter()));
    } catch (const Standard_Failure&) {
        return false;
    }
}

// A seam: an edge that the one face it bounds meets on both sides.
bool IsSeam(const TopoDS_Edge& edge, const TopTools_ListOfShape& faces) {
    const TopoDS_Face& face = TopoDS::Face(faces.First());
    for (const TopoDS_Shape& other : faces)
        if (!other.IsSame(face))
            return false;
    return BRep_Tool::IsClosed(edge, face) || RunsAlongClosure(edge, face);
}

// The B-rep's edges as polylines in the part's frame: each face boundary once, made of the
// points the mesher put on it (so the line lies on the triangles' border), seam edges of
// closed surfaces and degenerate edges left out. Edges of no face are sampled from their curve.
void MeshEdges(KOVCadPart& part, double deflection, double angle) {
    part.edges.clear();
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(part.shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    for (int i = 1; i <= edgeFaces.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edgeFaces.FindKey(i));
        if (BRep_Tool::Degenerated(edge))
            continue;
        const TopTools_ListOfShape& faces = edgeFaces.FindFromIndex(i);
        if (faces.IsEmpty() || IsSeam(edge, faces))
            continue;
        std::vector<KOVMathPointf> points;
        for (const TopoDS_Shape& shape : faces) {
            TopLoc_Location location;
            const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(TopoDS::Face(shape), location);
            if (tri.IsNull())
                continue;
            const Handle(Poly_PolygonOnTriangulation) polygon =
                BRep_Tool::PolygonOnTriangulation(edge, tri, location);
            if (polygon.IsNull())
                continue;
            const gp_Trsf toPart = location.Transformation();
            for (int k = 1; k <= polygon->NbNodes(); ++k) {
                const int node = polygon->Node(k);
                if (node < 1 || node > tri->NbNodes())
                    continue;
                const gp_Pnt p = tri->Node(node).Transformed(toPart);
                points.emplace_back(static_cast<float>(p.X()), static_cast<float>(p.Y()),
                                    static_cast<float>(p.Z()));
            }
            break;
        }
        if (points.size() < 2)
            points = CurvePoints(edge, deflection, angle);
        if (points.size() >= 2)
            part.edges.push_back(std::move(points));
    }
    for (TopExp_Explorer it(part.shape, TopAbs_EDGE, TopAbs_FACE); it.More(); it.Next()) {
        std::vector<KOVMathPointf> points = CurvePoints(TopoDS::Edge(it.Current()), deflection, angle);
        if (points.size() >= 2)
            part.edges.push_back(std::move(points));
    }
}

// Meshes one part with OCCT's mesher (its faces on every core) at `deflection`, then keeps the
// triangles and edges in the part's frame.
void MeshPart(KOVCadPart& part, double deflection) {
    const double angle = KOVAngularDeflectionFor(deflection, Diagonal(part.min, part.max));
    part.faces.clear();
    part.triangles = 0;
    try {
        BRepTools::Clean(part.shape);
        IMeshTools_Parameters parameters;
        parameters.Deflection = deflection;
        parameters.Angle = angle;
        parameters.InParallel = Standard_True;
        BRepMesh_IncrementalMesh mesher(part.shape, parameters);
        for (TopExp_Explorer it(part.shape, TopAbs_FACE); it.More(); it.Next()) {
            KOVCadPart::Face face;
            if (MeshFace(part, TopoDS::Face(it.Current()), face)) {
                part.triangles += face.indices.size() / 3;
                part.faces.push_back(std::move(face));
            }
        }
        MeshEdges(part, deflection, angle);
    } catch (const Standard_Failure&) {
        // A part the mesher gives up on keeps the faces it had meshed; none when it failed first.
    }
    part.meshedDeflection = deflection;
    ++part.meshingRuns;
}

struct ColourKey {
    float r, g, b, a;
    bool operator<(const ColourKey& o) const { return std::tie(r, g, b, a) < std::tie(o.r, o.g, o.b, o.a); }
};

void AppendPlaced(const KOVCadPart::Face& face, const gp_Trsf& placement, KOVSceneMesh& mesh) {
    const auto base = static_cast<uint32_t>(mesh.positions.size() / 3);
    for (size_t v = 0; v < face.positions.size(); v += 3) {
        gp_XYZ p(face.positions[v], face.positions[v + 1], face.positions[v + 2]);
        placement.Transforms(p);
        const gp_XYZ n = Turned(placement, gp_XYZ(face.normals[v], face.normals[v + 1], face.normals[v + 2]));
        mesh.positions.insert(mesh.positions.end(), {static_cast<float>(p.X()), static_cast<float>(p.Y()),
                                                     static_cast<float>(p.Z())});
        mesh.normals.insert(mesh.normals.end(), {static_cast<float>(n.X()), static_cast<float>(n.Y()),
                                                 static_cast<float>(n.Z())});
    }
    // A mirroring placement turns the triangles inside out: their winding is turned back.
    const bool mirrored = placement.IsNegative();
    for (size_t t = 0; t < face.indices.size(); t += 3) {
        const uint32_t a = face.indices[t], b = face.indices[t + 1], c = face.indices[t + 2];
        mesh.indices.insert(mesh.indices.end(),
                            {base + a, base + (mirrored ? c : b), base + (mirrored ? b : c)});
    }
}

std::string Millimetres(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string ColourText(const KOVColor& c) {
    char text[16];
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

void NodeText(const KOVCadNode& node, const std::vector<KOVCadPartSummary>& parts, int depth,
              std::string& text) {
    text += std::string(static_cast<size_t>(depth) * 2, ' ');
    text += "\"" + node.name + "\"";
    if (node.assembly) {
        text += " assembly of " + std::to_string(node.children.size());
    } else if (node.part >= 0 && node.part < static_cast<int>(parts.size())) {
        const KOVCadPartSummary& part = parts[static_cast<size_t>(node.part)];
        if (part.name != node.name)
            text += " part \"" + part.name + "\"";
        text += ", " + std::to_string(part.faces) + " face" + (part.faces == 1 ? "" : "s");
        if (part.instances > 1)
            text += ", placed " + std::to_string(part.instances) + " times";
        text += ", " + Millimetres(part.size[0]) + " x " + Millimetres(part.size[1]) + " x " +
                Millimetres(part.size[2]) + " mm";
        if (part.hasColour)
            text += ", " + ColourText(part.colour);
        if (part.colouredFaces > 0)
            text += ", " + std::to_string(part.colouredFaces) + " coloured face" +
                    (part.colouredFaces == 1 ? "" : "s");
    }
    text += ", at (" + Millimetres(node.position[0]) + ", " + Millimetres(node.position[1]) + ", " +
            Millimetres(node.position[2]) + ") mm";
    if (node.hasColour)
        text += ", instance colour " + ColourText(node.colour);
    text += "\n";
    for (const KOVCadNode& child : node.children)
        NodeText(child, parts, depth + 1, text);
}

} // namespace

KOVCadModel::KOVCadModel(std::unique_ptr<KOVCadContent> content) : _content(std::move(content)) {
    double min[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, max[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const KOVCadInstance& instance : _content->instances) {
        double a[3], b[3];
        PlacedBox(_content->parts[static_cast<size_t>(instance.part)], instance.placement, a, b);
        for (int k = 0; k < 3; ++k) {
            min[k] = std::min(min[k], a[k]);
            max[k] = std::max(max[k], b[k]);
        }
    }
    const double across = _content->instances.empty() ? 1.0 : Diagonal(min, max);
    std::string note;
    SetScene(Remesh(KOVMeshResolution::Uniform(std::max(across, 1e-6) / kScreenPixelsAcross), note));
}

KOVCadModel::~KOVCadModel() = default;

void KOVCadModel::SetEdges(KOVCadEdges edges, float featureAngle,
                           std::function<void(KOVScene&, float)> addFeatureEdges) {
    _edges = edges;
    _featureAngle = featureAngle;
    _addFeatureEdges = std::move(addFeatureEdges);
    SetScene(BuildScene());
}

const std::vector<KOVCadNode>& KOVCadModel::Roots() const {
    return _content->roots;
}

std::vector<KOVCadPartSummary> KOVCadModel::Parts() const {
    std::vector<KOVCadPartSummary> parts;
    for (const KOVCadPart& part : _content->parts) {
        KOVCadPartSummary summary;
        summary.name = part.name;
        summary.faces = part.faceCount;
        summary.hasColour = part.hasColour;
        summary.colour = part.colour;
        summary.colouredFaces = static_cast<int>(part.faceColours.size());
        for (int k = 0; k < 3; ++k)
            summary.size[k] = std::max(0.0, part.max[k] - part.min[k]);
        parts.push_back(summary);
    }
    for (const KOVCadInstance& instance : _content->instances)
        ++parts[static_cast<size_t>(instance.part)].instances;
    return parts;
}

size_t KOVCadModel::InstanceCount() const {
    return _content->instances.size();
}

size_t KOVCadModel::MeshingRuns() const {
    size_t runs = 0;
    for (const KOVCadPart& part : _content->parts)
        runs += part.meshingRuns;
    return runs;
}

double KOVCadModel::FinestDeflection() const {
    double finest = 0.0;
    for (const KOVCadPart& part : _content->parts)
        if (part.meshedDeflection > 0.0 && (finest == 0.0 || part.meshedDeflection < finest))
            finest = part.meshedDeflection;
    return finest;
}

std::string KOVCadModel::TreeText() const {
    const std::vector<KOVCadPartSummary> parts = Parts();
    std::string text;
    for (const KOVCadNode& root : _content->roots)
        NodeText(root, parts, 0, text);
    return text;
}

// Each part as fine as its nearest placement needs.
void KOVCadModel::Wanted(const KOVMeshResolution& resolution, std::vector<double>& wanted,
                         std::vector<size_t>& placements) const {
    const std::vector<KOVCadPart>& parts = _content->parts;
    wanted.assign(parts.size(), 0.0);
    placements.assign(parts.size(), 0);
    for (const KOVCadInstance& instance : _content->instances) {
        const auto p = static_cast<size_t>(instance.part);
        double min[3], max[3];
        PlacedBox(parts[p], instance.placement, min, max);
        const double d = resolution.DeflectionFor(min, max);
        if (d > 0.0 && (wanted[p] == 0.0 || d < wanted[p]))
            wanted[p] = d;
        ++placements[p];
    }
}

bool KOVCadModel::NeedsFinerMesh(const KOVMeshResolution& resolution) const {
    std::vector<double> wanted;
    std::vector<size_t> placements;
    Wanted(resolution, wanted, placements);
    for (size_t p = 0; p < wanted.size(); ++p)
        if (wanted[p] > 0.0 && !(_content->parts[p].meshedDeflection > 0.0 &&
                                 _content->parts[p].meshedDeflection <= wanted[p] * kFineEnough))
            return true;
    return false;
}

KOVScene* KOVCadModel::Remesh(const KOVMeshResolution& resolution, std::string& note) {
    std::vector<KOVCadPart>& parts = _content->parts;
    std::vector<double> wanted;
    std::vector<size_t> placements;
    Wanted(resolution, wanted, placements);
    // The triangle budget: a part's triangles grow about as its deflection shrinks, so what
    // the asked meshes would hold is foretold from the meshes held.
    uint64_t available = 0;
    KOVSysGetMemoryInfo(nullptr, nullptr, nullptr, &available, nullptr, nullptr);
    const double budget = static_cast<double>(available) * kMemoryShareForTriangles / kBytesPerTriangle;
    double foretold = 0.0;
    for (size_t p = 0; p < parts.size(); ++p)
        if (parts[p].meshedDeflection > 0.0 && wanted[p] > 0.0)
            foretold += static_cast<double>(parts[p].triangles * placements[p]) * parts[p].meshedDeflection /
                        std::min(wanted[p], parts[p].meshedDeflection);
    const double coarsening = budget > 0.0 && foretold > budget ? foretold / budget : 1.0;
    bool changed = false;
    std::vector<size_t> toMesh;
    for (size_t p = 0; p < parts.size(); ++p) {
        if (wanted[p] <= 0.0)
            continue;
        const double deflection = wanted[p] * coarsening;
        if (parts[p].meshedDeflection > 0.0 && parts[p].meshedDeflection <= deflection * kFineEnough)
            continue;
        wanted[p] = deflection;
        toMesh.push_back(p);
    }
    OSD_Parallel::For(0, static_cast<int>(toMesh.size()), [&](int i) {
        const size_t p = toMesh[static_cast<size_t>(i)];
        MeshPart(parts[p], wanted[p]);
    });
    changed = !toMesh.empty();
    if (coarsening > 1.0) {
        note = "the triangle budget of the free memory (" + std::to_string(static_cast<long long>(budget)) +
               " triangles for " + std::to_string(available >> 20) +
               " MiB) forces a coarser mesh than the picture asks: a chordal deflection of " +
               Millimetres(FinestDeflection()) + " mm reached, " + Millimetres(coarsening) +
               " times the half pixel asked";
    }
    return changed || !Scene() ? BuildScene() : nullptr;
}

KOVScene* KOVCadModel::BuildScene() const {
    auto* scene = new KOVScene();
    std::map<ColourKey, size_t> meshOfColour;
    for (const KOVCadInstance& instance : _content->instances) {
        const KOVCadPart& part = _content->parts[static_cast<size_t>(instance.part)];
        const KOVColor base = instance.hasColour ? instance.colour : part.hasColour ? part.colour : kPartGrey;
        for (const KOVCadPart::Face& face : part.faces) {
            const KOVColor colour = face.hasColour ? face.colour : base;
            const ColourKey key{colour.r, colour.g, colour.b, colour.a};
            auto found = meshOfColour.find(key);
            if (found == meshOfColour.end()) {
                found = meshOfColour.emplace(key, scene->meshes.size()).first;
                scene->meshes.emplace_back();
                scene->meshes.back().color = colour;
            }
            AppendPlaced(face, instance.placement, scene->meshes[found->second]);
        }
        if (_edges != KOVCadEdges::Brep)
            continue;
        for (const std::vector<KOVMathPointf>& edge : part.edges) {
            KOVScenePolyline line;
            line.color = kEdgeColour;
            line.widthPixels = 1.f;
            line.points.reserve(edge.size());
            for (const KOVMathPointf& point : edge) {
                gp_XYZ p(point.x, point.y, point.z);
                instance.placement.Transforms(p);
                line.points.emplace_back(static_cast<float>(p.X()), static_cast<float>(p.Y()),
                                         static_cast<float>(p.Z()));
            }
            scene->polylines.push_back(std::move(line));
        }
    }
    if (_edges == KOVCadEdges::FeatureAngle && _addFeatureEdges)
        _addFeatureEdges(*scene, _featureAngle);
    return scene;
}
