/*
 * Turns a STEP or IGES file into parts, placed instances of those parts, and a tree of named
 * nodes. The raw text is checked first, and OCCT opens the path only if that check succeeds.
 * ReadDocument then fills an XCAF document, DocumentWalk copies shapes, names, colours and
 * placements from its labels into a KOVCadContent, and the document is closed afterwards. The call
 * succeeds when at least one instance came out; what the reader had to skip is then reported
 * beside the model, and otherwise becomes part of the error.
 */
#include "KOVCadReader.h"

#include "KOVCadContent.h"
#include "KOVCadModel.h"
#include "KOVFileExtension.h"
#include "KOVModelFolder.h"
#include "KOVRegularFile.h"
#include "KOVStepTextCheck.h"

#include <BRepBndLib.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESBasic_Group.hxx>
#include <IGESCAFControl_Reader.hxx>
#include <Interface_Check.hxx>
#include <Interface_CheckIterator.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_ProgressIndicator.hxx>
#include <Message_ProgressScope.hxx>
#include <Quantity_ColorRGBA.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <StepData_StepModel.hxx>
#include <TDF_Label.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TransferBRep.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

namespace {

// One mebibyte per read, so the text check needs the same small buffer however large the file is.
constexpr size_t kReadPiece = 1u << 20;
// Caps the entities listed per message in FailuresText, and the failures listed in total in
// ParseFailuresText.
constexpr size_t kNamedFailures = 4;

// Shares of the reading bar.
constexpr double kCheckShare = 0.15, kParseShare = 0.45, kTransferShare = 0.9;

using Progress = std::function<void(double)>;

// Calling an empty std::function throws, so the test here is what makes the progress callback
// optional everywhere else.
void Tell(const Progress& progress, double fraction) {
    if (progress)
        progress(fraction);
}

// The choice is two-way: a path that fails this test is handled as IGES throughout, so callers
// should have asked KOVIsCadFile first.
bool IsStep(const std::string& path) {
    return KOVHasExtension(path, ".stp") || KOVHasExtension(path, ".step");
}

// The external part files a STEP assembly names obey the rule of every model's references:
// each must lie in the model's own folder.
bool CheckExternalFiles(const std::string& path, const KOVStepTextCheck& check, std::string& why) {
    const KOVModelFolder folder(path);
    for (const std::string& name : check.ExternalFiles()) {
        std::string where;
        // An empty or absolute name goes to Allows as it stands, and other names go through PathOf
        // first. The text Allows leaves in `where` becomes the middle of the message.
        if (!folder.Allows(name.empty() || name[0] == '/' ? name : folder.PathOf(name), where)) {
            why = "it names the external file '" + name + "', " + where +
                  "; a model may only name regular files in its own folder";
            return false;
        }
    }
    return true;
}
// The IGES counterpart has nothing to look up. It exists so that CheckText can make the same call
// for both check types, the overload being picked by the type of the check.
bool CheckExternalFiles(const std::string&, const KOVIgesTextCheck&, std::string&) {
    return true;
}

// The whole file through the text check, piece by piece.
template <typename Check>
bool CheckText(const std::string& path, std::string& why, const Progress& progress) {
    const int fd = KOVOpenRegularFile(path, why);
    if (fd < 0)
        return false;
    KOVFileDescriptor file(fd);
    struct stat info {};
    // An empty file or a failed fstat gives 1.0, which keeps the division by size below defined.
    const double size = ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<double>(info.st_size) : 1.0;
    std::vector<unsigned char> piece(kReadPiece);
    Check check;
    double read = 0.0;
    for (;;) {
        const ssize_t got = KOVReadFully(fd, piece.data(), piece.size());
        if (got < 0) {
            // errno is read straight after the failed read, before another call can change it.
            why = std::strerror(errno);
            return false;
        }
        if (got == 0)
            break;
        if (!check.Feed(reinterpret_cast<const char*>(piece.data()), static_cast<size_t>(got))) {
            why = check.Reason();
            return false;
        }
        read += static_cast<double>(got);
        // Scaled to the first share of the bar: with half of the file read this tells 0.15 * 0.5 =
        // 0.075.
        Tell(progress, kCheckShare * read / size);
        // A piece that was not filled is taken as the end of the file. A file of 2.5 MiB stops
        // here on its third read, while one of exactly 2 MiB needs a third read that returns 0 and
        // stops above.
        if (static_cast<size_t>(got) < piece.size())
            break;
    }
    // Finish comes after the last piece, and the external names are looked at only once it has
    // accepted the whole text.
    if (!check.Finish()) {
        why = check.Reason();
        return false;
    }
    return CheckExternalFiles(path, check, why);
}

// The reader's progress passed on, within the share [from, to] of the bar.
class TransferProgress : public Message_ProgressIndicator {
public:
    TransferProgress(const Progress& progress, double from, double to)
        : _progress(progress), _from(from), _to(to) {}
    void Show(const Message_ProgressScope&, const Standard_Boolean) override {
        // GetPosition runs from 0 to 1. With the shares ReadDocument passes, a transfer half done
        // tells 0.45 + 0.45 * 0.5 = 0.675.
        Tell(_progress, _from + (_to - _from) * GetPosition());
    }

private:
    // Held by reference, so the callback must outlive the indicator. ReadDocument keeps to this:
    // its indicator is local, and the callback belongs to its caller.
    const Progress& _progress;
    double _from, _to;
};

std::string Utf8(const TCollection_ExtendedString& text) {
    // LengthOfCString counts the UTF-8 bytes without the terminator. The extra byte is room for
    // the zero that ToUTF8CString writes, and the resize below drops it again.
    std::string out(static_cast<size_t>(text.LengthOfCString()) + 1, '\0');
    Standard_PCharacter buffer = out.data();
    const int length = text.ToUTF8CString(buffer);
    out.resize(static_cast<size_t>(std::max(0, length)));
    return out;
}

// A label without a name attribute gives an empty string, which Visit takes as the sign to try the
// referred shape's name.
std::string NameOf(const TDF_Label& label) {
    Handle(TDataStd_Name) name;
    if (label.FindAttribute(TDataStd_Name::GetID(), name))
        return Utf8(name->Get());
    return "";
}

// A surface colour wins over a general one. When neither is set the function returns false and
// leaves `colour` as it was.
bool ColourOf(const Handle(XCAFDoc_ColorTool) & colours, const TDF_Label& label, KOVColor& colour) {
    Quantity_ColorRGBA found;
    if (!colours->GetColor(label, XCAFDoc_ColorSurf, found) &&
        !colours->GetColor(label, XCAFDoc_ColorGen, found))
        return false;
    Standard_Real r = 0, g = 0, b = 0;
    // sRGB values as the file gives them: OCCT keeps colours linear.
    found.GetRGB().Values(r, g, b, Quantity_TOC_sRGB);
    // Alpha is fixed at 1, so a transparency stored with the colour is not carried over.
    colour = {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1.f};
    return true;
}

// Turns the document's labels into parts, instances and the named tree.
class DocumentWalk {
public:
    // `groupNames`: the names of an IGES file's groups, by the compound each was read as; such
    // a file's compound of groups is walked as an assembly of them.
    DocumentWalk(const Handle(TDocStd_Document) & document, KOVCadContent& content,
                 const std::map<const void*, std::string>* groupNames = nullptr)
        : _shapes(XCAFDoc_DocumentTool::ShapeTool(document->Main())),
          _colours(XCAFDoc_DocumentTool::ColorTool(document->Main())), _content(content),
          _groupNames(groupNames) {}

