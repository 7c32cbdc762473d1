/*
 * Models small CAD shapes with OCCT, stores them as named and sometimes coloured parts in an XCAF
 * document, and writes that document as STEP or IGES. Both public writers follow one path: silence
 * the messenger, open a Document, fill it through a builder or ShapeOf, then hand it to Write. An
 * OCCT exception anywhere on that path becomes a false return with its text in the error string.
 * The external assembly adds a last pass that rewrites the finished file's references.
 */
#include "KOVCadFixtures.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <IGESCAFControl_Writer.hxx>
#include <IGESControl_Controller.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPControl_Controller.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

TopoDS_Shape BoxWithHole() {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(40., 30., 20.).Shape();
    // The drill runs from z = -1 to 21, one past the box at each end, so the cut never has to
    // resolve faces lying in the same plane.
    const TopoDS_Shape drill =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20., 15., -1.), gp::DZ()), 6., 22.).Shape();
    return BRepAlgoAPI_Cut(box, drill).Shape();
}

// The radius has to leave room for two roundings on the thinnest side: 3 on 20 by default, 1.5 on
// 8 for the plates in BigPart. If the fillet cannot be built, Shape() throws, and the public
// writers catch it.
TopoDS_Shape FilletedBlock(double x = 40., double y = 30., double z = 20., double radius = 3.) {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(x, y, z).Shape();
    BRepFilletAPI_MakeFillet fillet(block);
    TopTools_IndexedMapOfShape edges;
    // The map holds each edge once, although two faces share it: 12 entries for a block, where
    // exploring face by face would give 24. Its indices start at 1.
    TopExp::MapShapes(block, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i)
        fillet.Add(radius, TopoDS::Edge(edges(i)));
    return fillet.Shape();
}

TopoDS_Shape BSplinePatch() {
    // The grid runs from (0, 0) to (60, 40) in steps of 10, with heights that stay within 4 of
    // zero.
    TColgp_Array2OfPnt points(1, 7, 1, 5);
    for (int i = 1; i <= 7; ++i)
        for (int j = 1; j <= 5; ++j)
            points(i, j) = gp_Pnt(10. * (i - 1), 10. * (j - 1), 4. * std::sin(0.9 * i) * std::cos(0.7 * j));
    GeomAPI_PointsToBSplineSurface surface(points);
    // The result is a single open face, not a solid. 1e-6 is the tolerance for recognising
    // degenerate edges.
    return BRepBuilderAPI_MakeFace(surface.Surface(), 1e-6).Face();
}

// An unknown kind gives a null shape, which KOVWriteCadFixture turns into an error. The kinds that
// need several labels or colours are handled there before this is called.
TopoDS_Shape ShapeOf(const std::string& kind) {
    if (kind == "box-hole")
        return BoxWithHole();
    if (kind == "cylinder")
        return BRepPrimAPI_MakeCylinder(20., 30.).Shape();
    if (kind == "torus")
        return BRepPrimAPI_MakeTorus(30., 8.).Shape();
    if (kind == "fillet")
        return FilletedBlock();
    if (kind == "bspline")
        return BSplinePatch();
    // The cutter spans x 20 to 41, y -1 to 31 and z 10 to 21, so it overshoots the block by one on
    // each outer side and leaves no coincident faces.
    if (kind == "step-block") // 40 x 30 x 20 with the upper half of its far-x end cut away
        return BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(40., 30., 20.).Shape(),
                               BRepPrimAPI_MakeBox(gp_Pnt(20., -1., 10.), 21., 32., 11.).Shape())
            .Shape();
    if (kind == "turned") {
        // Two cylinders in one part, each turned and moved by a location of its own (as a
        // multi-body part holds its bodies), not by changed geometry.
        gp_Trsf up, across;
        // The rotation is set first because SetRotation overwrites the translation, while
        // SetTranslationPart keeps the rotation. Here the cylinder's z axis turns to -y, so it
        // runs from y = 0 to -30 at height 10.
        up.SetRotation(gp::OX(), M_PI / 2);
        up.SetTranslationPart(gp_Vec(0., 0., 10.));
        // A quarter turn about y takes z to +x, so this cylinder runs from x = 0 to 30 at y = 50.
        across.SetRotation(gp::OY(), M_PI / 2);
        across.SetTranslationPart(gp_Vec(0., 50., 0.));
        BRep_Builder builder;
        TopoDS_Compound bodies;
        builder.MakeCompound(bodies);
        builder.Add(bodies, BRepPrimAPI_MakeCylinder(10., 30.).Shape().Moved(TopLoc_Location(up)));
        builder.Add(bodies, BRepPrimAPI_MakeCylinder(10., 30.).Shape().Moved(TopLoc_Location(across)));
        return bodies;
    }
    return TopoDS_Shape();
}

