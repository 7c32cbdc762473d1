/*
 * Compares two pictures pixel by pixel and turns the result into a GoogleTest assertion. One walk
 * over the pixels serves both the counting of differences and the drawing of the diff picture. The
 * counts per row and column become seams, and the assertion weighs these before the overall
 * fraction. Pictures are written to disk only when a comparison of equal shapes fails.
 */
#include "KOVImageCompare.h"

#include "KOVRef.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// A row or column is a seam when more than half of it differs; shorter than this it is noise.
constexpr int kMinimumSeamLength = 8;

// Two pictures in the failed format do not match even with each other, so callers go on only with
// pixels they can read.
bool SameShape(const KOVPixelImage& a, const KOVPixelImage& b) {
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() && a.GetFormat() == b.GetFormat() &&
           a.GetFormat() != KOVPixelFormatFailed;
}

// The largest difference of a single channel, not a sum: (10, 20, 30) against (12, 20, 25) gives
// 5.
int PixelDelta(const unsigned char* p, const unsigned char* q, int bytes) {
    int delta = 0;
    for (int c = 0; c < bytes; ++c)
        delta = std::max(delta, std::abs(int(p[c]) - int(q[c])));
    return delta;
}

// Calls visit(x, y, delta) for every pixel.
template <typename Visit>
void ForEachPixelDelta(const KOVPixelImage& a, const KOVPixelImage& b, Visit visit) {
    // Sizes come from a alone, so both pictures must have passed SameShape. Rows are taken as
    // packed without padding: at width 10 and 3 bytes per pixel, pixel (2, 1) starts at byte 36.
    const int width = a.GetWidth(), height = a.GetHeight(), bytes = a.GetBytesPerPixel();
    const unsigned char* pa = a.GetPixelsToRead();
    const unsigned char* pb = b.GetPixelsToRead();
    for (int y = 0; y < height; ++y) {
        const size_t line = size_t(y) * size_t(width) * size_t(bytes);
        for (int x = 0; x < width; ++x) {
            const size_t at = line + size_t(x) * size_t(bytes);
            visit(x, y, PixelDelta(pa + at, pb + at, bytes));
        }
    }
}

int CountSeams(const std::vector<int>& differing, int length) {
    if (length < kMinimumSeamLength)
        return 0;
    // Strictly more than half: in a row of 200 pixels, 100 differing ones are no seam and 101 are.
    return int(std::count_if(differing.begin(), differing.end(), [length](int n) { return 2 * n > length; }));
}

std::string WriteFailurePictures(const KOVPixelImage& actual, const KOVPixelImage& expected,
                                 int channelTolerance, const std::string& diffName) {
    const std::string dir = KOVTestOutputDirectory();
    ::mkdir(dir.c_str(), 0755);
    const std::string base = dir + "/" + diffName;
    WriteBMPPixelImage(&actual, KOVString((base + "-actual.bmp").c_str()), 0);
    WriteBMPPixelImage(&expected, KOVString((base + "-expected.bmp").c_str()), 0);
    KOVRef<KOVPixelImage> diff(KOVCreateDiffImage(actual, expected, channelTolerance));
    if (diff)
        WriteBMPPixelImage(diff.get(), KOVString((base + "-diff.bmp").c_str()), 0);
    return base + "-{actual,expected,diff}.bmp";
}

std::string Describe(const KOVImageDifference& d) {
    std::ostringstream text;
    text << d.differingPixels << " of " << d.totalPixels << " pixels differ (" << 100.0 * d.Fraction()
         << "%), largest channel difference " << d.maxChannelDelta << ", " << d.seamRows << " seam rows, "
         << d.seamColumns << " seam columns";
    return text.str();
}

std::string DescribeShape(const KOVPixelImage& image) {
    std::ostringstream text;
    text << image.GetWidth() << "x" << image.GetHeight() << " format " << image.GetFormat();
    return text.str();
}

} // namespace

