#include "KOVBinaryStlReader.h"

#include "KOVRegularFile.h"
#include "KOVScene.h"
#include "KOVSystem.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kHeaderBytes = 80;
constexpr size_t kPreambleBytes = kHeaderBytes + 4;
constexpr size_t kTriangleBytes = 50; // normal, three corners (12 floats), attribute word
constexpr size_t kTrianglesPerRead = 64 * 1024;

static_assert(sizeof(float) == 4, "STL floats are 32-bit IEEE");

uint32_t ReadCount(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The mesh's arrays, sized for every triangle of the file and filled in place: a triangle
// with no area is skipped, and the arrays are cut to the triangles kept at the end.
class MeshFill {
public:
    MeshFill(KOVSceneMesh& mesh, uint32_t triangles) : _mesh(mesh) {
        mesh.positions.reserve(size_t(triangles) * 9);
        mesh.normals.reserve(size_t(triangles) * 9);
        mesh.indices.reserve(size_t(triangles) * 3);
        PopulateTogether();
        mesh.positions.resize(size_t(triangles) * 9);
        mesh.normals.resize(size_t(triangles) * 9);
        mesh.indices.resize(size_t(triangles) * 3);
    }

    // Adds one triangle with its face normal; false when it has no area. One with a corner
    // that is not a finite number is added: the drawable check leaves it out and says why.
    bool Add(const unsigned char* record) {
        float* p = _mesh.positions.data() + 3 * size_t(_vertices);
        // STL is little-endian, as is every host this tool is built for.
        std::memcpy(p, record + 12, 9 * sizeof(float));
        const float ux = p[3] - p[0], uy = p[4] - p[1], uz = p[5] - p[2];
        const float vx = p[6] - p[0], vy = p[7] - p[1], vz = p[8] - p[2];
        float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (length == 0.f)
            return false;
        nx /= length;
        ny /= length;
        nz /= length;
        float* n = _mesh.normals.data() + 3 * size_t(_vertices);
        for (int corner = 0; corner < 3; ++corner) {
            n[3 * corner] = nx;
            n[3 * corner + 1] = ny;
            n[3 * corner + 2] = nz;
        }
        uint32_t* index = _mesh.indices.data() + _vertices;
        index[0] = _vertices;
        index[1] = _vertices + 1;
        index[2] = _vertices + 2;
        _vertices += 3;
        return true;
    }

    void Finish() {
        _mesh.positions.resize(3 * size_t(_vertices));
        _mesh.normals.resize(3 * size_t(_vertices));
        _mesh.indices.resize(_vertices);
    }

private:
    // The arrays' pages backed with memory before they are written, on a thread each: the
    // kernel's clearing of fresh pages is about half of reading a large STL file, and the
    // arrays of a million triangles take 81 MB. Without threads (or the kernel's populating)
    // the writes fault the pages in as before.
    void PopulateTogether() {
        std::thread others[2];
        try {
            others[0] = std::thread([this] { Populate(_mesh.normals); });
            others[1] = std::thread([this] { Populate(_mesh.indices); });
        } catch (const std::system_error&) {
        }
        Populate(_mesh.positions);
        for (std::thread& other : others)
            if (other.joinable())
                other.join();
    }

    template <class T> static void Populate(std::vector<T>& room) {
        KOVSysPopulatePages(room.data(), room.capacity() * sizeof(T));
    }

    KOVSceneMesh& _mesh;
    uint32_t _vertices = 0;
};

bool ReadTriangles(int fd, uint32_t count, KOVSceneMesh& mesh, const std::string& path, std::string& error,
                   const std::function<void(double)>& progress) {
    std::vector<unsigned char> block(kTrianglesPerRead * kTriangleBytes);
    MeshFill fill(mesh, count);
    uint64_t left = count;
    while (left > 0) {
        const size_t batch = static_cast<size_t>(std::min<uint64_t>(left, kTrianglesPerRead));
        const ssize_t got = KOVReadFully(fd, block.data(), batch * kTriangleBytes);
        if (got != static_cast<ssize_t>(batch * kTriangleBytes)) {
            error = "--model: cannot read '" + path +
                    "': " + (got < 0 ? std::strerror(errno) : "the file ended before its last triangle");
            return false;
        }
        for (size_t t = 0; t < batch; ++t)
            fill.Add(block.data() + t * kTriangleBytes);
        left -= batch;
        if (progress)
            progress(static_cast<double>(count - left) / count);
    }
    fill.Finish();
    return true;
}

// Whether a file of `fileSize` bytes that begins with `preamble` is binary STL rather than
// ASCII: one whose size matches its triangle count is binary even when its header begins with
// "solid".
bool LooksBinary(const unsigned char (&preamble)[kPreambleBytes], uint64_t fileSize) {
    const uint64_t needed = kPreambleBytes + uint64_t(ReadCount(preamble + kHeaderBytes)) * kTriangleBytes;
    if (fileSize == needed)
        return true;
    return std::strncmp(reinterpret_cast<const char*>(preamble), "solid", 5) != 0;
}

// Files that colour their facets say so in the header.
bool NamesColours(const unsigned char (&preamble)[kPreambleBytes]) {
    const std::string header(reinterpret_cast<const char*>(preamble), kHeaderBytes);
    return header.find("COLOR=") != std::string::npos;
}

} // namespace

KOVScene* KOVReadBinaryStl(const std::string& path, bool& binary, std::string& error,
                           const std::function<void(double)>& progress) {
    binary = false;
    KOVFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    unsigned char preamble[kPreambleBytes];
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0 ||
        KOVReadFully(file.Get(), preamble, sizeof preamble) != static_cast<ssize_t>(sizeof preamble) ||
        NamesColours(preamble) || !LooksBinary(preamble, static_cast<uint64_t>(info.st_size)))
        return nullptr;
    binary = true;
    const uint32_t count = ReadCount(preamble + kHeaderBytes);
    const uint64_t needed = kPreambleBytes + uint64_t(count) * kTriangleBytes;
    if (static_cast<uint64_t>(info.st_size) < needed) {
        error = "--model: '" + path + "' claims " + std::to_string(count) + " triangles (" +
                std::to_string(needed) + " bytes) but holds only " + std::to_string(info.st_size) + " bytes";
        return nullptr;
    }
    if (count == 0) {
        error = "--model: '" + path + "' holds no triangles to draw";
        return nullptr;
    }
    std::unique_ptr<KOVScene, void (*)(KOVScene*)> scene(new KOVScene(), [](KOVScene* s) { s->Release(); });
    try {
        KOVSceneMesh mesh;
        if (!ReadTriangles(file.Get(), count, mesh, path, error, progress))
            return nullptr;
        if (mesh.indices.empty()) {
            error = "--model: '" + path + "' holds no triangles to draw (all " + std::to_string(count) +
                    " have no area)";
            return nullptr;
        }
        scene->meshes.push_back(std::move(mesh));
    } catch (const std::bad_alloc&) {
        error = "--model: not enough memory to read the " + std::to_string(count) + " triangles of '" + path +
                "'";
        return nullptr;
    }
    return scene.release();
}