// Components are sRGB fractions from 0 to 1, which OCCT converts to linear values for storage. For
// example, 0.8 is 204 of 255 (cc) and 0.125 rounds to 32 (20), giving #cc2020.
Quantity_Color Srgb(double r, double g, double b) {
    return Quantity_Color(r, g, b, Quantity_TOC_sRGB);
}

gp_Trsf Moved(double x, double y, double z) {
    gp_Trsf t;
    t.SetTranslation(gp_Vec(x, y, z));
    return t;
}

// Owns one open XCAF document for as long as it lives. The two tools work on that document's main
// label, so they are fetched only after it exists. Copying is deleted because each copy would
// close the same document.
struct Document {
    Handle(TDocStd_Document) doc;
    Handle(XCAFDoc_ShapeTool) shapes;
    Handle(XCAFDoc_ColorTool) colours;
    Document() {
        XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
        shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
        colours = XCAFDoc_DocumentTool::ColorTool(doc->Main());
    }
    // The application is a shared singleton that keeps track of open documents, so each one has to
    // be closed explicitly.
    ~Document() { XCAFApp_Application::GetApplication()->Close(doc); }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    TDF_Label Part(const TopoDS_Shape& shape, const char* name) {
        // False stops OCCT from splitting a compound into an assembly, so the two bodies of
        // "turned" stay one part.
        const TDF_Label label = shapes->AddShape(shape, Standard_False);
        TDataStd_Name::Set(label, name);
        return label;
    }
};

void BuildAssembly(Document& d) {
    const TDF_Label block = d.Part(BRepPrimAPI_MakeBox(10., 10., 10.).Shape(), "block");
    d.colours->SetColor(block, Srgb(0.8, 0.125, 0.125), XCAFDoc_ColorSurf);
    const TDF_Label pin = d.Part(BRepPrimAPI_MakeCylinder(4., 20.).Shape(), "pin");
    d.colours->SetColor(pin, Srgb(0.125, 0.25, 0.8), XCAFDoc_ColorSurf);
    // The empty label becomes an assembly once components are added. Both block components refer
    // to the same part label, so its geometry and colour are stored once.
    const TDF_Label pair = d.shapes->NewShape();
    TDataStd_Name::Set(pair, "pair");
    TDataStd_Name::Set(d.shapes->AddComponent(pair, block, TopLoc_Location(Moved(0., 0., 0.))), "block-1");
    TDataStd_Name::Set(d.shapes->AddComponent(pair, block, TopLoc_Location(Moved(30., 0., 0.))), "block-2");
    TDataStd_Name::Set(d.shapes->AddComponent(pair, pin, TopLoc_Location(Moved(0., 30., 0.))), "pin-1");
    // AddComponent does not rebuild the assembly's own compound, so this has to follow the last
    // component added.
    d.shapes->UpdateAssemblies();
}

