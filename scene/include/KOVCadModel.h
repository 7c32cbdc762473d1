#pragma once

#include "KOVMeshedModel.h"
#include "KOVScene.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct KOVCadContent;

// One node of a CAD file's assembly tree, as the file names it: an assembly with its
// components, or one placement of a part.
struct KOVCadNode {
    std::string name;
    bool assembly = false;
    int part = -1;                  // the part placed here (index in the model's parts)
    double position[3] = {0, 0, 0}; // where the node's origin lies, millimetres
    bool hasColour = false;         // a colour given to this node (an instance's own)
    KOVColor colour;
    std::vector<KOVCadNode> children;
};

// What a part is made of, for the tree listing.
struct KOVCadPartSummary {
    std::string name;
    int faces = 0;
    int instances = 0;
    bool hasColour = false;
    KOVColor colour;
    int colouredFaces = 0;      // faces with a colour of their own
    double size[3] = {0, 0, 0}; // its box, millimetres
};

// Which edges a CAD model draws: the B-rep's own (face boundaries, seams of closed surfaces
// left out), the feature edges of its triangles, or none.
enum class KOVCadEdges { Brep, FeatureAngle, Off };

// A STEP or IGES file's shapes in millimetres (KOVReadCadModel makes one): its parts, each
// meshed once however often it is placed and drawn at each of its placements, in the colours
// the file gives faces, instances and parts. Meshed for the resolution asked, with a triangle
// budget that follows the free memory.
class KOVCadModel : public KOVMeshedModel {
public:
    explicit KOVCadModel(std::unique_ptr<KOVCadContent> content);

    // Edges drawn by scenes made from now on. Feature-angle edges are added by `addFeatureEdges`
    // (the front end's feature edge finder, given the scene and the angle).
    void SetEdges(KOVCadEdges edges, float featureAngle = 30.f,
                  std::function<void(KOVScene&, float)> addFeatureEdges = {});

    const std::vector<KOVCadNode>& Roots() const;
    std::vector<KOVCadPartSummary> Parts() const;
    size_t InstanceCount() const;
    // How many times parts were meshed in all: a part placed many times is meshed once for
    // each resolution that needs it finer.
    size_t MeshingRuns() const;
    // The chordal deflection of the last mesh: the smallest over the parts (millimetres).
    double FinestDeflection() const;

    // The assembly tree, one node per line, indented two spaces a level.
    std::string TreeText() const;

    // Meshes anew for `resolution` (see KOVMeshedModel::SceneFor); the first scene is made at
    // construction, for a window about a thousand pixels across the whole model.
    bool NeedsFinerMesh(const KOVMeshResolution& resolution) const override;

protected:
    ~KOVCadModel() override;
    KOVScene* Remesh(const KOVMeshResolution& resolution, std::string& note) override;

private:
    // The deflection each part needs for `resolution` (0: not placed), and how many times each
    // is placed.
    void Wanted(const KOVMeshResolution& resolution, std::vector<double>& deflections,
                std::vector<size_t>& placements) const;
    KOVScene* BuildScene() const;

    std::unique_ptr<KOVCadContent> _content;
    KOVCadEdges _edges = KOVCadEdges::Brep;
    float _featureAngle = 30.f;
    std::function<void(KOVScene&, float)> _addFeatureEdges;
};
