// kovcapture on CAD files the test makes with OCCT: curves stay true at any magnification, a
// tiled capture with B-rep edges equals the direct render, the assembly tree is listed, and
// hostile files are refused with exit 3 and a reason, without a crash or a hang.
#include "KOVCadFixtures.h"
#include "KOVCaptureProcess.h"
#include "KOVImageCompare.h"
#include "KOVPixelImage.h"
#include "KOVRef.h"
#include "TempDir.h"
#include "TestImageFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string Fixture(const TempDir& dir, const std::string& kind, const std::string& name) {
    std::string error;
    EXPECT_TRUE(KOVWriteCadFixture(kind, dir.file(name), error)) << error;
    return dir.file(name);
}

// A grey picture read back, sampled between pixel centres, y down.
class GreyPicture {
public:
    explicit GreyPicture(KOVRef<KOVPixelImage> image) : _image(std::move(image)) {}
    bool IsValid() const { return _image && _image->GetFormat() == 0; }
    double At(int x, int y) const {
        x = std::clamp(x, 0, _image->GetWidth() - 1);
        y = std::clamp(y, 0, _image->GetHeight() - 1);
        const int line = _image->GetHeight() - 1 - y;
        return _image->GetPixelsToRead()[static_cast<size_t>(line) * _image->GetWidth() + x];
    }
    double Sample(double x, double y) const { // pixel (i, j) has its centre at (i + 0.5, j + 0.5)
        const double fx = x - 0.5, fy = y - 0.5;
        const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
        const double u = fx - ix, v = fy - iy;
        return (1 - u) * (1 - v) * At(ix, iy) + u * (1 - v) * At(ix + 1, iy) + (1 - u) * v * At(ix, iy + 1) +
               u * v * At(ix + 1, iy + 1);
    }

private:
    KOVRef<KOVPixelImage> _image;
};

struct Circle {
    double cx = 0, cy = 0, r = 0;
};

// The least-squares circle through the points (the algebraic fit: x^2 + y^2 + Dx + Ey + F = 0).
Circle FitCircle(const std::vector<std::pair<double, double>>& points) {
    double m[3][4] = {};
    for (const auto& [x, y] : points) {
        const double row[3] = {x, y, 1.0}, rhs = -(x * x + y * y);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                m[i][j] += row[i] * row[j];
            m[i][3] += row[i] * rhs;
        }
    }
    for (int i = 0; i < 3; ++i) // Gauss-Jordan on the normal equations
        for (int k = 0; k < 3; ++k)
            if (k != i) {
                const double f = m[k][i] / m[i][i];
                for (int j = 0; j < 4; ++j)
                    m[k][j] -= f * m[i][j];
            }
    const double d = m[0][3] / m[0][0], e = m[1][3] / m[1][1], f = m[2][3] / m[2][2];
    Circle c;
    c.cx = -d / 2;
    c.cy = -e / 2;
    c.r = std::sqrt(c.cx * c.cx + c.cy * c.cy - f);
    return c;
}

// Where the part's outline crosses rays from near its centre, to a fraction of a pixel: the
// outermost point along each ray where the grey passes halfway between the background and
// the part a few pixels inside. Rays over the upper left quarter (where no label stands).
std::vector<std::pair<double, double>> OutlinePoints(const GreyPicture& picture, const Circle& guess) {
    std::vector<std::pair<double, double>> points;
    const double reach = std::max(6.0, 0.05 * guess.r);
    for (double degrees = 115; degrees <= 155; degrees += 0.1) {
        const double a = degrees * kPi / 180.0, dx = std::cos(a), dy = -std::sin(a);
        auto value = [&](double t) { return picture.Sample(guess.cx + t * dx, guess.cy + t * dy); };
        const double background = value(guess.r + reach), inside = value(guess.r - reach);
        const double half = 0.5 * (background + inside);
        if (background - inside < 40)
            continue;
        for (double t = guess.r + reach; t > guess.r - reach; t -= 0.05)
            if (value(t) < half) {
                const double v0 = value(t + 0.05), v1 = value(t);
                const double at = t + 0.05 * (v0 - half) / std::max(1e-9, v0 - v1);
                points.emplace_back(guess.cx + at * dx, guess.cy + at * dy);
                break;
            }
    }
    return points;
}

