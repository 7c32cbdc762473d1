// Poster jobs as a host runs them: streamed files equal the composed picture, phases and tiles
// are reported, and a job stopped at any point writes nothing and leaves the viewer as it was.
#include "CaptureFixture.h"
#include "KOVImageCompare.h"
#include "TempDir.h"
#include "TestImageFiles.h"

#include "KOV3DViewpoint.h"
#include "KOVJobProgress.h"
#include "KOVPosterJob.h"
#include "KOVSupport.h"
#include "KOVViewer.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The poster that Request asks for is 800 x 640, four windows wide and four high in the same 5:4
// shape, so one window's picture cannot cover it at full size.
constexpr int kWindowW = 200, kWindowH = 160;

// Follows a job and stops it once the grab is `stopAt` done (never above 1).
class RecordingProgress : public KOVJobProgress {
public:
    // The default of 2.0 lies above the highest fraction, 1, so a recorder made without an
    // argument lets the job run to its end.
    explicit RecordingProgress(double stopAt = 2.0) : _stopAt(stopAt) {}

    void BeginPhase(const std::string& name, int /*viewpointCount*/) override {
        phases.push_back(name);
        // Kept after EndPhase as well: until the next phase begins, StopRequested still answers
        // for the one just ended.
        _phase = name;
    }
    void Advance(double fraction, int /*viewpoint*/) override {
        // Only the grab's fractions are followed; another phase counting from zero again would
        // otherwise look like progress going back.
        if (_phase == "capturing") {
            EXPECT_GE(fraction, _fraction) << "the grab's progress goes back";
            _fraction = fraction;
        }
    }
    void TileHandedOut(int64_t done, int64_t count) override {
        tilesDone = done;
        tileCount = count;
    }
    void EndPhase() override { ended.push_back(_phase); }
    // With stopAt 0.0 the first question asked while capturing already gets a yes, since _fraction
    // starts at 0.0. With 0.5, a report of 0.49 lets the job go on and one of 0.5 stops it.
    bool StopRequested() override { return _phase == "capturing" && _fraction >= _stopAt; }

    std::vector<std::string> phases, ended;
    int64_t tilesDone = 0, tileCount = 0;

private:
    double _stopAt;
    std::string _phase;
    double _fraction = 0.0;
};

// A file that cannot be opened gives an empty string, so a comparison with known text also fails
// when the file is gone.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

KOVCaptureOptions Request(const std::string& output) {
    KOVCaptureOptions options;
    options.windowWidth = kWindowW;
    options.windowHeight = kWindowH;
    options.width = 800;
    options.height = 640;
    options.imageFormat = 2; // RGB: the same pixels in BMP, PNG and TIFF
    options.output = output;
    return options;
}

class PosterJob : public KOVCaptureTest {};

// The host's own viewer to PNG and TIFF, streamed, and to BMP, composed: one picture, the
// phases in order, every tile of the grid reported for the streamed ones.
TEST_F(PosterJob, StreamedFilesEqualTheComposedPicture) {
    TempDir dir;
    KOVTestViewer view(kWindowW, kWindowH, KOVTestLayout::Single, KOV3DViewpoint::Perspective);
    RecordingProgress composedProgress;
    const KOVPosterResult composed =
        KOVWritePoster(*view.Viewer(), Request(dir.file("p.bmp")), composedProgress);
    ASSERT_TRUE(composed.written) << composed.error;
    EXPECT_EQ(composedProgress.phases, (std::vector<std::string>{"capturing", "writing"}));
    // Equal lists mean that the phases begun were also ended, in the same order.
    EXPECT_EQ(composedProgress.ended, composedProgress.phases);
    KOVRef<KOVPixelImage> expected = ReadTestImage(dir.file("p.bmp"));
    ASSERT_TRUE(expected);

    for (const char* name : {"p.tif", "p.png"}) {
        SCOPED_TRACE(name);
        RecordingProgress progress;
        const KOVPosterResult result = KOVWritePoster(*view.Viewer(), Request(dir.file(name)), progress);
        ASSERT_TRUE(result.written) << result.error;
        EXPECT_EQ(result.report.output, dir.file(name));
        EXPECT_EQ(progress.phases, (std::vector<std::string>{"capturing", "writing"}));
        // With a grid of one tile, the picture comparison below would say nothing about how tiles
        // join.
        EXPECT_GT(result.report.columns * result.report.rows, 1);
        EXPECT_EQ(progress.tileCount, result.report.columns * result.report.rows);
        EXPECT_EQ(progress.tilesDone, progress.tileCount);
        KOVRef<KOVPixelImage> streamed = ReadTestImage(dir.file(name));
        ASSERT_TRUE(streamed);
        // No share of differing pixels and no channel tolerance is allowed: one channel off by one
        // in a single pixel fails the test.
        EXPECT_TRUE(KOVImagesMatch(*streamed, *expected, 0.0, 0, std::string("poster-job-") + name));
    }
}

struct StopCase {
    const char* name;
    const char* output; // empty: tile files
    KOVTestLayout layout;
    double stopAt;
    bool existing; // a file of that name is there before
};

class PosterJobStop : public KOVCaptureTest, public ::testing::WithParamInterface<StopCase> {};