    // Free shapes are the top-level ones that no assembly refers to. Each starts with an identity
    // placement and no inherited colour, and a root under which nothing could be placed is left
    // out of the tree.
    void Run() {
        TDF_LabelSequence roots;
        _shapes->GetFreeShapes(roots);
        for (const TDF_Label& root : roots) {
            KOVCadNode node;
            if (Visit(root, gp_Trsf(), false, KOVColor(), node, 0))
                _content.roots.push_back(std::move(node));
        }
    }

private:
    static constexpr int kDeepest = 64; // nesting beyond this is a loop the document holds

    // Walks one label and what lies below it, adding an instance for each leaf it can place. False
    // tells the caller to drop the node. Placement and colour are passed by value, so what one
    // component changes never reaches its siblings. For example, a component at x = 5 inside an
    // assembly placed at x = 10, neither rotated, gives an instance at x = 15.
    bool Visit(const TDF_Label& label, gp_Trsf placement, bool inherited, KOVColor colour, KOVCadNode& node,
               int depth) {
        // Hiding a label removes its whole branch, because the walk returns before looking at the
        // components.
        if (depth > kDeepest || !_colours->IsVisible(label))
            return false;
        TDF_Label shapeLabel = label;
        // A component is a reference: it holds the location, while the shape and the
        // sub-components sit on the label it refers to. Multiplying on the right applies the
        // component's own location first and the parent's after it; the other order would go wrong
        // as soon as a parent is rotated.
        if (_shapes->IsReference(label)) {
            _shapes->GetReferredShape(label, shapeLabel);
            placement.Multiply(_shapes->GetLocation(label).Transformation());
        }
        node.name = NameOf(label);
        // The name given to this occurrence comes first, and the shared shape's name is the
        // fallback.
        if (node.name.empty())
            node.name = NameOf(shapeLabel);
        KOVColor own;
        // Only a colour set on a reference belongs to this occurrence, and it replaces one
        // inherited from further up. When the label is the part itself, PartOfShape stores the
        // colour with the part instead.
        if (ColourOf(_colours, label, own) && label != shapeLabel) {
            node.hasColour = true;
            node.colour = own;
            inherited = true;
            colour = own;
        }
        SetPosition(placement, node);
        if (_shapes->IsAssembly(shapeLabel)) {
            node.assembly = true;
            TDF_LabelSequence components;
            _shapes->GetComponents(shapeLabel, components);
            for (const TDF_Label& component : components) {
                KOVCadNode child;
                if (Visit(component, placement, inherited, colour, child, depth + 1))
                    node.children.push_back(std::move(child));
            }
            // An assembly left without children is dropped too, which can in turn empty the
            // assembly above it.
            return !node.children.empty();
        }
        // The map pointer is null for STEP, so there a compound of compounds remains a single
        // part.
        if (_groupNames && IsGroupOfGroups(_shapes->GetShape(shapeLabel))) {
            node.assembly = true;
            int number = 0;
            for (TopoDS_Iterator it(_shapes->GetShape(shapeLabel)); it.More(); it.Next()) {
                KOVCadNode child;
                // The lookup uses the TShape address, which ignores location and orientation, so a
                // group is found wherever it was placed. GroupNames builds its keys the same way.
                const auto named = _groupNames->find(it.Value().TShape().get());
                // The counter moves only for groups without a name: in a node "Plate", the groups
                // unnamed, "Rib", unnamed become "Plate-1", "Rib", "Plate-2".
                child.name =
                    named != _groupNames->end() ? named->second : node.name + "-" + std::to_string(++number);
                if (PlaceGroup(shapeLabel, it.Value(), placement, inherited, colour, child))
                    node.children.push_back(std::move(child));
            }
            return !node.children.empty();
        }
        return Place(PartOf(shapeLabel), placement, inherited, colour, node);
    }

