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
#include <GeomLib.hxx>
#include <Geom_Surface.hxx>
#include <IMeshTools_Parameters.hxx>
#include <OSD_Parallel.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <Precision.hxx>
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
#include <unordered_map>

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

// Normals from the surface at the nodes' parameters, as OCCT's own shaded view makes them: the
// face's surface without the face's location, in the frame of the triangulation's nodes. Where
// the surface gives none (or the triangulation keeps no parameters), the mean of the triangles
// around the node, which are wound as the surface's normal points.
void FaceNormals(const TopoDS_Face& face, const Poly_Triangulation& tri, const gp_Trsf& toPart,
                 std::vector<float>& normals) {
    const int n = tri.NbNodes();
    std::vector<gp_XYZ> mean(static_cast<size_t>(n), gp_XYZ(0, 0, 0));
    for (int t = 1; t <= tri.NbTriangles(); ++t) {
        int a = 0, b = 0, c = 0;
        tri.Triangle(t).Get(a, b, c);
        if (a < 1 || b < 1 || c < 1 || a > n || b > n || c > n)
            continue;
        const gp_XYZ cross =
            (tri.Node(b).XYZ() - tri.Node(a).XYZ()) ^ (tri.Node(c).XYZ() - tri.Node(a).XYZ());
        const double length = cross.Modulus();
        if (length > 0.0)
            for (int v : {a, b, c})
                mean[static_cast<size_t>(v - 1)] += cross / length;
    }
    const Handle(Geom_Surface) surface =
        tri.HasUVNodes() ? BRep_Tool::Surface(TopoDS::Face(face.Located(TopLoc_Location()))) : nullptr;
    normals.assign(static_cast<size_t>(n) * 3, 0.f);
    for (int i = 1; i <= n; ++i) {
        gp_Dir fromSurface;
        gp_XYZ d = mean[static_cast<size_t>(i - 1)];
        if (!surface.IsNull() &&
            GeomLib::NormEstim(surface, tri.UVNode(i), Precision::Confusion(), fromSurface) <= 1)
            d = fromSurface.XYZ();
        else if (d.Modulus() > 0.0)
            d.Normalize();
        float* out = &normals[static_cast<size_t>(i - 1) * 3];
        out[0] = static_cast<float>(d.X());
        out[1] = static_cast<float>(d.Y());
        out[2] = static_cast<float>(d.Z());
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

// The mesher winds a face's triangles by the face's side; the surface's normal may be the
// other way round where a writer placed the surface by a transformation of its own (an IGES
// surface of revolution seen from inside). The triangles are the ones to trust.
void AlignNormalsWithTriangles(KOVCadPart::Face& face) {
    double agreement = 0.0;
    const std::vector<float>& p = face.positions;
    const std::vector<float>& n = face.normals;
    for (size_t t = 0; t + 2 < face.indices.size(); t += 3) {
        const size_t a = face.indices[t] * size_t{3}, b = face.indices[t + 1] * size_t{3},
                     c = face.indices[t + 2] * size_t{3};
        const gp_XYZ cross = gp_XYZ(p[b] - p[a], p[b + 1] - p[a + 1], p[b + 2] - p[a + 2]) ^
                             gp_XYZ(p[c] - p[a], p[c + 1] - p[a + 1], p[c + 2] - p[a + 2]);
        for (size_t v : {a, b, c})
            agreement += cross.Dot(gp_XYZ(n[v], n[v + 1], n[v + 2]));
    }
    if (agreement < 0.0)
        for (float& value : face.normals)
            value = -value;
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
    // The triangles are wound as the surface's normal points; a reversed face, and a mirroring
    // location, turn them round.
    const bool reversed = (face.Orientation() == TopAbs_REVERSED) != toPart.IsNegative();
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
    AlignNormalsWithTriangles(out);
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

// A part's meshed faces by their shared shape: where each lies in the part's faces, and which
// way its normals point from the closed shell it bounds (+1 out, -1 in, as in a shell written
// inside out; 0 when it bounds no closed shell, or one with faces left unmeshed).
struct MeshedFace {
    size_t index = 0;
    int side = 0;
};
using MeshedFaces = std::unordered_map<const void*, MeshedFace>;

// The volume a face's triangles enclose with the origin, by their normals (the divergence
// theorem): summed over a closed shell, positive when the normals point out of it.
double VolumeBy(const KOVCadPart::Face& face) {
    double volume = 0.0;
    for (size_t t = 0; t + 2 < face.indices.size(); t += 3) {
        gp_XYZ corner[3], normal(0, 0, 0);
        for (int k = 0; k < 3; ++k) {
            const size_t v = static_cast<size_t>(face.indices[t + static_cast<size_t>(k)]) * 3;
            corner[k].SetCoord(face.positions[v], face.positions[v + 1], face.positions[v + 2]);
            normal += gp_XYZ(face.normals[v], face.normals[v + 1], face.normals[v + 2]);
        }
        const double area = 0.5 * ((corner[1] - corner[0]) ^ (corner[2] - corner[0])).Modulus();
        const double length = normal.Modulus();
        if (length > 0.0)
            volume += area * ((corner[0] + corner[1] + corner[2]) / 3.0).Dot(normal / length) / 3.0;
    }
    return volume;
}

void FindSides(const KOVCadPart& part, MeshedFaces& faces) {
    const double boxVolume =
        (part.max[0] - part.min[0]) * (part.max[1] - part.min[1]) * (part.max[2] - part.min[2]);
    for (TopExp_Explorer it(part.shape, TopAbs_SHELL); it.More(); it.Next()) {
        if (!BRep_Tool::IsClosed(it.Current()))
            continue;
        std::vector<MeshedFace*> members;
        double volume = 0.0;
        bool whole = true;
        for (TopExp_Explorer face(it.Current(), TopAbs_FACE); face.More() && whole; face.Next()) {
            const auto found = faces.find(face.Current().TShape().get());
            whole = found != faces.end();
            if (whole) {
                members.push_back(&found->second);
                volume += VolumeBy(part.faces[found->second.index]);
            }
        }
        // A shell that encloses next to nothing says nothing about its sides.
        const int side = !whole || !(std::abs(volume) > 1e-9 * boxVolume) ? 0 : volume > 0.0 ? 1 : -1;
        for (MeshedFace* member : members)
            member->side = side;
    }
}

KOVMathPointf PointOf(const gp_XYZ& p) {
    return {static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())};
}

// The points the mesher put on an edge of one face (so the line lies on the triangles' border),
// in the part's frame, with the face's outward normals there when it bounds a closed shell.
bool PointsOnFace(const TopoDS_Edge& edge, const TopoDS_Face& face, const KOVCadPart& part,
                  const MeshedFaces& faces, std::vector<KOVMathPointf>& points,
                  std::vector<KOVMathPointf>& normals) {
    points.clear();
    normals.clear();
    TopLoc_Location location;
    const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, location);
    if (tri.IsNull())
        return false;
    const Handle(Poly_PolygonOnTriangulation) polygon =
        BRep_Tool::PolygonOnTriangulation(edge, tri, location);
    if (polygon.IsNull())
        return false;
    const auto found = faces.find(face.TShape().get());
    const KOVCadPart::Face* meshed =
        found != faces.end() && found->second.side != 0 ? &part.faces[found->second.index] : nullptr;
    const float side = meshed ? static_cast<float>(found->second.side) : 0.f;
    const gp_Trsf toPart = location.Transformation();
    for (int k = 1; k <= polygon->NbNodes(); ++k) {
        const int node = polygon->Node(k);
        if (node < 1 || node > tri->NbNodes())
            return false;
        points.push_back(PointOf(tri->Node(node).Transformed(toPart).XYZ()));
        if (meshed) {
            const float* n = &meshed->normals[static_cast<size_t>(node - 1) * 3];
            normals.emplace_back(n[0] * side, n[1] * side, n[2] * side);
        }
    }
    return points.size() >= 2;
}

// Whether `face` lies on the left of `edge` followed in its curve's direction (the order of the
// mesher's points on it), seen from outside the shell. A face lies on the left of its oriented
// edges seen from the side its own normal points to, which is the outside unless the shell was
// written inside out.
bool OnTheLeft(const TopoDS_Edge& edge, const TopoDS_Face& face, const MeshedFaces& faces) {
    bool forward = true;
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next())
        if (it.Current().IsSame(edge)) {
            forward = it.Current().Orientation() == TopAbs_FORWARD;
            break;
        }
    const auto found = faces.find(face.TShape().get());
    const bool insideOut = found != faces.end() && found->second.side < 0;
    return forward != insideOut;
}

