#include "KOVModelLoader.h"

#include "KOVBinaryStlReader.h"
#include "KOVFileExtension.h"
#include "KOVModelIOSystem.h"
#include "KOVModelMeshCheck.h"
#include "KOVModelPreImport.h"
#include "KOVPlyHeaderCheck.h"
#include "KOVScene.h"

#include <assimp/Importer.hpp>
#include <assimp/ProgressHandler.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Edges sharper than this are creases: the feature edges' default crease angle.
constexpr float SmoothingAngleDegrees = 30.f;

// Files without materials (STL, bare OBJ) get assimp's default one, often pure white: they are
// drawn in the part grey instead, as a CAD viewer shows an uncoloured solid.
KOVColor DiffuseColour(const aiScene& scene, const aiMesh& mesh) {
    KOVColor colour{0.7f, 0.7f, 0.75f, 1.f};
    if (mesh.mMaterialIndex >= scene.mNumMaterials)
        return colour;
    const aiMaterial* material = scene.mMaterials[mesh.mMaterialIndex];
    aiString name;
    if (material->Get(AI_MATKEY_NAME, name) == AI_SUCCESS &&
        std::strcmp(name.C_Str(), AI_DEFAULT_MATERIAL_NAME) == 0)
        return colour;
    aiColor4D diffuse;
    if (aiGetMaterialColor(material, AI_MATKEY_COLOR_DIFFUSE, &diffuse) == AI_SUCCESS)
        colour = {diffuse.r, diffuse.g, diffuse.b, 1.f};
    return colour;
}

// The importer validates its scene, which refuses indices past the vertices; every reading
// of a face checks them all the same, as the one guard between a file and a wild read.
bool IsTriangleInRange(const aiMesh& in, const aiFace& face) {
    return face.mNumIndices == 3 && face.mIndices[0] < in.mNumVertices &&
           face.mIndices[1] < in.mNumVertices && face.mIndices[2] < in.mNumVertices;
}

// Whether a triangle of this cross product of its sides has an area. One with a corner that is
// not a finite number is kept here: the drawable check leaves it out and says why.
bool HasArea(const aiVector3D& cross) {
    return cross.SquareLength() != 0.f;
}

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
    out.positions.reserve(static_cast<size_t>(in.mNumFaces) * 9);
    out.normals.reserve(static_cast<size_t>(in.mNumFaces) * 9);
    out.indices.reserve(static_cast<size_t>(in.mNumFaces) * 3);
    for (unsigned f = 0; f < in.mNumFaces; ++f) {
        const aiFace& face = in.mFaces[f];
        if (!IsTriangleInRange(in, face))
            continue;
        const aiVector3D& a = in.mVertices[face.mIndices[0]];
        const aiVector3D& b = in.mVertices[face.mIndices[1]];
        const aiVector3D& c = in.mVertices[face.mIndices[2]];
        aiVector3D n = (b - a) ^ (c - a);
        if (!HasArea(n))
            continue;
        n.Normalize();
        for (const aiVector3D* p : {&a, &b, &c}) {
            out.indices.push_back(static_cast<uint32_t>(out.positions.size() / 3));
            out.positions.insert(out.positions.end(), {p->x, p->y, p->z});
            out.normals.insert(out.normals.end(), {n.x, n.y, n.z});
        }
        // Colours of the file's vertices (the facet colours of some STL writers) go with them.
        if (in.mColors[0])
            for (unsigned k = 0; k < 3; ++k) {
                const aiColor4D& colour = in.mColors[0][face.mIndices[k]];
                out.colors.push_back({colour.r, colour.g, colour.b, 1.f});
            }
    }
    return out;
}

// Normals of an indexed mesh that has none: each vertex gets the face normals of its triangles
// weighted by the triangle's angle at it, so shared corners shade smoothly and a corner's
// normal does not depend on how its faces were cut into triangles. Linear in the mesh size,
// unlike a search for coincident positions; files of this kind (PLY) already share vertices.
float AngleAt(const aiVector3D& corner, const aiVector3D& a, const aiVector3D& b) {
    aiVector3D u = a - corner, v = b - corner;
    const float lengths = u.Length() * v.Length();
    if (!(lengths > 0.f))
        return 0.f;
    return std::acos(std::clamp((u * v) / lengths, -1.f, 1.f));
}