    // Adds the instance and links the node to its part. A negative index means the shape had no
    // extent, so nothing is added and the node is dropped.
    bool Place(int part, const gp_Trsf& placement, bool inherited, const KOVColor& colour, KOVCadNode& node) {
        if (part < 0)
            return false;
        node.part = part;
        // Needed for the group children, which arrive here without a position and with the faces'
        // shared location already in the placement.
        SetPosition(placement, node);
        KOVCadInstance instance;
        instance.part = part;
        instance.placement = placement;
        // The colour has a meaning only when this flag is set; otherwise it is just the default
        // value handed down from Run.
        instance.hasColour = inherited;
        instance.colour = colour;
        _content.instances.push_back(instance);
        return true;
    }

    // Stores the translation alone; the instance keeps the full transformation.
    static void SetPosition(const gp_Trsf& placement, KOVCadNode& node) {
        const gp_XYZ origin = placement.TranslationPart();
        node.position[0] = origin.X();
        node.position[1] = origin.Y();
        node.position[2] = origin.Z();
    }

    // An IGES reader's compound of two or more groups, each read as a compound of its own
    // (OCCT's reader makes an assembly only of groups it places by a transformation).
    static bool IsGroupOfGroups(const TopoDS_Shape& shape) {
        // One child that is not a compound, or fewer than two children, makes the answer false,
        // and the shape is then read as one ordinary part.
        if (shape.IsNull() || shape.ShapeType() != TopAbs_COMPOUND)
            return false;
        int groups = 0;
        for (TopoDS_Iterator it(shape); it.More(); it.Next(), ++groups)
            if (it.Value().ShapeType() != TopAbs_COMPOUND)
                return false;
        return groups >= 2;
    }