// The box is centred on the origin, so each face's centre has one coordinate at 10 or -10 and the
// others at 0. The threshold of 5 therefore picks exactly one side, and the last branch is left
// with -y.
void BuildColouredBox(Document& d) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(-10., -10., -10.), 20., 20., 20.).Shape();
    const TDF_Label label = d.Part(box, "dice");
    for (TopExp_Explorer it(box, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face& face = TopoDS::Face(it.Current());
        // The face's direction from its centre's offset from the box's.
        TopTools_IndexedMapOfShape vertices;
        // The map removes the repeats from edges that share a vertex, leaving four corners. For
        // the top face they sum to (0, 0, 40), and dividing by 4 gives (0, 0, 10), which is red.
        TopExp::MapShapes(face, TopAbs_VERTEX, vertices);
        gp_XYZ centre;
        for (int i = 1; i <= vertices.Extent(); ++i)
            centre += BRep_Tool::Pnt(TopoDS::Vertex(vertices(i))).XYZ();
        centre /= vertices.Extent();
        Quantity_Color colour;
        if (centre.Z() > 5.)
            colour = Srgb(1, 0, 0);
        else if (centre.Z() < -5.)
            colour = Srgb(0, 1, 0);
        else if (centre.X() > 5.)
            colour = Srgb(0, 0, 1);
        else if (centre.X() < -5.)
            colour = Srgb(1, 1, 0);
        else if (centre.Y() > 5.)
            colour = Srgb(0, 1, 1);
        else
            colour = Srgb(1, 0, 1);
        // The face must come from the very shape stored under the label, or it would not be found
        // as a subshape.
        const TDF_Label sub = d.shapes->AddSubShape(label, face);
        d.colours->SetColor(sub, colour, XCAFDoc_ColorSurf);
    }
}

// A heavy assembly: `count` parts of their own (plates with holes and rounded edges, rings,
// housings, each of slightly other sizes), each placed twice, on a grid.
TopoDS_Shape BigPart(int i) {
    // Sizes grow by up to 16 percent. Together with the choice among three shapes, the pattern
    // repeats after 51 parts.
    const double grow = 1.0 + 0.01 * (i % 17);
    switch (i % 3) {
    case 0: {
        TopoDS_Shape plate = FilletedBlock(40. * grow, 30., 8., 1.5);
        // The holes sit at x = 8, 16, 24 and 32, and each drill spans z -1 to 9, clear through the
        // plate's thickness of 8.
        for (int k = 0; k < 4; ++k)
            plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(
                                               gp_Ax2(gp_Pnt(8. + 8. * k, 15., -1.), gp::DZ()), 2.5, 10.)
                                               .Shape())
                        .Shape();
        return plate;
    }
    case 1:
        return BRepPrimAPI_MakeTorus(12. * grow, 3.).Shape();
    default:
        return BRepAlgoAPI_Cut(
                   BRepPrimAPI_MakeBox(40. * grow, 30., 20.).Shape(),
                   BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20., 15., -1.), gp::DZ()), 6. * grow, 22.).Shape())
            .Shape();
    }
}

void BuildBig(Document& d, int count) {
    const Quantity_Color colours[3] = {Srgb(0.6, 0.65, 0.7), Srgb(0.8, 0.5, 0.1), Srgb(0.3, 0.5, 0.3)};
    const TDF_Label top = d.shapes->NewShape();
    TDataStd_Name::Set(top, "rack");
    // The smallest square grid that holds two copies of each part: 100 parts need 200 slots, so 15
    // columns.
    const int side = static_cast<int>(std::ceil(std::sqrt(2.0 * count)));
    for (int i = 0; i < count; ++i) {
        const std::string name = "part-" + std::to_string(i + 1);
        const TDF_Label part = d.Part(BigPart(i), name.c_str());
        // The same remainder selects the shape in BigPart, so each sort of part has one colour.
        d.colours->SetColor(part, colours[i % 3], XCAFDoc_ColorSurf);
        for (int copy = 0; copy < 2; ++copy) {
            // With 15 columns, the second copy of part-8 (i = 7) gets slot 15: row 1, column 0,
            // placed at (0, 45, 0).
            const int slot = 2 * i + copy, row = slot / side, column = slot % side;
            const TDF_Label placed =
                d.shapes->AddComponent(top, part, TopLoc_Location(Moved(50. * column, 45. * row, 0.)));
            TDataStd_Name::Set(placed, (name + ":" + std::to_string(copy + 1)).c_str());
        }
    }
    d.shapes->UpdateAssemblies();
}

