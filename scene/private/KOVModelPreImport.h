#pragma once

#include <cstddef>
#include <string>

// Deeper than any real glTF asset nests (a scene graph is flat, nodes name their children by
// index); far below what the importer's recursive JSON parser survives on a thread's stack.
constexpr size_t kKOVMaxModelJsonDepth = 512;

// What is refused before the importer sees a model file: anything but a regular file (looked
// at without blocking, so a FIFO does not hang the run), and JSON (a .gltf file, the JSON
// chunk of a .glb) nested deeper than kKOVMaxModelJsonDepth. Returns false with a one-line
// reason naming the file in `error`.
bool KOVCheckModelFile(const std::string& path, std::string& error);