    // One group of an IGES file as a part of its own: its faces moved back by the location
    // they all share (the group's placement, which the writer gave each face), and that
    // location made the instance's.
    bool PlaceGroup(const TDF_Label& label, const TopoDS_Shape& group, gp_Trsf placement, bool inherited,
                    const KOVColor& colour, KOVCadNode& node) {
        TopLoc_Location shared;
        bool first = true, alike = true;
        // Compares each face's location with the first one's and stops at the first difference. A
        // group without faces leaves `shared` as the identity, so it is passed on unchanged.
        for (TopExp_Explorer face(group, TopAbs_FACE); face.More() && alike; face.Next()) {
            alike = first || face.Current().Location().IsEqual(shared);
            if (first)
                shared = face.Current().Location();
            first = false;
        }
        TopoDS_Shape shape = group;
        // Moving the faces back and the placement forward by the same location leaves them where
        // they were. If all faces carry a shift of x = 30, they return to their own origin and the
        // instance gets the 30. The new compound holds bare faces, without the shells or solids
        // around them.
        if (alike && !shared.IsIdentity()) {
            BRep_Builder builder;
            TopoDS_Compound moved;
            builder.MakeCompound(moved);
            for (TopExp_Explorer face(group, TopAbs_FACE); face.More(); face.Next())
                builder.Add(moved, face.Current().Moved(shared.Inverted()));
            shape = moved;
            placement.Multiply(shared.Transformation());
        }
        // Calls PartOfShape directly because the groups share one label: the cache in PartOf is
        // keyed by label and would return the first group's part for all of them.
        return Place(PartOfShape(label, shape, node.name), placement, inherited, colour, node);
    }

    // The part of a shape label, read the first time it is placed.
    int PartOf(const TDF_Label& label) {
        // The label's entry is its path in the document and serves as the cache key. A bolt
        // referred to twenty times becomes one part with twenty instances.
        TCollection_AsciiString entry;
        TDF_Tool::Entry(label, entry);
        const std::string key = entry.ToCString();
        const auto known = _partOfLabel.find(key);
        if (known != _partOfLabel.end())
            return known->second;
        const int index = PartOfShape(label, _shapes->GetShape(label), NameOf(label));
        // A result of -1 is stored as well, so a shape without extent is not measured again at its
        // next occurrence.
        _partOfLabel[key] = index;
        return index;
    }

    // A new part of `shape`, its colours from `label` (the part's own, and its faces').
    int PartOfShape(const TDF_Label& label, const TopoDS_Shape& shape, const std::string& name) {
        // Returns the new part's index in the content, or -1 if the shape is null or its bounding
        // box stays void.
        KOVCadPart part;
        part.name = name;
        part.shape = shape;
        Bnd_Box box;
        if (!part.shape.IsNull())
            BRepBndLib::Add(part.shape, box);
        int index = -1;
        if (!box.IsVoid()) {
            box.Get(part.min[0], part.min[1], part.min[2], part.max[0], part.max[1], part.max[2]);
            TopTools_IndexedMapOfShape faces;
            TopExp::MapShapes(part.shape, TopAbs_FACE, faces);
            // The map holds a face once even if it is met several times at the same location, so
            // shared faces do not raise the count.
            part.faceCount = faces.Extent();
            part.hasColour = ColourOf(_colours, label, part.colour);
            ReadFaceColours(label, part);
            index = static_cast<int>(_content.parts.size());
            _content.parts.push_back(std::move(part));
        }
        return index;
    }

