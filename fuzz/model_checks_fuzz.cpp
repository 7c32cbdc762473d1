// Feeds arbitrary bytes to the checks kovcapture puts around the model importer: the JSON depth
// scan, the rule for the files a model names, and the removal of undrawable triangles. Beyond
// "no crash, no undefined behaviour" it holds each to its promise: the scan gives the same depth
// however the text is cut; a reference allowed lies in the model's folder, and the path rule
// gives normal absolute paths; what is left of a mesh is only drawable triangles over its own
// vertices.
#include "KOVFuzzBytes.h"
#include "KOVJsonDepth.h"
#include "KOVModelFolder.h"
#include "KOVModelMeshCheck.h"
#include "KOVScene.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "model_checks_fuzz: %s\n", why);
    std::abort();
}

void checkDepthScan(const std::string& text, KOVFuzzBytes& in) {
    const size_t whole = KOVJsonNestingDepth(text.data(), text.size());
    KOVJsonDepthScanner pieces;
    for (size_t at = 0; at < text.size();) {
        const size_t piece = std::min<size_t>(text.size() - at, 1 + in.byte() % 16);
        pieces.Feed(text.data() + at, piece);
        at += piece;
    }
    if (pieces.Deepest() != whole)
        fail("the depth depends on where the text is cut");
}

bool isNormalAbsolute(const std::string& path) {
    return !path.empty() && path[0] == '/' && (path == "/" || path.back() != '/') &&
           path.find("//") == std::string::npos && path.find("/./") == std::string::npos &&
           path.find("/../") == std::string::npos &&
           path.compare(path.size() >= 3 ? path.size() - 3 : 0, 3, "/..") != 0 &&
           path.compare(path.size() >= 2 ? path.size() - 2 : 0, 2, "/.") != 0;
}

// A folder that does not exist: the rule works on the names alone.
void checkReference(const std::string& reference) {
    const std::string folder = "/nonexistent-kov-fuzz/models";
    const KOVModelFolder model(folder + "/part.gltf");
    const std::string path = model.PathOf(reference);
    const std::string lexical = KOVLexicalAbsolutePath(path);
    if (!isNormalAbsolute(lexical) || KOVLexicalAbsolutePath(lexical) != lexical)
        fail("a normalised path is not normal");
    std::string why;
    if (model.Allows(path, why) && !KOVPathIsWithin(lexical, folder))
        fail("a reference outside the folder was allowed");
    if (!reference.empty() && model.ReferenceOf(path) != reference && reference.rfind('/', 0) != 0)
        fail("a reference does not come back from its path");
}

void checkMesh(KOVFuzzBytes& in) {
    KOVSceneMesh mesh;
    const size_t vertices = in.byte() % 32;
    for (size_t v = 0; v < 3 * vertices; ++v) {
        // Small values mostly, so that some triangles survive; any bits now and then.
        const uint8_t kind = in.byte();
        mesh.positions.push_back(kind < 200 ? float(kind % 50) : in.real());
    }
    if (in.byte() & 1)
        mesh.normals.assign(mesh.positions.size(), 0.5f);
    if (in.byte() & 1)
        mesh.colors.assign(vertices, KOVColor{});
    const size_t indices = in.byte() % 64;
    for (size_t i = 0; i < indices; ++i)
        mesh.indices.push_back(in.byte() < 240 ? in.byte() % 40 : in.word());
    KOVDroppedTriangles dropped;
    KOVDropUndrawableTriangles(mesh, dropped);
    const size_t left = mesh.positions.size() / 3;
    if (mesh.positions.size() % 3 || mesh.indices.size() % 3)
        fail("a mesh was left with a partial vertex or triangle");
    for (uint32_t index : mesh.indices)
        if (index >= left)
            fail("an index past the vertices survived");
    for (float c : mesh.positions)
        if (!std::isfinite(c) || std::fabs(c) > kKOVMaxModelCoordinate)
            fail("an undrawable coordinate survived");
    if ((!mesh.normals.empty() && mesh.normals.size() != mesh.positions.size()) ||
        (!mesh.colors.empty() && mesh.colors.size() != left))
        fail("normals or colours no longer match the vertices");
    auto* scene = new KOVScene();
    scene->meshes.push_back(std::move(mesh));
    std::string why;
    KOVCheckFrameable(*scene, why);
    scene->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KOVFuzzBytes in(data, size);
    const size_t textLength = std::min<size_t>(size, in.byte() * 4u);
    const std::string text(reinterpret_cast<const char*>(data), textLength);
    checkDepthScan(text, in);
    checkReference(text.substr(0, 200));
    checkMesh(in);
    return 0;
}