std::vector<float> SmoothNormals(const aiMesh& in) {
    std::vector<float> normals(static_cast<size_t>(in.mNumVertices) * 3, 0.f);
    for (unsigned f = 0; f < in.mNumFaces; ++f) {
        const aiFace& face = in.mFaces[f];
        if (!IsTriangleInRange(in, face))
            continue;
        const aiVector3D* p[3] = {&in.mVertices[face.mIndices[0]], &in.mVertices[face.mIndices[1]],
                                  &in.mVertices[face.mIndices[2]]};
        aiVector3D n = (*p[1] - *p[0]) ^ (*p[2] - *p[0]);
        const float length = n.Length();
        if (!(length > 0.f))
            continue;
        n /= length;
        for (unsigned k = 0; k < 3; ++k) {
            const float weight = AngleAt(*p[k], *p[(k + 1) % 3], *p[(k + 2) % 3]);
            float* out = &normals[static_cast<size_t>(face.mIndices[k]) * 3];
            out[0] += weight * n.x;
            out[1] += weight * n.y;
            out[2] += weight * n.z;
        }
    }
    for (size_t v = 0; v < normals.size(); v += 3) {
        const float length = std::sqrt(normals[v] * normals[v] + normals[v + 1] * normals[v + 1] +
                                       normals[v + 2] * normals[v + 2]);
        if (length > 0.f)
            for (size_t k = 0; k < 3; ++k)
                normals[v + k] /= length;
    }
    return normals;
}

bool HasArea(const aiMesh& in, const aiFace& face) {
    const aiVector3D& a = in.mVertices[face.mIndices[0]];
    return HasArea((in.mVertices[face.mIndices[1]] - a) ^ (in.mVertices[face.mIndices[2]] - a));
}

// Triangles only: points and lines of the file are left out, and so are triangles of no area.
// The file's normals are used when it has them.
KOVSceneMesh SmoothMesh(const aiScene& scene, const aiMesh& in) {
    KOVSceneMesh out;
    out.color = DiffuseColour(scene, in);
    out.positions.reserve(static_cast<size_t>(in.mNumVertices) * 3);
    for (unsigned v = 0; v < in.mNumVertices; ++v) {
        const aiVector3D& p = in.mVertices[v];
        out.positions.insert(out.positions.end(), {p.x, p.y, p.z});
    }
    if (in.mNormals) {
        out.normals.reserve(static_cast<size_t>(in.mNumVertices) * 3);
        for (unsigned v = 0; v < in.mNumVertices; ++v) {
            const aiVector3D& n = in.mNormals[v];
            out.normals.insert(out.normals.end(), {n.x, n.y, n.z});
        }
    } else {
        out.normals = SmoothNormals(in);
    }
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
        if (!IsTriangleInRange(in, face) || !HasArea(in, face))
            continue;
        out.indices.insert(out.indices.end(), {face.mIndices[0], face.mIndices[1], face.mIndices[2]});
    }
    return out;
}

// How a format's meshes become the scene's, and the importer steps that give what the
// conversion needs and no more: each step of assimp is a pass over the whole mesh, and
// joining identical vertices, the dearest, is only needed where the importer unshares them.
struct ImportRecipe {
    unsigned steps;
    bool faceted; // normals of the faces, whatever the file says (STL)
};

// Every recipe starts with the importer's validation: it runs before the other steps and
// refuses a scene whose faces name vertices it does not have, which they would follow.
ImportRecipe RecipeFor(const std::string& path) {
    // ASCII STL arrives as separate triangles with the file's facet normals.
    if (KOVHasExtension(path, ".stl"))
        return {aiProcess_ValidateDataStructure, true};
    // PLY shares its vertices already; faces may be polygons, elements may be points.
    if (KOVHasExtension(path, ".ply"))
        return {aiProcess_ValidateDataStructure | aiProcess_Triangulate | aiProcess_SortByPType, false};
    return {aiProcess_ValidateDataStructure | aiProcess_Triangulate | aiProcess_GenSmoothNormals |
                aiProcess_JoinIdenticalVertices | aiProcess_PreTransformVertices | aiProcess_SortByPType,
            false};
}

// A glTF's images are part of the asset even though nothing here draws them: their URIs obey
// the same rule as its buffers. Other formats' texture paths are often absolute paths of the
// author's machine, never opened here, and are left alone.
void CheckImageReferences(const std::string& path, const aiScene& scene, KOVModelIOSystem& io) {
    if (!KOVHasExtension(path, ".gltf") && !KOVHasExtension(path, ".glb"))
        return;
    for (unsigned m = 0; m < scene.mNumMaterials; ++m)
        for (int type = aiTextureType_NONE; type <= AI_TEXTURE_TYPE_MAX; ++type) {
            const auto textureType = static_cast<aiTextureType>(type);
            for (unsigned t = 0; t < scene.mMaterials[m]->GetTextureCount(textureType); ++t) {
                aiString uri;
                if (scene.mMaterials[m]->GetTexture(textureType, t, &uri) != AI_SUCCESS)
                    continue;
                const std::string reference = uri.C_Str();
                // "*N" names an image embedded in the file, "data:" one inline in the URI.
                if (!reference.empty() && reference[0] != '*' && reference.rfind("data:", 0) != 0)
                    io.AllowsReference(reference);
            }
        }
}

// A mesh without normals gets smooth ones; one whose normals are unusable is drawn faceted.
KOVSceneMesh ConvertMesh(const aiScene& scene, const aiMesh& in, bool faceted) {
    if (faceted || (in.mNormals && !UsableNormals(in)))
        return FlatMesh(in, DiffuseColour(scene, in));
    return SmoothMesh(scene, in);
}

