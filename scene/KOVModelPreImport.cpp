#include "KOVModelPreImport.h"

#include "KOVJsonDepth.h"
#include "KOVRegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Reads up to `size` bytes; fewer only at the end of the file or on an error.
size_t ReadUpTo(int fd, char* into, size_t size) {
    const ssize_t got = KOVReadFully(fd, reinterpret_cast<unsigned char*>(into), size);
    return got < 0 ? 0 : static_cast<size_t>(got);
}

uint32_t LittleEndian32(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Scans `length` bytes from the descriptor's position (all of the file when unlimited).
size_t DeepestNesting(int fd, uint64_t length) {
    KOVJsonDepthScanner scanner;
    std::vector<char> buffer(1 << 16);
    while (length > 0 && scanner.Deepest() <= kKOVMaxModelJsonDepth) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(length, buffer.size()));
        const size_t got = ReadUpTo(fd, buffer.data(), want);
        scanner.Feed(buffer.data(), got);
        if (got < want)
            break;
        length -= got;
    }
    return scanner.Deepest();
}

// The JSON of a glTF file: all of a text file that opens with '{', or a binary glTF's first
// chunk. Other formats hold no JSON: 0.
size_t JsonNestingOf(int fd) {
    char head[20];
    const size_t got = ReadUpTo(fd, head, sizeof head);
    if (got >= 20 && std::memcmp(head, "glTF", 4) == 0 && std::memcmp(head + 16, "JSON", 4) == 0)
        return DeepestNesting(fd, LittleEndian32(head + 12));
    const char* first = std::find_if(head, head + got, [](char c) { return !std::strchr(" \t\r\n", c); });
    if (first == head + got || *first != '{')
        return 0;
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return 0;
    return DeepestNesting(fd, UINT64_MAX);
}

} // namespace

bool KOVCheckModelFile(const std::string& path, std::string& error) {
    std::string why;
    const KOVFileDescriptor file(KOVOpenRegularFile(path, why));
    if (file.Get() < 0) {
        error = "--model: cannot read '" + path + "': " + (why.rfind("is ", 0) == 0 ? "it " + why : why);
        return false;
    }
    const size_t depth = JsonNestingOf(file.Get());
    if (depth > kKOVMaxModelJsonDepth) {
        error = "--model: '" + path + "' nests its JSON more than " + std::to_string(kKOVMaxModelJsonDepth) +
                " levels deep; no real glTF asset does, so it is refused";
        return false;
    }
    return true;
}