double WorstDeviation(const std::vector<std::pair<double, double>>& points, const Circle& c) {
    double worst = 0;
    for (const auto& [x, y] : points)
        worst = std::max(worst, std::abs(std::hypot(x - c.cx, y - c.cy) - c.r));
    return worst;
}

constexpr int kWindowWidth = 400, kWindowHeight = 320;
constexpr double kEyeHeight = 300.0, kFieldDegrees = 30.0;

// A round part of radius R whose rim nearest the eye lies at height z, seen from straight above
// by a perspective camera at kEyeHeight zoomed so that the rim is 130 window pixels across.
struct CurveCase {
    const char* name;
    bool demo; // the demo part's disc, else the STEP cylinder
    double radius, rimHeight;

    double Zoom() const {
        return 130.0 * std::tan(0.5 * kFieldDegrees * kPi / 180.0) * (kEyeHeight - rimHeight) /
               (radius * 0.5 * kWindowHeight);
    }
    std::vector<std::string> Camera() const {
        char text[200];
        std::snprintf(text, sizeof text,
                      "eye=0,0,%g:sight=0,0,-1:focus=%g:up=0,1,0:projection=perspective:field=%g:zoom=%.9g",
                      kEyeHeight, kEyeHeight - rimHeight, kFieldDegrees, Zoom());
        return {"--camera", text};
    }
};

void PrintTo(const CurveCase& c, std::ostream* os) {
    *os << c.name;
}

class CurveTruth : public ::testing::TestWithParam<CurveCase> {};

