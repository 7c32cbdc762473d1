#include "KOVPlyHeaderCheck.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr size_t kMaxHeaderBytes = 1 << 20;

// Bytes of a scalar property type in binary PLY; 0 when unknown.
uint64_t TypeBytes(const std::string& type) {
    if (type == "char" || type == "uchar" || type == "int8" || type == "uint8")
        return 1;
    if (type == "short" || type == "ushort" || type == "int16" || type == "uint16")
        return 2;
    if (type == "int" || type == "uint" || type == "float" || type == "int32" || type == "uint32" ||
        type == "float32")
        return 4;
    if (type == "double" || type == "float64")
        return 8;
    return 0;
}

struct Element {
    std::string name;
    uint64_t count = 0;
    uint64_t binaryBytes = 0; // the least one element takes in a binary file
    uint64_t properties = 0;
};

// The importer reads the vertices and faces by their places among the elements: an element of
// another kind before them shifts what it reads (no triangles, or an abort in its
// triangulation). Such files are refused; elements after the vertices and faces are skipped.
bool CheckElementOrder(const std::string& path, const std::vector<Element>& elements, std::string& error) {
    size_t geometry = 0; // of vertex and face, those not yet seen
    for (const Element& e : elements)
        geometry += e.name == "vertex" || e.name == "face";
    for (const Element& e : elements) {
        if (geometry == 0)
            return true;
        if (e.name == "vertex" || e.name == "face") {
            --geometry;
            continue;
        }
        if (e.count == 0)
            continue; // holds nothing to shift
        error = "--model: '" + path + "' declares the element '" + e.name +
                "' before its vertices and faces, which this PLY reader cannot take (move it after them)";
        return false;
    }
    return true;
}

} // namespace

bool KOVCheckPlyCounts(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    struct stat info {};
    if (!file || ::stat(path.c_str(), &info) != 0)
        return true; // the loader's own checks say why
    std::string line;
    if (!std::getline(file, line) || line.compare(0, 3, "ply") != 0)
        return true;
    bool binary = false;
    std::vector<Element> elements;
    size_t read = line.size() + 1;
    while (std::getline(file, line) && read < kMaxHeaderBytes) {
        read += line.size() + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "end_header")
            break;
        if (keyword == "format") {
            std::string kind;
            words >> kind;
            binary = kind != "ascii";
        } else if (keyword == "element") {
            Element element;
            words >> element.name >> element.count;
            elements.push_back(element);
        } else if (keyword == "property" && !elements.empty()) {
            std::string type;
            words >> type;
            // A list holds at least its count.
            if (type == "list")
                words >> type;
            elements.back().binaryBytes += TypeBytes(type);
            ++elements.back().properties;
        }
    }
    if (!CheckElementOrder(path, elements, error))
        return false;
    const uint64_t body =
        static_cast<uint64_t>(info.st_size) > read ? static_cast<uint64_t>(info.st_size) - read : 0;
    uint64_t needed = 0;
    for (const Element& e : elements) {
        const uint64_t each = binary ? e.binaryBytes : 2 * e.properties; // a digit and a separator
        if (each > 0 && e.count > (body - std::min(body, needed)) / each) {
            error = "--model: '" + path + "' claims " + std::to_string(e.count) + " " + e.name +
                    " elements, more than its " + std::to_string(body) + " bytes after the header can hold";
            return false;
        }
        needed += e.count * each;
    }
    return true;
}