// Different shapes give the default result, whose Fraction() is 0 as for equal pictures, so
// callers must look at sameShape first.
KOVImageDifference KOVCompareImages(const KOVPixelImage& a, const KOVPixelImage& b, int channelTolerance) {
    KOVImageDifference d;
    if (!SameShape(a, b))
        return d;
    d.sameShape = true;
    // Widened before the multiplication, so the count of a very large picture does not overflow an
    // int.
    d.totalPixels = int64_t(a.GetWidth()) * a.GetHeight();
    std::vector<int> differingInRow(size_t(a.GetHeight()), 0);
    std::vector<int> differingInColumn(size_t(a.GetWidth()), 0);
    ForEachPixelDelta(a, b, [&](int x, int y, int delta) {
        // Taken before the tolerance check, so the largest difference is reported even when no
        // pixel counts as differing.
        d.maxChannelDelta = std::max(d.maxChannelDelta, delta);
        if (delta <= channelTolerance)
            return;
        ++d.differingPixels;
        ++differingInRow[size_t(y)];
        ++differingInColumn[size_t(x)];
    });
    // A row is as long as the picture is wide and a column as long as it is high, hence the
    // crossed sizes.
    d.seamRows = CountSeams(differingInRow, a.GetWidth());
    d.seamColumns = CountSeams(differingInColumn, a.GetHeight());
    return d;
}

KOVPixelImage* KOVCreateDiffImage(const KOVPixelImage& a, const KOVPixelImage& b, int channelTolerance) {
    if (!SameShape(a, b))
        return nullptr;
    auto* diff = new KOVPixelImage(a.GetWidth(), a.GetHeight(), KOVPixelFormatRGB);
    // A constructor returns no status, so a picture that could not be made is told by its format
    // and released here.
    if (diff->GetFormat() != KOVPixelFormatRGB) {
        diff->Release();
        return nullptr;
    }
    unsigned char* out = diff->GetPixelsToModify();
    const unsigned char* pa = a.GetPixelsToRead();
    const int bytes = a.GetBytesPerPixel();
    ForEachPixelDelta(a, b, [&](int x, int y, int delta) {
        const size_t pixel = size_t(y) * size_t(a.GetWidth()) + size_t(x);
        unsigned char* o = out + 3 * pixel;
        if (delta > channelTolerance) {
            o[0] = 255;
            o[1] = o[2] = 0;
            return;
        }
        const unsigned char* p = pa + pixel * size_t(bytes);
        // Alpha is left out of the average, and pictures with fewer than three bytes use their
        // first. For (200, 100, 60) the grey is 120, drawn as 30, which keeps the red pixels easy
        // to see.
        const int grey = bytes >= 3 ? (p[0] + p[1] + p[2]) / 3 : p[0];
        o[0] = o[1] = o[2] = static_cast<unsigned char>(grey / 4);
    });
    return diff;
}

std::string KOVTestOutputDirectory() {
    const char* dir = std::getenv("KOV_TEST_OUTPUT_DIR");
    // A variable set to nothing counts as unset.
    return dir && *dir ? dir : "test-output";
}

::testing::AssertionResult KOVImagesMatch(const KOVPixelImage& actual, const KOVPixelImage& expected,
                                          double maxFraction, int channelTolerance,
                                          const std::string& diffName) {
    if (!SameShape(actual, expected))
        return ::testing::AssertionFailure() << "shapes differ: actual " << DescribeShape(actual)
                                             << ", expected " << DescribeShape(expected);
    const KOVImageDifference d = KOVCompareImages(actual, expected, channelTolerance);
    // A seam fails the match whatever the fraction: one bad row in a 200 x 160 picture is only
    // 0.625% of its pixels, which an allowance of 1% would let through.
    if (d.seamRows == 0 && d.seamColumns == 0 && d.Fraction() <= maxFraction)
        return ::testing::AssertionSuccess() << Describe(d);
    return ::testing::AssertionFailure()
           << Describe(d) << " (allowed " << 100.0 * maxFraction << "%, no seams); pictures in "
           << WriteFailurePictures(actual, expected, channelTolerance, diffName);
}

::testing::AssertionResult KOVImageHasNoSeamAgainst(const KOVPixelImage& actual,
                                                    const KOVPixelImage& expected, int channelTolerance,
                                                    const std::string& diffName) {
    // A fraction cannot exceed 1.0, so only the shapes and the seams can fail this.
    return KOVImagesMatch(actual, expected, 1.0, channelTolerance, diffName);
}
