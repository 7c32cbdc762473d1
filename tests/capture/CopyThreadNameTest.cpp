// The tile copy threads carry the names a host's thread tools show: "MyThread " and the tile's
// index in the grid. The names are seen where they reach the system: this program puts its own
// pthread_setname_np in front of the C library's.
#include "CaptureFixture.h"

#include "KOV3DViewpoint.h"
#include "KOVMMediaCaptureViewer.h"

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kMaxNames = 1024;
std::atomic<bool> g_recording{false};
std::atomic<int> g_count{0};
std::array<std::array<char, 16>, kMaxNames> g_names;

std::vector<std::string> RecordedNames(const char* prefix) {
    std::vector<std::string> names;
    for (int i = 0; i < std::min(g_count.load(), kMaxNames); ++i)
        if (std::strncmp(g_names[i].data(), prefix, std::strlen(prefix)) == 0)
            names.emplace_back(g_names[i].data());
    std::sort(names.begin(), names.end());
    return names;
}

class CopyThreadNames : public KOVNullBackendTest {};

TEST_F(CopyThreadNames, AreMyThreadAndTheTilesIndex) {
    KOVTestViewer view(200, 160, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    KOVMMediaCaptureViewer capture(view.Viewer());
    capture.SetMultiThreadMode(1);
    g_count = 0;
    g_recording = true;
    KOVRef<KOVPixelImage> picture(capture.GrabTiledViewer(575, 460));
    g_recording = false;
    ASSERT_TRUE(picture);
    int columns = 0, rows = 0;
    capture.GetImageList(&columns, &rows, nullptr, nullptr);
    ASSERT_GT(columns * rows, 10) << "names of more than one digit";
    std::vector<std::string> expected;
    for (int i = 0; i < columns * rows; ++i)
        expected.push_back("MyThread " + std::to_string(i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(RecordedNames("MyThread"), expected);
}

} // namespace

// Records the names threads give themselves while a test listens, then names them as asked.
extern "C" int pthread_setname_np(pthread_t thread, const char* name) {
    using SetName = int (*)(pthread_t, const char*);
    static const auto real = reinterpret_cast<SetName>(dlsym(RTLD_NEXT, "pthread_setname_np"));
    if (g_recording.load()) {
        const int i = g_count.fetch_add(1);
        if (i < kMaxNames) {
            std::strncpy(g_names[i].data(), name, g_names[i].size() - 1);
            g_names[i].back() = '\0';
        }
    }
    return real ? real(thread, name) : 0;
}
