/*
 * Reads a scene file through assimp and copies it into a KOVScene. KOVLoadModel checks the path,
 * imports with triangulation and flattened transforms, converts mesh by mesh and keeps those that
 * have triangles. Meshes with usable normals keep their shared vertices, while the others are
 * rebuilt facet by facet. The caller receives the new scene's reference, or null with a reason in
 * `error`.
 */
#include "KOVModelLoader.h"

#include "KOVScene.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace {

// Files without materials (STL, bare OBJ) get assimp's default one, often pure white: they are
// drawn in the part grey instead, as a CAD viewer shows an uncoloured solid.
KOVColor DiffuseColour(const aiScene& scene, const aiMesh& mesh) {
    KOVColor colour{0.7f, 0.7f, 0.75f, 1.f};
    // The index comes from the imported data, so it is checked before it is used on mMaterials; a
    // mesh without a valid material keeps the grey.
    if (mesh.mMaterialIndex >= scene.mNumMaterials)
        return colour;
    const aiMaterial* material = scene.mMaterials[mesh.mMaterialIndex];
    aiString name;
    if (material->Get(AI_MATKEY_NAME, name) == AI_SUCCESS &&
        std::strcmp(name.C_Str(), AI_DEFAULT_MATERIAL_NAME) == 0)
        return colour;
    // Only red, green and blue are taken: alpha is fixed at 1, so a translucent material is drawn
    // opaque. A material without a diffuse colour keeps the grey.
    aiColor4D diffuse;
    if (aiGetMaterialColor(material, AI_MATKEY_COLOR_DIFFUSE, &diffuse) == AI_SUCCESS)
        colour = {diffuse.r, diffuse.g, diffuse.b, 1.f};
    return colour;
}

// One bad normal rejects the whole mesh and sends it to FlatMesh. Lengths between 0.5 and 2 pass
// as near enough to unit length, and the negated test also rejects NaN, for which both comparisons
// are false.
bool UsableNormals(const aiMesh& mesh) {
    if (!mesh.mNormals)
        return false;
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
        const aiVector3D& n = mesh.mNormals[v];
        const float length = n.Length();
        if (!(length > 0.5f && length < 2.f))
            return false;
    }
    return true;
}

// Faceted files often carry zero normals (many STL writers leave them out): every triangle
// gets its own three vertices and its face normal, which is how such a file is meant to look.
KOVSceneMesh FlatMesh(const aiMesh& in, const KOVColor& colour) {
    KOVSceneMesh out;
    out.color = colour;
    for (unsigned f = 0; f < in.mNumFaces; ++f) {
        const aiFace& face = in.mFaces[f];
        if (face.mNumIndices != 3)
            continue;
        const aiVector3D& a = in.mVertices[face.mIndices[0]];
        const aiVector3D& b = in.mVertices[face.mIndices[1]];
        const aiVector3D& c = in.mVertices[face.mIndices[2]];
        // The cross product of two edges points to the side from which the corners run
        // counter-clockwise: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1). Collinear or repeated
        // corners give a zero vector, which has no direction to normalise, so the facet is
        // dropped.
        aiVector3D n = (b - a) ^ (c - a);
        if (n.Length() <= 0.f)
            continue;
        n.Normalize();
        for (const aiVector3D* p : {&a, &b, &c}) {
            // Taken before the insert, the size divided by three is the index of the vertex about
            // to be added; the third facet kept starts at 18 / 3 = 6.
            out.indices.push_back(static_cast<uint32_t>(out.positions.size() / 3));
            out.positions.insert(out.positions.end(), {p->x, p->y, p->z});
            out.normals.insert(out.normals.end(), {n.x, n.y, n.z});
        }
    }
    return out;
}

// Triangles only: points and lines of the file are left out.
KOVSceneMesh ConvertMesh(const aiScene& scene, const aiMesh& in) {
    // A rebuilt mesh has the material colour only; vertex colours are copied just on the path
    // below.
    if (!UsableNormals(in))
        return FlatMesh(in, DiffuseColour(scene, in));
    KOVSceneMesh out;
    out.color = DiffuseColour(scene, in);
    out.positions.reserve(static_cast<size_t>(in.mNumVertices) * 3);
    out.normals.reserve(static_cast<size_t>(in.mNumVertices) * 3);
    for (unsigned v = 0; v < in.mNumVertices; ++v) {
        const aiVector3D& p = in.mVertices[v];
        out.positions.insert(out.positions.end(), {p.x, p.y, p.z});
        const aiVector3D& n = in.mNormals[v];
        out.normals.insert(out.normals.end(), {n.x, n.y, n.z});
    }
    // Only the first colour set is used. It holds one entry per vertex, so `colors` stays parallel
    // to the positions, or empty when the file has none.
    if (in.mColors[0]) {
        out.colors.reserve(in.mNumVertices);
        for (unsigned v = 0; v < in.mNumVertices; ++v) {
            const aiColor4D& c = in.mColors[0][v];
            out.colors.push_back({c.r, c.g, c.b, 1.f});
        }
    }
    out.indices.reserve(static_cast<size_t>(in.mNumFaces) * 3);
    for (unsigned f = 0; f < in.mNumFaces; ++f) {
        const aiFace& face = in.mFaces[f];
        // The vertices were copied in their original order, so the face's indices are valid as
        // they are.
        if (face.mNumIndices != 3)
            continue;
        out.indices.insert(out.indices.end(), {face.mIndices[0], face.mIndices[1], face.mIndices[2]});
    }
    return out;
}

// Run before assimp so that a missing file or a directory is reported with its real cause and not
// as an unknown format. Directories need their own test because opening one as a stream can
// succeed on some systems.
bool CheckReadable(const std::string& path, std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = "--model: cannot read '" + path + "': " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        error = "--model: '" + path + "' is a directory, not a scene file";
        return false;
    }
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
        error = "--model: cannot read '" + path + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

KOVScene* KOVLoadModel(const std::string& path, std::string& error) {
    if (!CheckReadable(path, error))
        return nullptr;
    Assimp::Importer importer;
    // Points and lines are dropped at import, so every mesh left is made of triangles.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    // Pre-transforming bakes the node matrices into the vertices, so the meshes can be read
    // directly without walking the node tree. Sorting by primitive type is the step that applies
    // the removal set above. Normals are generated only for meshes that have none, so zero normals
    // from a file still reach UsableNormals.
    const unsigned flags = aiProcess_Triangulate | aiProcess_GenSmoothNormals |
                           aiProcess_JoinIdenticalVertices | aiProcess_PreTransformVertices |
                           aiProcess_SortByPType | aiProcess_FindDegenerates;
    // The importer owns this scene and frees it when it goes out of scope, so everything kept must
    // be copied before the return.
    const aiScene* in = importer.ReadFile(path, flags);
    if (!in) {
        error =
            "--model: '" + path + "' is not a scene file assimp can read (" + importer.GetErrorString() + ")";
        return nullptr;
    }
    auto* scene = new KOVScene();
    for (unsigned m = 0; m < in->mNumMeshes; ++m) {
        KOVSceneMesh mesh = ConvertMesh(*in, *in->mMeshes[m]);
        if (!mesh.indices.empty())
            scene->meshes.push_back(std::move(mesh));
    }
    if (scene->meshes.empty()) {
        scene->Release();
        error = "--model: '" + path + "' holds no triangles to draw";
        return nullptr;
    }
    return scene;
}
