#pragma once

#include <cstdint>
#include <functional>
#include <string>

class KOVScene;

// Binary STL, read without a general importer: the format is a header, a triangle count and
// 50 bytes a triangle, so one pass over the file builds the mesh at the speed of the disk and
// with no copy beyond the scene itself.

// Whether a file of `fileSize` bytes that begins with `head` (its first bytes, at least 84 when
// the file has them) is binary STL rather than ASCII. A file whose size matches its triangle
// count is binary even when its header begins with "solid", as many writers make it.
bool KOVLooksLikeBinaryStl(const unsigned char* head, size_t headSize, uint64_t fileSize);

// Reads a binary STL file into a new scene of one mesh, each triangle with its own three
// vertices and its face normal worked out from its corners (a faceted solid, as STL means it;
// the file's normals are often zero or wrong). Triangles of zero area are left out. A count
// that the file is too short to hold is refused before anything is allocated. Returns null
// with a one-line reason naming the file in `error`.
// `progress`, when set, gets the fraction of the triangles read after each block.
KOVScene* KOVReadBinaryStl(const std::string& path, std::string& error,
                           const std::function<void(double)>& progress = {});
