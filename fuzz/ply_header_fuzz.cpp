// Feeds arbitrary bytes, as a .ply file, to the check kovcapture runs on a PLY header before
// the importer sees it. Beyond "no crash, no undefined behaviour" it holds the check to its
// promise: a header it lets through declares no element of another kind, holding anything,
// before its vertices and faces (the importer misreads those, or aborts).
// Seeds: fuzz/seeds/ply_header.
#include "KOVPlyHeaderCheck.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "ply_header_fuzz: %s\n", why);
    std::abort();
}

// Whether the header (the text up to end_header) puts a non-empty element of another kind
// before one of the vertex and face elements.
bool OtherElementFirst(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    bool otherSeen = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string keyword, name;
        unsigned long long count = 0;
        words >> keyword;
        if (keyword == "end_header")
            break;
        if (keyword != "element")
            continue;
        words >> name >> count;
        if (name == "vertex" || name == "face") {
            if (otherSeen)
                return true;
        } else if (count > 0) {
            otherSeen = true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char path[] = "/tmp/ply_header_fuzz_XXXXXX.ply";
    const int fd = ::mkstemps(path, 4);
    if (fd < 0)
        return 0;
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    std::string error;
    const bool accepted = written && KOVCheckPlyCounts(path, error);
    ::unlink(path);
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (accepted && text.compare(0, 3, "ply") == 0 && OtherElementFirst(text))
        fail("a header with another element before the vertices or faces was let through");
    if (!written || accepted != error.empty())
        fail("the check's answer and its reason disagree");
    return 0;
}