// Seen along its axis, the outline of a round part stays within half an output pixel of a
// circle at every magnification: the mesh is made for the picture, not for the window. Only
// an arc of the rim is captured (an area of interest), at 1x to 48x.
TEST_P(CurveTruth, OutlineStaysWithinHalfAPixelOfItsCircle) {
    const CurveCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> base{
        "--window",       std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight),
        "--format",       "grey",
        "--screen-sizes", "keep",
        "--samples",      "8"};
    if (!c.demo)
        base.insert(base.end(), {"--model", Fixture(dir, "cylinder", "cylinder.stp"), "--edges", "off"});
    const std::vector<std::string> camera = c.Camera();
    base.insert(base.end(), camera.begin(), camera.end());
    // The rim in window pixels (y down), and the box around its arc from 110 to 160 degrees.
    Circle window;
    window.cx = 0.5 * kWindowWidth;
    window.cy = 0.5 * kWindowHeight;
    window.r = 130.0;
    const int x0 = static_cast<int>(std::floor(window.cx + window.r * std::cos(160 * kPi / 180) - 4));
    const int x1 = static_cast<int>(std::ceil(window.cx + window.r * std::cos(110 * kPi / 180) + 4));
    const int y0 = static_cast<int>(std::floor(window.cy - window.r * std::sin(110 * kPi / 180) - 4));
    const int y1 = static_cast<int>(std::ceil(window.cy - window.r * std::sin(160 * kPi / 180) + 4));
    for (int magnification : {1, 4, 12, 24, 48}) {
        SCOPED_TRACE("magnification " + std::to_string(magnification));
        const std::string name = "rim-" + std::to_string(magnification) + ".png";
        std::vector<std::string> args = base;
        args.insert(args.end(), {"--viewport",
                                 std::to_string(x0) + "," + std::to_string(y0) + "," + std::to_string(x1) +
                                     "," + std::to_string(y1),
                                 "--size",
                                 std::to_string((x1 - x0) * magnification) + "x" +
                                     std::to_string((y1 - y0) * magnification),
                                 "-o", name});
        const KOVProcessResult run = KOVRunCapture(args, dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const GreyPicture picture(ReadTestPng(dir.file(name)));
        ASSERT_TRUE(picture.IsValid());
        Circle guess;
        guess.cx = (window.cx - x0) * magnification;
        guess.cy = (window.cy - y0) * magnification;
        guess.r = window.r * magnification;
        std::vector<std::pair<double, double>> points = OutlinePoints(picture, guess);
        ASSERT_GT(points.size(), 100u);
        const Circle fitted = FitCircle(points);
        const double deviation = WorstDeviation(points, fitted);
        std::printf(
            "%s at %dx: radius %.2f px (%.2f expected), worst deviation from the fitted circle %.3f px\n",
            c.name, magnification, fitted.r, guess.r, deviation);
        EXPECT_LE(deviation, 0.5);
        EXPECT_NEAR(fitted.r, guess.r, 0.01 * guess.r + 1.5) << "the circle where the camera puts it";
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, CurveTruth,
                         ::testing::Values(CurveCase{"StepCylinder", false, 20.0, 30.0},
                                           CurveCase{"DemoDisc", true, 55.0, 10.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The assembly with its B-rep edges, tiled into small buffers, is the direct render: the mesh
// is made once for the picture, so every tile draws the same triangles and lines.
TEST(CadCapture, TiledAssemblyWithEdgesIsTheReference) {
    TempDir dir;
    const std::string model = Fixture(dir, "assembly", "pair.stp");
    struct Case {
        const char* name;
        const char* size;
    };
    for (const Case& c : {Case{"16to9", "1600x900"}, Case{"A4", "1123x794"}}) {
        SCOPED_TRACE(c.name);
        const std::string tiled = std::string(c.name) + "-tiled.png",
                          direct = std::string(c.name) + "-direct.png";
        const std::vector<std::string> common{"--model", model, "--size", c.size, "--edges", "brep"};
        std::vector<std::string> a = common, b = common;
        a.insert(a.end(), {"-o", tiled});
        b.insert(b.end(), {"--reference", "-o", direct});
        const KOVProcessResult runA = KOVRunCapture(a, dir.path(), {{"KOV_MAX_PBUFFER_SIZE", "300x256"}});
        const KOVProcessResult runB = KOVRunCapture(b, dir.path());
        ASSERT_EQ(runA.exitCode, 0) << runA.err;
        ASSERT_EQ(runB.exitCode, 0) << runB.err;
        KOVRef<KOVPixelImage> x = ReadTestPng(dir.file(tiled)), y = ReadTestPng(dir.file(direct));
        ASSERT_TRUE(x && y);
        EXPECT_TRUE(KOVImagesMatch(*x, *y, 1e-4, 2, std::string("cad-tiled-") + c.name));
    }
}

// The cylinder (radius 20, height 30) seen from 30 degrees above its bottom plane in parallel
// projection, at 3 window pixels a millimetre: its axis upright in the picture, the sides
// straight lines 60 window pixels either side of the centre, the rims ellipses of half-axes 60
// and 30 whose ends lie 39 pixels above and below the centre.
struct SideView {
    static constexpr int width = 200, height = 160;
    static constexpr double scale = 3.0, elevation = 30.0 * kPi / 180.0;
    static constexpr double radius = 20.0, length = 30.0, focus = 200.0;

    static std::vector<std::string> Camera() {
        const double half = 0.5 * height / scale;
        char text[240];
        std::snprintf(text, sizeof text,
                      "eye=0,%.9g,%.9g:target=0,0,%g:up=0,0,1:projection=parallel:field=%g:zoom=%.9g",
                      -focus * std::cos(elevation), 0.5 * length + focus * std::sin(elevation), 0.5 * length,
                      kFieldDegrees, focus * std::tan(0.5 * kFieldDegrees * kPi / 180.0) / half);
        return {"--camera", text};
    }
    // The picture rows (at `magnification`, y down) of the rims' ends.
    static double TopEnds(int magnification) {
        return magnification * (0.5 * height - scale * 0.5 * length * std::cos(elevation));
    }
    static double BottomEnds(int magnification) {
        return magnification * (0.5 * height + scale * 0.5 * length * std::cos(elevation));
    }
};

// Between the rims a cylinder shows its side face and nothing else: the bottom rim's far half,
// hidden behind the cylinder, must not show its width past the outline where the rim turns
// away (the "hooks" beside the lower ends of the outline). The picture with the B-rep edges
// is the one without them in every row from a little below the top rim to a little above the
// bottom rim's ends; and the bottom rim itself is drawn, out to the outline.
TEST(CadCapture, HiddenHalfOfARimShowsNothingPastTheOutline) {
    TempDir dir;
    const std::string model = Fixture(dir, "cylinder", "cylinder.stp");
    const std::vector<std::string> camera = SideView::Camera();
    for (int magnification : {1, 12}) {
        SCOPED_TRACE("magnification " + std::to_string(magnification));
        auto capture = [&](const char* edges) {
            const std::string name =
                std::string("side-") + edges + "-" + std::to_string(magnification) + ".png";
            auto size = [](int scale) {
                return std::to_string(SideView::width * scale) + "x" +
                       std::to_string(SideView::height * scale);
            };
            std::vector<std::string> args{"--model", model, "--edges", edges, "--format", "grey", "-o", name};
            args.insert(args.end(), {"--window", size(1), "--size", size(magnification)});
            args.insert(args.end(), camera.begin(), camera.end());
            const KOVProcessResult run = KOVRunCapture(args, dir.path());
            EXPECT_EQ(run.exitCode, 0) << run.err;
            return ReadTestPng(dir.file(name));
        };
        KOVRef<KOVPixelImage> with = capture("brep"), without = capture("off");
        ASSERT_TRUE(with && without);
        // The rows below the top rim's near half (b below its ends, half-axes a and b) and above
        // the bottom rim's ends, a line width and a pixel of smoothing away from both.
        const double lineWidth = magnification;
        const double b = SideView::scale * SideView::radius * magnification * std::sin(SideView::elevation);
        const int first = static_cast<int>(std::ceil(SideView::TopEnds(magnification) + b + lineWidth + 1));
        const int last = static_cast<int>(std::floor(SideView::BottomEnds(magnification) - lineWidth - 1));
        ASSERT_LT(first, last);
        // The rows from `first` to `last` (y down; the picture's lines count from the bottom).
        auto band = [&](const KOVPixelImage& picture) {
            const int h = picture.GetHeight();
            return KOVRef<KOVPixelImage>(
                picture.CreateSubImage(0, h - 1 - last, picture.GetWidth(), h - first));
        };
        const KOVRef<KOVPixelImage> withBand = band(*with), withoutBand = band(*without);
        ASSERT_TRUE(withBand && withoutBand);
        EXPECT_TRUE(
            KOVImagesMatch(*withBand, *withoutBand, 0.0, 2, "cad-rim-band-" + std::to_string(magnification)));
        // The bottom rim reaches the outline: just outside it, a line width below the ends.
        const GreyPicture edges(std::move(with)), faces(std::move(without));
        const double outline = magnification * (0.5 * SideView::width - SideView::scale * SideView::radius);
        const int x = static_cast<int>(std::floor(outline - 0.25 * lineWidth - 0.5));
        const int y = static_cast<int>(std::lround(SideView::BottomEnds(magnification) + 0.5 * lineWidth));
        EXPECT_LT(edges.At(x, y), faces.At(x, y) - 60) << "at " << x << "," << y;
    }
}

// Parts seen from around, in perspective: wherever two faces of a part turn towards the eye,
// the crease where they meet is drawn along its whole projected length, at 1x and in a 12x
// tiled capture (a line 12 pixels wide): the box of the box-hole fixture, whose edges are all
// convex, and the step block's inside corner, whose faces rise towards the eye from the line.
// The eye sits `distance` from the centre of the parts' box (40 x 30 x 20 mm from the origin),
// the given degrees round the vertical from the x axis and above its middle; the test projects
// the creases' ends itself.
struct Vec3 {
    double x = 0, y = 0, z = 0;
};
Vec3 operator-(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator+(const Vec3& a, const Vec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator*(double k, const Vec3& a) {
    return {k * a.x, k * a.y, k * a.z};
}
double Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 Unit(const Vec3& a) {
    return (1.0 / std::sqrt(Dot(a, a))) * a;
}

// A part's edge from a to b, with the outward normals of its two faces.
struct Crease {
    Vec3 a, b, normalA, normalB;
    std::string name;
};

// The twelve edges of the box from the origin to `size`.
std::vector<Crease> BoxEdges(const Vec3& size) {
    const double top[3] = {size.x, size.y, size.z};
    const char* axes = "xyz";
    auto point = [](const double(&c)[3]) { return Vec3{c[0], c[1], c[2]}; };
    std::vector<Crease> edges;
    for (int along = 0; along < 3; ++along) {
        const int u = (along + 1) % 3, v = (along + 2) % 3;
        for (int side = 0; side < 4; ++side) {
            const bool highU = (side & 1) != 0, highV = (side & 2) != 0;
            double a[3] = {0, 0, 0}, b[3] = {0, 0, 0}, normalU[3] = {0, 0, 0}, normalV[3] = {0, 0, 0};
            a[u] = b[u] = highU ? top[u] : 0.0;
            a[v] = b[v] = highV ? top[v] : 0.0;
            b[along] = top[along];
            normalU[u] = highU ? 1.0 : -1.0;
            normalV[v] = highV ? 1.0 : -1.0;
            edges.push_back({point(a), point(b), point(normalU), point(normalV),
                             std::string("along ") + axes[along] + " at " + axes[u] + (highU ? "max" : "0") +
                                 " " + axes[v] + (highV ? "max" : "0")});
        }
    }
    return edges;
}

// The step block's inside corner, where its riser (facing +x) meets its lower tread.
std::vector<Crease> StepInsideCorner() {
    return {{{20, 0, 10}, {20, 30, 10}, {1, 0, 0}, {0, 0, 1}, "the step's inside corner"}};
}

struct CreaseView {
    const char* name;
    const char* fixture;       // box-hole or step-block
    double azimuth, elevation; // degrees
};

void PrintTo(const CreaseView& v, std::ostream* os) {
    *os << v.name;
}

class VisibleCreases : public ::testing::TestWithParam<CreaseView> {
protected:
    static constexpr int width = 240, height = 160;
    static constexpr double distance = 160.0;
    const Vec3 centre{20.0, 15.0, 10.0};

    Vec3 Eye() const {
        const double az = GetParam().azimuth * kPi / 180.0, el = GetParam().elevation * kPi / 180.0;
        return centre +
               distance * Vec3{std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el)};
    }
    std::vector<std::string> Camera() const {
        const Vec3 eye = Eye();
        char text[240];
        std::snprintf(text, sizeof text,
                      "eye=%.9g,%.9g,%.9g:target=%g,%g,%g:up=0,0,1:projection=perspective:field=%g:zoom=1",
                      eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, kFieldDegrees);
        return {"--camera", text};
    }
    // Where a model point lands in a picture `magnification` times the window, y down.
    std::pair<double, double> Project(const Vec3& p, int magnification) const {
        const Vec3 eye = Eye(), forward = Unit(centre - eye);
        const Vec3 right = Unit(Cross(forward, Vec3{0, 0, 1})), up = Cross(right, forward);
        const Vec3 d = p - eye;
        const double t = std::tan(0.5 * kFieldDegrees * kPi / 180.0) * Dot(d, forward);
        const double ndcX = Dot(d, right) / (t * width / height), ndcY = Dot(d, up) / t;
        return {magnification * width * 0.5 * (1.0 + ndcX), magnification * height * 0.5 * (1.0 - ndcY)};
    }
    // The part's creases whose two faces both turn towards the eye (neither seen edge-on).
    // Nothing else of these parts can stand in front of such a crease.
    std::vector<Crease> Visible() const {
        const std::vector<Crease> all = std::string(GetParam().fixture) == "step-block"
                                            ? StepInsideCorner()
                                            : BoxEdges({40.0, 30.0, 20.0});
        const Vec3 eye = Eye();
        std::vector<Crease> visible;
        for (const Crease& crease : all) {
            const Vec3 toEye = Unit(eye - crease.a);
            if (Dot(crease.normalA, toEye) > 0.02 && Dot(crease.normalB, toEye) > 0.02)
                visible.push_back(crease);
        }
        return visible;
    }
};

// RGB of a picture read back, y down.
struct Rgb {
    int r = 0, g = 0, b = 0;
};
Rgb PixelAt(const KOVPixelImage& image, int x, int y) {
    x = std::clamp(x, 0, image.GetWidth() - 1);
    y = std::clamp(y, 0, image.GetHeight() - 1);
    const unsigned char* p =
        image.GetPixelsToRead() +
        (static_cast<size_t>(image.GetHeight() - 1 - y) * image.GetWidth() + x) * image.GetBytesPerPixel();
    return {p[0], p[1], p[2]};
}

// The edge lines' colour, as a B-rep edge of a part is drawn.
const Rgb kEdgeInk{20, 23, 28};

// A copy of the stretch of the picture round a crease, its samples marked: green where the
// line was found, red where it was not. Returns where it was written.
std::string WriteCreaseLook(const KOVPixelImage& picture,
                            const std::vector<std::pair<double, double>>& samples,
                            const std::vector<bool>& found, const std::string& name) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const auto& [x, y] : samples) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    const int margin = 24, h = picture.GetHeight();
    const int left = std::max(0, static_cast<int>(x0) - margin),
              top = std::max(0, static_cast<int>(y0) - margin);
    const int right = std::min(picture.GetWidth(), static_cast<int>(x1) + margin);
    const int bottom = std::min(h, static_cast<int>(y1) + margin);
    KOVRef<KOVPixelImage> look(picture.CreateSubImage(left, h - bottom, right, h - top));
    if (!look || look->GetFormat() < KOVPixelFormatRGB)
        return "(no picture)";
    const int bytes = look->GetBytesPerPixel();
    for (size_t i = 0; i < samples.size(); ++i) {
        const int x = static_cast<int>(samples[i].first) - left,
                  y = static_cast<int>(samples[i].second) - top;
        if (x < 0 || y < 0 || x >= look->GetWidth() || y >= look->GetHeight())
            continue;
        unsigned char* p = look->GetPixelsToModify() +
                           (static_cast<size_t>(look->GetHeight() - 1 - y) * look->GetWidth() + x) * bytes;
        p[0] = found[i] ? 0 : 255;
        p[1] = found[i] ? 255 : 0;
        p[2] = 0;
    }
    const std::string dir = KOVTestOutputDirectory();
    ::mkdir(dir.c_str(), 0755);
    std::string path = dir + "/" + name + "-look.bmp";
    WriteBMPPixelImage(look.get(), KOVString(path.c_str()), 0);
    return path;
}

TEST_P(VisibleCreases, TheCreaseBetweenTwoVisibleFacesIsDrawnAlongItsLength) {
    TempDir dir;
    const std::string model = Fixture(dir, GetParam().fixture, "part.stp");
    const std::vector<Crease> creases = Visible();
    ASSERT_FALSE(creases.empty()) << "a view of the table shows no crease to look at";
    auto capture = [&](int magnification, const char* edges) {
        const std::string name =
            std::string(GetParam().name) + "-" + edges + "-" + std::to_string(magnification) + ".png";
        auto size = [](int scale) {
            return std::to_string(width * scale) + "x" + std::to_string(height * scale);
        };
        std::vector<std::string> args{"--model", model, "--edges", edges, "-o", name};
        args.insert(args.end(), {"--window", size(1), "--size", size(magnification)});
        const std::vector<std::string> camera = Camera();
        args.insert(args.end(), camera.begin(), camera.end());
        // Small tiles: the 12x picture is drawn in many of them, a crease across several.
        const KOVProcessResult run = KOVRunCapture(args, dir.path(), {{"KOV_MAX_PBUFFER_SIZE", "300x256"}});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return ReadTestPng(dir.file(name));
    };
    // At 1x the line is a pixel wide, shared between the pixels it crosses: a sample finds it
    // where a pixel next to it is darkened at least 40% of the way from the faces' picture
    // towards the ink. At 12x it is 12 pixels wide: the pixel under the crease is the ink.
    const KOVRef<KOVPixelImage> small = capture(1, "brep"), faces = capture(1, "off"),
                                large = capture(12, "brep");
    ASSERT_TRUE(small && faces && large);
    auto sum = [](const Rgb& c) { return c.r + c.g + c.b; };
    for (size_t index = 0; index < creases.size(); ++index) {
        const Crease& crease = creases[index];
        for (int magnification : {1, 12}) {
            SCOPED_TRACE(crease.name + " at " + std::to_string(magnification) + "x");
            const KOVPixelImage& picture = magnification == 1 ? *small : *large;
            const auto [ax, ay] = Project(crease.a, magnification);
            const auto [bx, by] = Project(crease.b, magnification);
            // The stretch between the box's corners, a tenth of it off either end.
            constexpr int count = 33;
            std::vector<std::pair<double, double>> samples;
            std::vector<bool> found;
            int drawn = 0;
            for (int i = 0; i < count; ++i) {
                const double t = 0.1 + 0.8 * i / (count - 1);
                const double x = ax + t * (bx - ax), y = ay + t * (by - ay);
                bool ink = false;
                if (magnification == 1) {
                    for (int dy = -1; dy <= 1 && !ink; ++dy)
                        for (int dx = -1; dx <= 1 && !ink; ++dx) {
                            const int px = static_cast<int>(std::floor(x)) + dx,
                                      py = static_cast<int>(std::floor(y)) + dy;
                            const int face = sum(PixelAt(*faces, px, py)),
                                      with = sum(PixelAt(*small, px, py));
                            ink = face - sum(kEdgeInk) > 30 && face - with >= 0.4 * (face - sum(kEdgeInk));
                        }
                } else {
                    const Rgb c =
                        PixelAt(picture, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
                    ink = std::abs(c.r - kEdgeInk.r) <= 8 && std::abs(c.g - kEdgeInk.g) <= 8 &&
                          std::abs(c.b - kEdgeInk.b) <= 8;
                }
                samples.emplace_back(x, y);
                found.push_back(ink);
                drawn += ink ? 1 : 0;
            }
            if (drawn < count * 9 / 10)
                ADD_FAILURE() << "the line is found at " << drawn << " of " << count << " points from (" << ax
                              << ", " << ay << ") to (" << bx << ", " << by << "); found green, missing red: "
                              << WriteCreaseLook(picture, samples, found,
                                                 "cad-crease-" + std::string(GetParam().name) + "-" +
                                                     std::to_string(index) + "-" +
                                                     std::to_string(magnification) + "x");
        }
    }
}

// Round the box and above it: the near corner with its three creases; from high up, a side
// face seen nearly edge-on beside the top; from higher still, both sides steep; from the
// other side, a little above the top, which is then the face seen nearly edge-on. The step's
// inside corner from above its riser, from low down (its tread nearly edge-on) and from high
// up (its riser nearly edge-on).
INSTANTIATE_TEST_SUITE_P(Views, VisibleCreases,
                         ::testing::Values(CreaseView{"BoxCorner", "box-hole", -50.0, 35.0},
                                           CreaseView{"BoxSteep", "box-hole", -10.0, 65.0},
                                           CreaseView{"BoxHighAbove", "box-hole", -60.0, 78.0},
                                           CreaseView{"BoxLowBehind", "box-hole", 140.0, 8.0},
                                           CreaseView{"StepCorner", "step-block", -30.0, 35.0},
                                           CreaseView{"StepLow", "step-block", 10.0, 12.0},
                                           CreaseView{"StepHigh", "step-block", -80.0, 70.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The tree a user checks what was read with.
TEST(CadCapture, ListPartsPrintsTheAssemblyTree) {
    TempDir dir;
    const KOVProcessResult run =
        KOVRunCapture({"--model", Fixture(dir, "assembly", "pair.STEP"), "--list-parts"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "\"pair\" assembly of 3, at (0, 0, 0) mm\n"
        "  \"block-1\" part \"block\", 6 faces, placed 2 times, 10 x 10 x 10 mm, #cc2020, at (0, 0, 0) mm\n"
        "  \"block-2\" part \"block\", 6 faces, placed 2 times, 10 x 10 x 10 mm, #cc2020, at (30, 0, 0) mm\n"
        "  \"pin-1\" part \"pin\", 3 faces, 8 x 8 x 20 mm, #2040cc, at (0, 30, 0) mm\n");
    const KOVProcessResult mesh = KOVRunCapture({"--list-parts"}, dir.path());
    EXPECT_EQ(mesh.exitCode, 2);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file with a STEP header and then megabytes of garbage, as a broken download looks.
std::string GarbageAfterHeader(size_t bytes) {
    std::string text = "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nENDSEC;\nDATA;\n";
    uint32_t state = 12345;
    while (text.size() < bytes) {
        state = state * 1664525u + 1013904223u;
        text += static_cast<char>(state >> 24);
    }
    return text;
}

// Each hostile file: exit 3, a message that says what is wrong, nothing written, and soon.
TEST(CadCapture, HostileFilesAreRefused) {
    TempDir dir;
    const std::string whole = ReadAll(Fixture(dir, "fillet", "fillet.stp"));
    WriteAll(dir.file("truncated.stp"), whole.substr(0, whole.size() / 2));
    WriteAll(dir.file("garbage.stp"), GarbageAfterHeader(8u << 20));
    std::string loop = whole;
    loop.insert(loop.rfind("ENDSEC;"),
                "#900001=CARTESIAN_POINT('',(#900002));\n#900002=VECTOR('',#900001,1.);\n");
    WriteAll(dir.file("loop.stp"), loop);
    std::string error;
    ASSERT_TRUE(KOVWriteExternalAssembly(dir.file("external.stp"), error)) << error;
    ASSERT_EQ(std::remove(dir.file("part-block.stp").c_str()), 0);
    ASSERT_EQ(std::remove(dir.file("part-pin.stp").c_str()), 0);
    std::string outside = ReadAll(dir.file("external.stp"));
    outside.replace(outside.find("'part-pin.stp'"), 14, "'../part-pin.stp'");
    WriteAll(dir.file("outside.stp"), outside);
    const std::string igesWhole = ReadAll(Fixture(dir, "box-hole", "box.igs"));
    WriteAll(dir.file("truncated.igs"), igesWhole.substr(0, igesWhole.size() / 3));

    struct Case {
        const char* file;
        const char* reason;
    };
    for (const Case& c :
         {Case{"truncated.stp", "truncated"}, Case{"garbage.stp", "is not an entity instance"},
          Case{"loop.stp", "loop of references"},
          Case{"external.stp", "Can not read external file part-block.stp"},
          Case{"outside.stp", "outside the model's folder"}, Case{"truncated.igs", "truncated"}}) {
        SCOPED_TRACE(c.file);
        const KOVProcessResult run =
            KOVRunCapture({"--model", dir.file(c.file), "-o", "out.png"}, dir.path());
        EXPECT_EQ(run.exitCode, 3) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.file), std::string::npos) << run.err;
        EXPECT_FALSE(std::ifstream(dir.file("out.png")).good());
    }
}

// A loop of references the schemas allow, among data the reader never follows into shapes (two
// approvals that name each other as related), is no reason to refuse the file: the part draws.
TEST(CadCapture, ALoopAmongApprovalsIsRead) {
    TempDir dir;
    std::string text = ReadAll(Fixture(dir, "fillet", "fillet.stp"));
    text.insert(text.rfind("ENDSEC;"),
                "#900001=APPROVAL(#900002,'released');\n#900002=APPROVAL_STATUS('approved');\n"
                "#900003=APPROVAL_RELATIONSHIP('','',#900001,#900004);\n"
                "#900004=APPROVAL_RELATIONSHIP('','',#900003,#900001);\n");
    WriteAll(dir.file("approved.stp"), text);
    const KOVProcessResult run =
        KOVRunCapture({"--model", dir.file("approved.stp"), "--list-parts"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("26 faces"), std::string::npos) << run.out;
}

// An assembly one of whose part files is missing draws the rest and names what it left out.
TEST(CadCapture, PartialReadDrawsWhatWasReadAndNamesTheRest) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(KOVWriteExternalAssembly(dir.file("external.stp"), error)) << error;
    ASSERT_EQ(std::remove(dir.file("part-pin.stp").c_str()), 0);
    const KOVProcessResult run =
        KOVRunCapture({"--model", dir.file("external.stp"), "--list-parts"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("part-pin.stp"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("\"block-2\""), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\"pin-1\""), std::string::npos) << run.out;
}

} // namespace