// Records the viewer's state and window picture, runs a job that the recorder stops, then checks
// in turn the result, the two directories, the viewer and the environment.
TEST_P(PosterJobStop, WritesNothingAndPutsTheViewerBack) {
    const StopCase& c = GetParam();
    TempDir dir;
    // Separate from dir, so the lock file that a capture leaves among the tiles does not upset the
    // exact list of names expected in dir.
    TempDir tiles;
    KOVTestViewer view(kWindowW, kWindowH, c.layout, KOV3DViewpoint::Perspective);
    KOVSupport* window = view.Viewer()->GetSupport();
    // Mirroring and multisampling are set before the state is recorded, so the checks at the end
    // have known values to find, 1 and 2.
    window->ActivateMirroring(1);
    window->SetNbMultisamples(2);
    const ViewerState before = StateOf(view);
    KOVRef<KOVPixelImage> windowBefore = view.DrawWindow();
    const std::string output = *c.output ? dir.file(c.output) : std::string();
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the job starts.
    if (c.existing)
        std::ofstream(output) << "an earlier picture";

    KOVCaptureOptions options = Request(output);
    if (output.empty()) {
        options.tiles = KOVCaptureOptions::Tiles::Files;
        options.tileDir = tiles.path();
    }
    RecordingProgress progress(c.stopAt);
    const KOVPosterResult result = KOVWritePoster(*view.Viewer(), options, progress);
    EXPECT_FALSE(result.written);
    // A job that failed for another reason would leave written false too, so the flag is checked
    // as well, with the error shown if it is unset.
    EXPECT_TRUE(result.stopped) << result.error;
    EXPECT_FALSE(result.error.empty());

    // The list must match exactly: a partial or temporary file under another name fails the test,
    // and so does the loss of the earlier picture.
    EXPECT_EQ(dir.names(), c.existing ? std::vector<std::string>{c.output} : std::vector<std::string>{});
    if (c.existing) {
        EXPECT_EQ(Contents(output), "an earlier picture");
    }
    // The directory's lock stays for the next capture into it, as after any capture.
    for (const std::string& name : tiles.names())
        if (name != ".kovcapture.lock")
            ADD_FAILURE() << "left in the tile directory: " << name;
    ExpectSameState(StateOf(view), before);
    EXPECT_EQ(window->IsMirroringActive(), 1);
    EXPECT_EQ(window->GetBackgroundOverload(), nullptr);
    EXPECT_EQ(window->GetNbMultisamples(), 2);
    EXPECT_TRUE(KOVImagesMatch(*view.DrawWindow(), *windowBefore, 0.0, 0, std::string("job-stop-") + c.name));
    // The tile files' settings were the job's alone: the next job streams its file again.
    EXPECT_EQ(std::getenv("CAPTURE_VIEWER_WITH_FILES"), nullptr);
    EXPECT_EQ(std::getenv("PRINT_TILING_DEBUG"), nullptr);
}

using L = KOVTestLayout;
// A job stops at the first report that reaches its fraction, not exactly on it: with steps of
// 1/16, 0.1 would stop it at 2/16. The rows with an existing file cover one streamed format and
// the composed BMP.
const StopCase kStops[] = {
    {"TiffAtTenPercent", "p.tif", L::Single, 0.1, false},
    {"TiffAtTheStart", "p.tif", L::Single, 0.0, false},
    {"TiffAtTheLastTile", "p.tif", L::Single, 0.9, true},
    {"PngAtHalf", "p.png", L::Single, 0.5, false},
    {"BmpAtTenPercent", "p.bmp", L::Single, 0.1, true},
    {"LayoutAtTheSecondViewpoint", "p.png", L::SideBySide, 0.6, false},
    {"TileFilesAtHalf", "", L::Single, 0.5, false},
};

// GoogleTest needs these names to be unique and made of letters, digits and underscores, so new
// rows in kStops must keep to that.
INSTANTIATE_TEST_SUITE_P(Points, PosterJobStop, ::testing::ValuesIn(kStops),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

// A model in, a poster out: the scene read ("reading" first) from a mesh file.
TEST_F(PosterJob, ModelToPoster) {
    TempDir dir;
    const std::string mesh = dir.file("tetra.stl");
    // Four facets close a tetrahedron with one corner at the origin and the others one unit along
    // each axis. The temporary stream closes with the statement, so the mesh is complete before
    // the job reads it.
    std::ofstream(mesh)
        << "solid t\n"
           "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n"
           "facet normal 0 1 0\nouter loop\nvertex 0 0 0\nvertex 0 0 1\nvertex 1 0 0\nendloop\nendfacet\n"
           "facet normal 1 0 0\nouter loop\nvertex 0 0 0\nvertex 0 1 0\nvertex 0 0 1\nendloop\nendfacet\n"
           "facet normal 1 1 1\nouter loop\nvertex 1 0 0\nvertex 0 0 1\nvertex 0 1 0\nendloop\nendfacet\n"
           "endsolid t\n";
    KOVCaptureOptions options = Request(dir.file("model.tif"));
    options.model = mesh;
    RecordingProgress progress;
    const KOVPosterResult result = KOVWriteModelPoster(options, progress);
    ASSERT_TRUE(result.written) << result.error;
    EXPECT_EQ(progress.phases, (std::vector<std::string>{"reading", "capturing", "writing"}));
    KOVRef<KOVPixelImage> picture = ReadTestImage(dir.file("model.tif"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetWidth(), 800);
    EXPECT_EQ(picture->GetHeight(), 640);

    // The recorder is used again with its old contents: its phase list runs on, and a second grab
    // would count as going back, since _fraction is not reset. Only the result is checked here.
    options.model = dir.file("missing.stl");
    const KOVPosterResult missing = KOVWriteModelPoster(options, progress);
    EXPECT_FALSE(missing.written);
    EXPECT_NE(missing.error.find("missing.stl"), std::string::npos) << missing.error;
}

} // namespace