// The B-rep's edges as polylines in the part's frame: each face boundary once, made of the
// points the mesher put on it, seam edges of closed surfaces and degenerate edges left out. An
// edge between two faces of a closed shell has both faces' outward normals at each point, so
// that a view can leave out where the shell hides it. Edges of no face are sampled from their
// curve.
void MeshEdges(KOVCadPart& part, const MeshedFaces& meshedFaces, double deflection, double angle) {
    part.edges.clear();
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(part.shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    std::vector<KOVMathPointf> otherPoints, otherNormals;
    for (int i = 1; i <= edgeFaces.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edgeFaces.FindKey(i));
        if (BRep_Tool::Degenerated(edge))
            continue;
        const TopTools_ListOfShape& faces = edgeFaces.FindFromIndex(i);
        if (faces.IsEmpty() || IsSeam(edge, faces))
            continue;
        KOVCadPart::Edge line;
        std::vector<KOVMathPointf> normals;
        auto face = faces.cbegin();
        for (; face != faces.cend(); ++face)
            if (PointsOnFace(edge, TopoDS::Face(*face), part, meshedFaces, line.points, normals))
                break;
        // Both faces' normals, when the edge joins two faces of closed shells and the mesher put
        // the same points on it for both; first the normal of the face on the left of the points'
        // order seen from outside.
        if (!normals.empty() && faces.Extent() == 2 && face == faces.cbegin() &&
            PointsOnFace(edge, TopoDS::Face(faces.Last()), part, meshedFaces, otherPoints, otherNormals) &&
            otherNormals.size() == normals.size()) {
            const double tolerance = 1e-6 * Diagonal(part.min, part.max);
            bool same = true;
            for (size_t k = 0; k < normals.size() && same; ++k) {
                const KOVMathVectorf d = line.points[k] - otherPoints[k];
                same = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= tolerance;
            }
            const bool firstOnLeft = OnTheLeft(edge, TopoDS::Face(*face), meshedFaces);
            for (size_t k = 0; k < normals.size() && same; ++k) {
                line.faceNormals.push_back(firstOnLeft ? normals[k] : otherNormals[k]);
                line.faceNormals.push_back(firstOnLeft ? otherNormals[k] : normals[k]);
            }
        }
        if (line.points.size() < 2)
            line.points = CurvePoints(edge, deflection, angle);
        if (line.points.size() >= 2)
            part.edges.push_back(std::move(line));
    }
    for (TopExp_Explorer it(part.shape, TopAbs_EDGE, TopAbs_FACE); it.More(); it.Next()) {
        KOVCadPart::Edge line;
        line.points = CurvePoints(TopoDS::Edge(it.Current()), deflection, angle);
        if (line.points.size() >= 2)
            part.edges.push_back(std::move(line));
    }
}

