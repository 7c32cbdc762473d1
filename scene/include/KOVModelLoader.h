#pragma once

#include <functional>
#include <string>

class KOVScene;

// Reads a scene file with assimp (STL, OBJ, PLY, glTF/GLB, 3DS and the other formats it
// knows), triangulated, node transforms applied, smooth normals generated where the file has
// none, each mesh in its material's diffuse colour. Returns a new scene (the caller owns it),
// or null with a one-line reason naming the file in `error`.
// `progress`, when set, is told the fraction read so far (0 to 1) now and then.
using KOVLoadProgress = std::function<void(double)>;
KOVScene* KOVLoadModel(const std::string& path, std::string& error, const KOVLoadProgress& progress = {});