// Ignores case. Any other extension, or none, means STEP. The cast to unsigned char is needed
// because tolower is undefined for negative values.
bool IsIges(const std::string& path) {
    const size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".igs" || ext == ".iges";
}

// The writers print statistics on the default messenger: kept off the test's output.
void Quiet() {
    // This empties the process-wide messenger, and the printers are not put back afterwards.
    Message::DefaultMessenger()->ChangePrinters().Clear();
}

// A non-null externalPrefix makes the STEP writer put each part in its own file, with names
// starting with that prefix. The IGES branch does not use it.
bool Write(Document& d, const std::string& path, const std::string& unit, std::string& error,
           const char* externalPrefix = nullptr) {
    if (IsIges(path)) {
        // Init registers the parameters that SetCVal changes, and the writer reads the unit when
        // constructed, so the order is Init, unit, writer. The settings are global and are set
        // again on each call.
        IGESControl_Controller::Init();
        Interface_Static::SetCVal("write.iges.unit", unit.c_str());
        IGESCAFControl_Writer writer;
        writer.SetColorMode(Standard_True);
        writer.SetNameMode(Standard_True);
        if (!writer.Transfer(d.doc) || !writer.Write(path.c_str())) {
            error = "the IGES writer failed on " + path;
            return false;
        }
        return true;
    }
    STEPControl_Controller::Init();
    Interface_Static::SetCVal("write.step.unit", unit.c_str());
    // The schema also has to be chosen before the writer is created.
    Interface_Static::SetCVal("write.step.schema", "AP214IS");
    STEPCAFControl_Writer writer;
    writer.SetColorMode(Standard_True);
    writer.SetNameMode(Standard_True);
    if (!writer.Transfer(d.doc, STEPControl_AsIs, externalPrefix) ||
        writer.Write(path.c_str()) != IFSelect_RetDone) {
        error = "the STEP writer failed on " + path;
        return false;
    }
    return true;
}

} // namespace

std::vector<std::string> KOVCadFixtureKinds() {
    return {"box-hole", "cylinder", "torus", "fillet", "bspline", "step-block", "assembly", "coloured"};
}

bool KOVWriteCadFixture(const std::string& kind, const std::string& path, std::string& error,
                        const std::string& unit, int count) {
    try {
        Quiet();
        Document d;
        if (kind == "assembly") {
            BuildAssembly(d);
        } else if (kind == "coloured") {
            BuildColouredBox(d);
        } else if (kind == "big") {
            // A count of zero or less, including the tool's 0 for a missing argument, means 100.
            BuildBig(d, count > 0 ? count : 100);
        } else {
            const TopoDS_Shape shape = ShapeOf(kind);
            if (shape.IsNull()) {
                error = "no fixture of kind '" + kind + "'";
                return false;
            }
            d.Part(shape, kind.c_str());
        }
        return Write(d, path, unit, error);
    } catch (const Standard_Failure& failure) {
        error = std::string("OCCT failed making '") + kind + "': " + failure.GetMessageString();
        return false;
    }
}

bool KOVWriteExternalAssembly(const std::string& path, std::string& error) {
    try {
        Quiet();
        Document d;
        BuildAssembly(d);
        // Without a slash, rfind gives npos, and adding 1 wraps to 0, so the folder is empty.
        // "/tmp/a/x.stp" gives "/tmp/a/".
        const std::string folder = path.substr(0, path.rfind('/') + 1);
        const std::string prefix = folder + "part-";
        if (!Write(d, path, "MM", error, prefix.c_str()))
            return false;
        // The writer names the part files as it was given them; an assembly names them
        // beside itself, as a user's folder holds them.
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        // Turns "/tmp/a/part-" into "part-" wherever it occurs. The search resumes at the same
        // position because the erased text has closed up. The empty-folder test is essential: an
        // empty string is found at once every time, and the loop would never end.
        for (size_t at = text.find(folder); !folder.empty() && at != std::string::npos;
             at = text.find(folder, at))
            text.erase(at, folder.size());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return true;
    } catch (const Standard_Failure& failure) {
        error = std::string("OCCT failed making the external assembly: ") + failure.GetMessageString();
        return false;
    }
}