// Meshes one part with OCCT's mesher (its faces on every core) at `deflection`, then keeps the
// triangles and edges in the part's frame.
void MeshPart(KOVCadPart& part, double deflection) {
    part.faces.clear();
    part.triangles = 0;
    try {
        BRepTools::Clean(part.shape);
        IMeshTools_Parameters parameters;
        parameters.Deflection = deflection;
        parameters.Angle = kKOVMeshAngularDeflection;
        parameters.InParallel = Standard_True;
        BRepMesh_IncrementalMesh mesher(part.shape, parameters);
        MeshedFaces meshedFaces;
        for (TopExp_Explorer it(part.shape, TopAbs_FACE); it.More(); it.Next()) {
            KOVCadPart::Face face;
            if (MeshFace(part, TopoDS::Face(it.Current()), face)) {
                // A face the shape holds twice (both ways round) has no one outward side.
                const auto [at, added] =
                    meshedFaces.emplace(it.Current().TShape().get(), MeshedFace{part.faces.size(), 0});
                if (!added)
                    meshedFaces.erase(at);
                part.triangles += face.indices.size() / 3;
                part.faces.push_back(std::move(face));
            }
        }
        FindSides(part, meshedFaces);
        MeshEdges(part, meshedFaces, deflection, kKOVMeshAngularDeflection);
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
        for (const KOVCadPart::Edge& edge : part.edges) {
            KOVScenePolyline line;
            line.color = kEdgeColour;
            line.widthPixels = 1.f;
            line.points.reserve(edge.points.size());
            for (const KOVMathPointf& point : edge.points) {
                gp_XYZ p(point.x, point.y, point.z);
                instance.placement.Transforms(p);
                line.points.push_back(PointOf(p));
            }
            line.faceNormals.reserve(edge.faceNormals.size());
            for (const KOVMathPointf& n : edge.faceNormals)
                line.faceNormals.push_back(PointOf(Turned(instance.placement, gp_XYZ(n.x, n.y, n.z))));
            // A mirror image has the faces on the other sides of the edge.
            if (instance.placement.IsNegative())
                for (size_t k = 0; k + 1 < line.faceNormals.size(); k += 2)
                    std::swap(line.faceNormals[k], line.faceNormals[k + 1]);
            scene->polylines.push_back(std::move(line));
        }
    }
    if (_edges == KOVCadEdges::FeatureAngle && _addFeatureEdges)
        _addFeatureEdges(*scene, _featureAngle);
    return scene;
}
