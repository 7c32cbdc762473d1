#pragma once

#include "KOVCadModel.h"
#include "KOVMath.h"
#include "KOVScene.h"

#include <TopoDS_Shape.hxx>
#include <gp_Trsf.hxx>

#include <string>
#include <unordered_map>
#include <vector>

// A part as read: its shape in its own frame (millimetres), its colours, and its mesh in that
// frame, made once and placed at each instance.
struct KOVCadPart {
    std::string name;
    TopoDS_Shape shape;
    bool hasColour = false;
    KOVColor colour;
    // Colours of faces of their own, by the face's shared shape (wherever it is placed).
    std::unordered_map<const void*, KOVColor> faceColours;
    double min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
    int faceCount = 0;

    // The mesh: one piece per face, its triangles wound outwards.
    struct Face {
        std::vector<float> positions, normals;
        std::vector<uint32_t> indices;
        bool hasColour = false;
        KOVColor colour;
    };
    std::vector<Face> faces;
    // The B-rep's edges as polylines; an edge of a closed shell with the outward normals of its
    // two faces at each point, the left face's first (KOVScenePolyline::faceNormals), others
    // without.
    struct Edge {
        std::vector<KOVMathPointf> points, faceNormals;
    };
    std::vector<Edge> edges;
    double meshedDeflection = 0.0; // 0: not meshed yet
    size_t triangles = 0;
    size_t meshingRuns = 0;
};

// One placement of a part.
struct KOVCadInstance {
    int part = 0;
    gp_Trsf placement;
    bool hasColour = false;
    KOVColor colour;
};

struct KOVCadContent {
    std::vector<KOVCadPart> parts;
    std::vector<KOVCadInstance> instances;
    std::vector<KOVCadNode> roots;
};