    // Colours the file gives a part's faces, or its solids and shells (all their faces).
    void ReadFaceColours(const TDF_Label& label, KOVCadPart& part) {
        // Faces are matched by TShape address because PlaceGroup may have moved them, which
        // changes the location but not the TShape. The set also filters: groups share one label,
        // so its sub-shapes can include faces that belong to another group's part.
        TopTools_IndexedMapOfShape own;
        TopExp::MapShapes(part.shape, TopAbs_FACE, own);
        std::unordered_set<const void*> faces;
        for (int i = 1; i <= own.Extent(); ++i)
            faces.insert(own(i).TShape().get());
        TDF_LabelSequence subShapes;
        _shapes->GetSubShapes(label, subShapes);
        for (const TDF_Label& sub : subShapes) {
            KOVColor colour;
            if (!ColourOf(_colours, sub, colour))
                continue;
            const TopoDS_Shape shape = _shapes->GetShape(sub);
            for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
                if (faces.count(it.Current().TShape().get()) != 0)
                    part.faceColours[it.Current().TShape().get()] = colour;
        }
    }

    Handle(XCAFDoc_ShapeTool) _shapes;
    Handle(XCAFDoc_ColorTool) _colours;
    KOVCadContent& _content;
    // Not owned, and null for STEP. It points into the ReadOutcome of KOVReadCadModel, which
    // outlives the walk.
    const std::map<const void*, std::string>* _groupNames;
    std::map<std::string, int> _partOfLabel;
};

// "#45 ADVANCED_FACE: No Geometry", grouped by message, a few named and the rest counted.
std::string FailuresText(const Handle(XSControl_WorkSession) & session) {
    if (session.IsNull() || session->TransferReader().IsNull())
        return "";
    const Handle(Transfer_TransientProcess) process = session->TransferReader()->TransientProcess();
    const Handle(Interface_InterfaceModel) model = session->Model();
    if (process.IsNull() || model.IsNull())
        return "";
    std::map<std::string, std::vector<std::string>> byMessage;
    // False asks for all checks, those with mere warnings included, which is why the loop tests
    // HasFailed.
    const Interface_CheckIterator checks = process->CheckList(Standard_False);
    for (checks.Start(); checks.More(); checks.Next()) {
        const Handle(Interface_Check)& check = checks.Value();
        if (!check->HasFailed())
            continue;
        const Handle(StepData_StepModel) stepModel = Handle(StepData_StepModel)::DownCast(model);
        // A STEP entity is named by the number it has in the file's text, so a user can search for
        // it; in an IGES model its position in the model is used.
        const int number =
            stepModel.IsNull() ? model->Number(check->Entity()) : stepModel->IdentLabel(check->Entity());
        std::string entity = "#" + std::to_string(number);
        if (!check->Entity().IsNull())
            entity += std::string(" ") + model->TypeName(check->Entity(), Standard_False);
        // Only the first failure of a check is used, so an entity with several is listed once. The
        // map orders the groups by message text, not by their place in the file.
        byMessage[check->CFail(1, Standard_True)].push_back(entity);
    }
    std::string text;
    for (const auto& [message, entities] : byMessage) {
        // Six entities failing with "No Geometry" read as "6 entities left out (No Geometry): ",
        // then the first four, then " and 2 more".
        text += (text.empty() ? "" : "; ") + std::to_string(entities.size()) + " entit" +
                (entities.size() == 1 ? "y" : "ies") + " left out (" + message + "): ";
        for (size_t i = 0; i < entities.size() && i < kNamedFailures; ++i)
            text += (i ? ", " : "") + entities[i];
        if (entities.size() > kNamedFailures)
            text += " and " + std::to_string(entities.size() - kNamedFailures) + " more";
    }
    return text;
}

// Why the parser refused the file: the first fails of its model's checks.
std::string ParseFailuresText(const Handle(XSControl_WorkSession) & session) {
    if (session.IsNull() || session->Model().IsNull())
        return "";
    const Interface_CheckIterator checks = session->ModelCheckList();
    std::string text;
    size_t named = 0;
    // Both loops test the same counter, so the limit holds for the whole text: after a check with
    // three failures, the next one adds at most one.
    for (checks.Start(); checks.More() && named < kNamedFailures; checks.Next()) {
        const Handle(Interface_Check)& check = checks.Value();
        for (int i = 1; i <= check->NbFails() && named < kNamedFailures; ++i, ++named)
            text += (text.empty() ? "" : "; ") + std::string(check->CFail(i, Standard_True));
    }
    return text;
}

const char* StatusText(IFSelect_ReturnStatus status) {
    switch (status) {
    case IFSelect_RetVoid:
        return "nothing in it to read";
    case IFSelect_RetError:
        return "its text is not valid";
    case IFSelect_RetFail:
        return "it could not be read";
    case IFSelect_RetStop:
        return "the reader stopped";
    // Done has no text, since `finish` asks for one only when the status is something else.
    case IFSelect_RetDone:
        break;
    }
    return "";
}

// The document readers' messages go to the default messenger's printers (standard output):
// they are taken off for the read and put back after, so a JSON report stays the only output.
class QuietMessages {
public:
    QuietMessages() : _messenger(Message::DefaultMessenger()) {
        // The list is copied before it is cleared, as the copy is all the destructor has to
        // restore from. The default messenger is shared by the whole process, so other OCCT
        // messages sent through it are silenced meanwhile too.
        _printers = _messenger->Printers();
        _messenger->ChangePrinters().Clear();
    }
    // Runs during unwinding as well, so the printers return even when the reader throws.
    ~QuietMessages() { _messenger->ChangePrinters() = _printers; }
    // A copy would put the printers back as soon as it was destroyed, while the read was still
    // going on.
    QuietMessages(const QuietMessages&) = delete;
    QuietMessages& operator=(const QuietMessages&) = delete;

private:
    Handle(Message_Messenger) _messenger;
    Message_SequenceOfPrinters _printers;
};

// The document is created before the file is read, so its presence does not mean success.
// KOVReadCadModel judges that by the instances found and uses the two texts to explain.
struct ReadOutcome {
    Handle(TDocStd_Document) document;
    std::string reason;                            // why nothing was read
    std::string leftOut;                           // what was not
    std::map<const void*, std::string> groupNames; // IGES: the named groups, by their compound
};

// The names of an IGES file's groups (associativity instances of the group forms), by the
// compound the reader made of each.
std::map<const void*, std::string> GroupNames(const Handle(XSControl_WorkSession) & session) {
    std::map<const void*, std::string> names;
    if (session.IsNull() || session->Model().IsNull() || session->TransferReader().IsNull())
        return names;
    const Handle(Transfer_TransientProcess) process = session->TransferReader()->TransientProcess();
    const Handle(Interface_InterfaceModel) model = session->Model();
    // Model entities are numbered from 1. The DownCast gives null for entities of other types,
    // which are skipped together with groups that have no name or gave no shape.
    for (int i = 1; !process.IsNull() && i <= model->NbEntities(); ++i) {
        const Handle(IGESBasic_Group) group = Handle(IGESBasic_Group)::DownCast(model->Value(i));
        if (group.IsNull() || !group->HasName())
            continue;
        const TopoDS_Shape shape = TransferBRep::ShapeResult(process, group);
        if (shape.IsNull())
            continue;
        TCollection_AsciiString name = group->NameValue()->String();
        name.LeftAdjust();
        name.RightAdjust();
        // The key is a bare address that keeps nothing alive, so the map is meant for use while
        // the document still holds the shapes.
        names[shape.TShape().get()] = name.ToCString();
    }
    return names;
}

// The STEP reader wraps an inner reader that owns the session, while the IGES reader is itself
// such a reader. These two overloads hide the difference from the shared code in ReadDocument.
Handle(XSControl_WorkSession) SessionOf(STEPCAFControl_Reader& reader) {
    return reader.ChangeReader().WS();
}
Handle(XSControl_WorkSession) SessionOf(IGESCAFControl_Reader& reader) {
    return reader.WS();
}

template <typename Reader> void Configure(Reader& reader) {
    // Set once the reader has made the data exchange's parameters.
    Interface_Static::SetCVal("xstep.cascade.unit", "MM");
    // These modes decide what Transfer copies into the document, so they must be set before it:
    // without them ColourOf and NameOf would have nothing to find. Layers are not used by the
    // walk.
    reader.SetColorMode(Standard_True);
    reader.SetNameMode(Standard_True);
    reader.SetLayerMode(Standard_False);
}

ReadOutcome ReadDocument(const std::string& path, const Progress& progress) {
    ReadOutcome outcome;
    Handle(XCAFApp_Application) application = XCAFApp_Application::GetApplication();
    application->NewDocument("MDTV-XCAF", outcome.document);
    // Millimetres, as the demo part and the rest of the scene use.
    XCAFDoc_DocumentTool::SetLengthUnit(outcome.document, 0.001);
    Handle(TransferProgress) indicator = new TransferProgress(progress, kParseShare, kTransferShare);
    // Generic because the two readers are different types. It returns whether the file was parsed,
    // not whether shapes came out: a failed Transfer sets the reason and still returns true, so
    // the failures of single entities are collected too.
    auto finish = [&](auto& reader, IFSelect_ReturnStatus status) {
        if (status != IFSelect_RetDone) {
            const std::string failures = ParseFailuresText(SessionOf(reader));
            outcome.reason = std::string(StatusText(status)) + (failures.empty() ? "" : ": " + failures);
            return false;
        }
        // ReadFile is given no progress indicator, so the bar stands at the end of the check share
        // until parsing is over and then jumps to 0.45.
        Tell(progress, kParseShare);
        if (!reader.Transfer(outcome.document, indicator->Start()))
            outcome.reason = "the reader translated none of its shapes";
        outcome.leftOut = FailuresText(SessionOf(reader));
        return true;
    };
    if (IsStep(path)) {
        STEPCAFControl_Reader reader;
        Configure(reader);
        // The result is not needed here, as STEP has no group names to collect afterwards.
        finish(reader, reader.ReadFile(path.c_str()));
    } else {
        IGESCAFControl_Reader reader;
        Configure(reader);
        // The names must be taken while the reader is in scope, because they come from its
        // session.
        if (finish(reader, reader.ReadFile(path.c_str())))
            outcome.groupNames = GroupNames(SessionOf(reader));
    }
    return outcome;
}

} // namespace