// Converts the importer's meshes one by one, freeing each as soon as it is converted, so the
// peak holds the importer's scene and one converted mesh rather than both scenes whole.
KOVScene* ConvertScene(aiScene& in, bool faceted) {
    auto* scene = new KOVScene();
    for (unsigned m = 0; m < in.mNumMeshes; ++m) {
        KOVSceneMesh mesh = ConvertMesh(in, *in.mMeshes[m], faceted);
        delete in.mMeshes[m];
        in.mMeshes[m] = nullptr;
        if (!mesh.indices.empty())
            scene->meshes.push_back(std::move(mesh));
    }
    return scene;
}

// Assimp's progress, reading and post-processing alike, passed on as a fraction.
class ImportProgress : public Assimp::ProgressHandler {
public:
    explicit ImportProgress(const KOVLoadProgress& progress) : _progress(progress) {}
    bool Update(float percentage) override {
        if (_progress && percentage >= 0.f)
            _progress(percentage);
        return true;
    }

private:
    const KOVLoadProgress& _progress;
};

KOVScene* ReadWithAssimp(const std::string& path, std::string& error, const KOVLoadProgress& progress) {
    const ImportRecipe recipe = RecipeFor(path);
    std::unique_ptr<aiScene> in;
    {
        Assimp::Importer importer;
        // The importer owns its IO system; this pointer lives as long as the importer.
        auto* io = new KOVModelIOSystem(path);
        importer.SetIOHandler(io);
        // Points and lines are dropped at import, so every mesh left is made of triangles.
        importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
        // Normals made for a file that has none are smoothed only across edges flatter than
        // this, so a part's sharp edges stay sharp, as CAD viewers shade them.
        importer.SetPropertyFloat(AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, SmoothingAngleDegrees);
        // The handler stays ours: handing null back before the importer dies takes it out of the
        // importer's hands (it deletes the one it holds at its end).
        ImportProgress handler(progress);
        importer.SetProgressHandler(&handler);
        struct Detach {
            Assimp::Importer& importer;
            ~Detach() { importer.SetProgressHandler(nullptr); }
        } detach{importer};
        const aiScene* read = importer.ReadFile(path, recipe.steps);
        if (read)
            CheckImageReferences(path, *read, *io);
        if (!io->Refusal().empty()) {
            error = "--model: '" + path + "' refers to " + io->Refusal() +
                    "; a model may only name regular files in its own folder";
            return nullptr;
        }
        if (!read) {
            error = "--model: '" + path + "' is not a scene file assimp can read (" +
                    importer.GetErrorString() + ")";
            return nullptr;
        }
        // The importer's own buffers go with it here; the scene alone is kept for converting.
        in.reset(importer.GetOrphanedScene());
    }
    return ConvertScene(*in, recipe.faceted);
}

std::string DroppedText(const KOVDroppedTriangles& dropped) {
    std::string text;
    if (dropped.badIndex)
        text += std::to_string(dropped.badIndex) + " with a vertex index out of range";
    if (dropped.badCoordinate)
        text += std::string(text.empty() ? "" : ", ") + std::to_string(dropped.badCoordinate) +
                " with a coordinate that is not a finite number within 1e15";
    return text;
}

// Whatever read the file, the scene keeps only triangles it can draw and frame.
bool KeepDrawable(KOVScene& scene, const std::string& path, std::string& error) {
    KOVDroppedTriangles dropped;
    for (KOVSceneMesh& mesh : scene.meshes)
        KOVDropUndrawableTriangles(mesh, dropped);
    scene.meshes.erase(std::remove_if(scene.meshes.begin(), scene.meshes.end(),
                                      [](const KOVSceneMesh& mesh) { return mesh.indices.empty(); }),
                       scene.meshes.end());
    if (scene.meshes.empty()) {
        const std::string droppedText = DroppedText(dropped);
        error = "--model: '" + path + "' holds no triangles to draw" +
                (droppedText.empty() ? "" : " (left out: " + droppedText + ")");
        return false;
    }
    std::string why;
    if (!KOVCheckFrameable(scene, why)) {
        error = "--model: '" + path + "' cannot be framed: " + why;
        return false;
    }
    return true;
}

} // namespace

KOVScene* KOVLoadModel(const std::string& path, std::string& error, const KOVLoadProgress& progress) {
    if (!KOVCheckModelFile(path, error))
        return nullptr;
    if (KOVHasExtension(path, ".ply") && !KOVCheckPlyCounts(path, error))
        return nullptr;
    bool binaryStl = false;
    // Binary STL is read with our own reader, far leaner than a general importer.
    KOVScene* scene =
        KOVHasExtension(path, ".stl") ? KOVReadBinaryStl(path, binaryStl, error, progress) : nullptr;
    if (!binaryStl)
        scene = ReadWithAssimp(path, error, progress);
    if (!scene)
        return nullptr;
    if (!KeepDrawable(*scene, path, error)) {
        scene->Release();
        return nullptr;
    }
    return scene;
}
