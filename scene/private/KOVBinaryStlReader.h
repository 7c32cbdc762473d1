#pragma once

#include <cstdint>
#include <functional>
#include <string>

class KOVScene;

// Binary STL, read without a general importer: the format is a header, a triangle count and
// 50 bytes a triangle, so one pass over the file builds the mesh at the speed of the disk and
// with no copy beyond the scene itself.

// Reads a binary STL file into a new scene of one mesh, each triangle with its own three
// vertices and its face normal worked out from its corners (a faceted solid, as STL means it;
// the file's normals are often zero or wrong). Triangles of zero area are left out. A count
// that the file is too short to hold is refused before anything is allocated. Returns null
// with a one-line reason naming the file in `error`.
// The header decides first whether the file is one to read here: `binary` is set false, and
// null returned with no reason, for ASCII STL (a header beginning with "solid" unless the size
// matches the triangle count, as many binary writers begin theirs so), for a file it cannot
// open or that is too short for the header (the importer then names the fault), and for one whose header
// names facet colours ("COLOR="), conventions a general importer knows. `progress`, when set, gets the
// fraction of the triangles read after each block.
KOVScene* KOVReadBinaryStl(const std::string& path, bool& binary, std::string& error,
                           const std::function<void(double)>& progress = {});