// Goes by the extension alone; the content is first looked at in KOVReadCadModel.
bool KOVIsCadFile(const std::string& path) {
    return IsStep(path) || KOVHasExtension(path, ".igs") || KOVHasExtension(path, ".iges");
}

// Returns null with `error` set on failure. `leftOut` is written only on success, when it may
// still list entities the reader skipped, and the callback gets 1.0 only then.
KOVCadModel* KOVReadCadModel(const std::string& path, std::string& error, std::string& leftOut,
                             const Progress& progress) {
    const std::string kind = IsStep(path) ? "STEP" : "IGES";
    const std::string prefix = "--model: '" + path + "' ";
    std::string why;
    const bool checked = IsStep(path) ? CheckText<KOVStepTextCheck>(path, why, progress)
                                      : CheckText<KOVIgesTextCheck>(path, why, progress);
    if (!checked) {
        error = prefix + "is not a " + kind + " file that can be read: " + why;
        return nullptr;
    }
    try {
        QuietMessages quiet;
        ReadOutcome outcome = ReadDocument(path, progress);
        auto content = std::make_unique<KOVCadContent>();
        if (!outcome.document.IsNull()) {
            DocumentWalk(outcome.document, *content, IsStep(path) ? nullptr : &outcome.groupNames).Run();
            // The application keeps every document it made until it is closed; the shapes
            // taken out of it hold their own references.
            XCAFApp_Application::GetApplication()->Close(outcome.document);
        }
        // Without a single instance the read counts as failed, even if the file was parsed. The
        // general reason and the list of skipped entities are joined by "; " when both are
        // present.
        if (content->instances.empty()) {
            std::string reason = outcome.reason;
            if (!outcome.leftOut.empty())
                reason += (reason.empty() ? "" : "; ") + outcome.leftOut;
            error = prefix + "holds no shape OCCT's " + kind + " reader could read" +
                    (reason.empty() ? "" : ": " + reason);
            return nullptr;
        }
        leftOut = outcome.leftOut;
        auto* model = new KOVCadModel(std::move(content));
        Tell(progress, 1.0);
        return model;
    } catch (const Standard_Failure& failure) {
        error = prefix + "stopped OCCT's " + kind + " reader: " + failure.GetMessageString();
    } catch (const std::bad_alloc&) {
        error = prefix + "needs more memory to read than there is";
    }
    // Reached only from the two handlers above, since the try block returns on both of its own
    // paths.
    return nullptr;
}
