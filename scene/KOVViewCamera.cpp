/*
 * Converts a camera to and from KEY=VALUE text, copies it between KOVViewCamera and a viewpoint,
 * and orbits a viewpoint about the point it looks at. Parsing splits the text into keys, checks
 * each value as it arrives, and only then checks the keys against each other and derives the sight
 * and focus. Vectors are worked on in double and narrowed to float at the end. Formatting chooses
 * digits that read back as the same float, so text and camera can be exchanged without drift.
 */
#include "KOVViewCamera.h"

#include "KOV3DViewpoint.h"
#include "KOVDecimalText.h"
#include "KOVMath.h"
#include "KOVSplitText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// A direction whose length is this close to 1 is taken as it is written: normalising it again
// in single precision could move its last bit, and the picture with it.
constexpr double kUnitTolerance = 1e-6;

std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

// The bound keeps a later cast to float finite, as float reaches about 3.4e38, and leaves squares
// of components far inside the range of double. A NaN fails the comparison too.
bool ParseNumber(const std::string& text, double& value) {
    return KOVParseDecimal(text, value) && std::fabs(value) <= 1e30;
}

// Stops at the first bad part, so on failure `out` may already hold some of the new numbers;
// callers must give up on it then.
bool ParseTriple(const std::string& key, const std::string& text, double out[3], std::string& error) {
    const std::vector<std::string> parts = KOVSplitText(text, ',');
    bool ok = parts.size() == 3;
    for (size_t i = 0; ok && i < 3; ++i)
        ok = ParseNumber(parts[i], out[i]);
    if (!ok)
        error = key + "=" + text + ": " + Quote(text) + " is not X,Y,Z (three numbers)";
    return ok;
}

double Length(const double v[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The direction of v, its components as written when it is a unit vector already.
KOVMathDirectionf DirectionOf(const double v[3]) {
    KOVMathDirectionf d(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
    // For example 0.6,0.8,0 has length 1 and keeps its components as written, while 1,1,0 has
    // length 1.414 and keeps what the constructor made of it.
    if (std::fabs(Length(v) - 1.) < kUnitTolerance) {
        d.x = static_cast<float>(v[0]);
        d.y = static_cast<float>(v[1]);
        d.z = static_cast<float>(v[2]);
    }
    return d;
}

// The shortest decimal text of `value` that `back` turns into the very same float (at most 17
// digits, which always do), without an exponent where one is not needed (30, not 3e+01).
std::string Shortest(double value, float exact, float (*back)(double)) {
    char text[40];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        const bool exponent = std::strchr(text, 'e') != nullptr;
        // For 30 one digit gives "3e+01", which reads back exactly but has an exponent, so the
        // loop goes on to "30". Below 1e-4 the exponent is accepted at once. A large value such as
        // 1e20 shows an exponent at every precision tried and ends with 17 digits.
        if (back(std::strtod(text, nullptr)) == exact &&
            (!exponent || std::fabs(value) < 1e-4 || digits == 17))
            break;
    }
    return text;
}

std::string Number(float value) {
    return Shortest(value, value, [](double parsed) { return static_cast<float>(parsed); });
}

std::string Triple(float x, float y, float z) {
    return Number(x) + "," + Number(y) + "," + Number(z);
}

using Vec = KOVMathVectord;

Vec Of(const KOVMathDirectionf& d) {
    return KOVMathVectordOf(d);
}
Vec Of(const KOVMathPointf& p) {
    return {p.x, p.y, p.z};
}
Vec Plus(const Vec& a, const Vec& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec Times(double s, const Vec& v) {
    return {s * v.x, s * v.y, s * v.z};
}
// A zero vector comes back unchanged rather than divided by zero, so a caller that needs a
// direction has to rule out zero length itself.
Vec Unit(const Vec& v) {
    const double n = std::sqrt(KOVDot(v, v));
    return n > 0. ? Times(1. / n, v) : v;
}

// Rodrigues' rotation of v about the unit axis by `angle` radians.
Vec Rotated(const Vec& v, const Vec& axis, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    // The part of v along the axis is preserved: for v parallel to the axis the cross product
    // vanishes and c*v + (1-c)*v gives v again. This holds only for an axis of unit length.
    return Plus(Plus(Times(c, v), Times(s, KOVCross(axis, v))), Times((1. - c) * KOVDot(axis, v), axis));
}

// The camera's eye, sight and up turned about the axis through `pivot`.
struct Pose {
    Vec eye, sight, up;
};
// Only the eye is a position, so it alone is turned as an offset from the pivot; sight and up are
// directions, which the pivot does not affect.
Pose Rotated(const Pose& pose, const Vec& pivot, const Vec& axis, double angle) {
    const Vec offset = Plus(pose.eye, Times(-1., pivot));
    return {Plus(pivot, Rotated(offset, axis, angle)), Rotated(pose.sight, axis, angle),
            Rotated(pose.up, axis, angle)};
}

// Reads one camera text into the camera and error string it refers to, both of which must outlive
// it. Parse passes each pair to Take, which stores simple values in the camera directly and
// triples in the arrays below; Finish turns those into eye, sight and up. The keys seen accumulate
// in the object, so each text needs a fresh one.
class CameraText {
public:
    CameraText(KOVViewCamera& camera, std::string& error) : _camera(camera), _error(error) {}

    bool Parse(const std::string& text);

private:
    bool Fail(const std::string& message) {
        _error = message;
        return false;
    }
    bool Take(const std::string& key, const std::string& value);
    bool Finish();

    KOVViewCamera& _camera;
    std::string& _error;
    // The raw text of each key seen: it exposes duplicates, tells Finish which keys were given,
    // and supplies the wording of its errors.
    std::map<std::string, std::string> _given;
    // Kept in double until Finish so that target minus eye is taken before rounding: near 1000000
    // neighbouring floats are 0.0625 apart, which would spoil a short distance.
    double _eye[3] = {0., 0., 0.}, _target[3] = {0., 0., 0.}, _sight[3] = {0., 0., 0.}, _up[3] = {0., 0., 0.};
};

bool CameraText::Parse(const std::string& text) {
    // For example "eye=0,-10,5:target=0,0,0:up=0,0,1" yields three pairs. The keys may come in any
    // order, since checks between them wait for Finish.
    for (const std::string& part : KOVSplitText(text, ':')) {
        const size_t equal = part.find('=');
        if (equal == std::string::npos || equal == 0)
            return Fail(Quote(part) + " is not KEY=VALUE (keys: eye, target, sight, focus, up, projection, "
                                      "field, zoom)");
        const std::string key = part.substr(0, equal);
        if (_given.count(key))
            return Fail(Quote(key) + " is given twice");
        _given[key] = part.substr(equal + 1);
        if (!Take(key, _given[key]))
            return false;
    }
    return Finish();
}

bool CameraText::Take(const std::string& key, const std::string& value) {
    double number = 0.;
    if (key == "eye")
        return ParseTriple(key, value, _eye, _error);
    if (key == "target")
        return ParseTriple(key, value, _target, _error);
    if (key == "sight")
        return ParseTriple(key, value, _sight, _error);
    if (key == "up")
        return ParseTriple(key, value, _up, _error);
    if (key == "projection") {
        if (value != "perspective" && value != "parallel")
            return Fail("projection=" + value + ": " + Quote(value) + " is not perspective or parallel");
        _camera.perspective = value == "perspective";
        return true;
    }
    // Failure is not reported here, because the key may be unknown; each numeric key below words
    // its own error.
    const bool numeric = ParseNumber(value, number);
    if (key == "focus") {
        if (!numeric || !(number > 0.))
            return Fail("focus=" + value + ": " + Quote(value) + " is not a distance above 0");
        _camera.focus = static_cast<float>(number);
        return true;
    }
    if (key == "field") {
        // Both ends are excluded: the tangent of half the angle would be 0 at 0 degrees and
        // unbounded at 180.
        if (!numeric || !(number > 0.) || !(number < 180.))
            return Fail("field=" + value + ": " + Quote(value) +
                        " is not an angle in degrees between 0 and 180");
        _camera.fieldAngle = static_cast<float>(number * kPi / 180.);
        return true;
    }
    if (key == "zoom") {
        if (!numeric || !(number > 0.))
            return Fail("zoom=" + value + ": " + Quote(value) + " is not a number above 0");
        _camera.zoom = static_cast<float>(number);
        return true;
    }
    return Fail(Quote(key) + " is not a key (eye, target, sight, focus, up, projection, field, zoom)");
}

bool CameraText::Finish() {
    for (const char* key : {"eye", "up"})
        if (!_given.count(key))
            return Fail(std::string("the ") + key + "=X,Y,Z is missing");
    const bool target = _given.count("target") > 0, sight = _given.count("sight") > 0;
    // Equal flags mean that both were given or neither, and either case leaves the line of sight
    // undecided.
    if (target == sight)
        return Fail("give either target=X,Y,Z or sight=X,Y,Z with focus=F");
    if (target && _given.count("focus"))
        return Fail("focus= goes with sight=; with target= the focus is the eye's distance to it");
    if (sight && !_given.count("focus"))
        return Fail("sight= needs focus=F, the distance looked at");
    if (target) {
        // With eye 0,-10,5 and target 0,0,0 the sight becomes 0,10,-5 and the focus its length,
        // about 11.18. The sight is still unnormalised here, since its length is needed first.
        for (int i = 0; i < 3; ++i)
            _sight[i] = _target[i] - _eye[i];
        const double distance = Length(_sight);
        if (!(distance > 0.) || !std::isfinite(static_cast<float>(distance)))
            return Fail("target=" + _given["target"] + ": the target is the eye itself");
        _camera.focus = static_cast<float>(distance);
    }
    if (!(Length(_sight) > 0.))
        return Fail("sight=" + _given["sight"] + ": " + Quote(_given["sight"]) + " has no direction");
    if (!(Length(_up) > 0.))
        return Fail("up=" + _given["up"] + ": " + Quote(_given["up"]) + " has no direction");
    const Vec s = Unit({_sight[0], _sight[1], _sight[2]}), u = Unit({_up[0], _up[1], _up[2]});
    // The cross product of two unit vectors has the sine of their angle as its length, so this
    // rejects an up that points along the sight or straight against it, such as up 0,0,1 with
    // sight 0,0,-1.
    if (std::sqrt(KOVDot(KOVCross(s, u), KOVCross(s, u))) < 1e-6)
        return Fail("up=" + _given["up"] +
                    ": the up direction is the line of sight, so the picture has no up");
    _camera.eye = {static_cast<float>(_eye[0]), static_cast<float>(_eye[1]), static_cast<float>(_eye[2])};
    _camera.sight = DirectionOf(_sight);
    _camera.up = DirectionOf(_up);
    return true;
}

} // namespace

bool KOVParseViewCamera(const std::string& text, KOVViewCamera& camera, std::string& error) {
    // Parsing fills a local camera, so the caller's stays untouched when the text is rejected,
    // even if some keys were already read.
    KOVViewCamera parsed;
    CameraText reader(parsed, error);
    if (!reader.Parse(text))
        return false;
    camera = parsed;
    return true;
}

std::string KOVFormatViewCamera(const KOVViewCamera& camera) {
    // Writes sight and focus rather than a target, because a target would have to be subtracted
    // and measured again on reading, which could change the floats. Optional settings that are
    // unset leave out their key, and the parser does not demand them.
    std::string text = "eye=" + Triple(camera.eye.x, camera.eye.y, camera.eye.z) +
                       ":sight=" + Triple(camera.sight.x, camera.sight.y, camera.sight.z) +
                       ":focus=" + Number(camera.focus) +
                       ":up=" + Triple(camera.up.x, camera.up.y, camera.up.z);
    if (camera.perspective)
        text += std::string(":projection=") + (*camera.perspective ? "perspective" : "parallel");
    if (camera.fieldAngle) {
        // In degrees, with the digits that give back the same float in radians.
        text += ":field=" + Shortest(static_cast<double>(*camera.fieldAngle) * 180. / kPi, *camera.fieldAngle,
                                     [](double degrees) { return static_cast<float>(degrees * kPi / 180.); });
    }
    if (camera.zoom)
        text += ":zoom=" + Number(*camera.zoom);
    return text;
}

KOVViewCamera KOVViewCameraOf(const KOV3DViewpoint& viewpoint) {
    KOVViewCamera camera;
    camera.eye = viewpoint.GetOrigin();
    camera.sight = viewpoint.GetSightDirection();
    camera.up = viewpoint.GetUpDirection();
    camera.focus = viewpoint.GetFocusDistance();
    // The three optional settings are all filled in here, so a camera taken from a viewpoint is
    // formatted with its projection, field and zoom.
    camera.perspective = viewpoint.GetProjectionType() == KOV3DViewpoint::Perspective;
    camera.fieldAngle = viewpoint.GetFieldAngle();
    camera.zoom = viewpoint.GetZoom();
    return camera;
}

void KOVApplyViewCamera(const KOVViewCamera& camera, KOV3DViewpoint& viewpoint) {
    viewpoint.SetOrigin(camera.eye);
    viewpoint.SetSightDirection(camera.sight);
    viewpoint.SetUpDirection(camera.up);
    viewpoint.ResetProjectionDirection();
    viewpoint.SetFocusDistance(camera.focus);
    // An unset optional leaves the viewpoint's own setting as it was, so a text with only eye,
    // sight, focus and up moves the camera without changing its projection or zoom.
    if (camera.perspective)
        viewpoint.SetProjectionType(*camera.perspective ? KOV3DViewpoint::Perspective
                                                        : KOV3DViewpoint::Parallel);
    if (camera.fieldAngle)
        viewpoint.SetFieldAngle(*camera.fieldAngle);
    if (camera.zoom)
        viewpoint.SetZoom(*camera.zoom);
}

void KOVOrbitViewpoint(KOV3DViewpoint& viewpoint, const KOVMathDirectionf& vertical, double azimuth,
                       double elevation) {
    Pose pose{Of(viewpoint.GetOrigin()), Unit(Of(viewpoint.GetSightDirection())),
              Unit(Of(viewpoint.GetUpDirection()))};
    // The pivot is the point looked at, one focus distance along the sight. Eye and sight turn by
    // the same angles about it, so it stays on the line of sight at the same distance and the
    // focus need not be set again.
    const Vec pivot = Plus(pose.eye, Times(viewpoint.GetFocusDistance(), pose.sight));
    pose = Rotated(pose, pivot, Unit(Of(vertical)), azimuth * kPi / 180.);
    // Taken after the azimuth turn, so that the elevation tilts about the camera's new right-hand
    // axis and not the one it had before.
    const Vec right = Unit(KOVCross(pose.sight, pose.up));
    // The minus makes a positive elevation raise the eye: with sight +y, up +z and right +x, an
    // elevation of 90 carries the eye from behind the pivot to straight above it.
    pose = Rotated(pose, pivot, right, -elevation * kPi / 180.);
    viewpoint.SetOrigin(
        {static_cast<float>(pose.eye.x), static_cast<float>(pose.eye.y), static_cast<float>(pose.eye.z)});
    viewpoint.SetSightDirection(KOVMathDirectionf(static_cast<float>(pose.sight.x),
                                                  static_cast<float>(pose.sight.y),
                                                  static_cast<float>(pose.sight.z)));
    viewpoint.SetUpDirection(KOVMathDirectionf(static_cast<float>(pose.up.x), static_cast<float>(pose.up.y),
                                               static_cast<float>(pose.up.z)));
}

bool KOVParseOrbit(const std::string& text, double& azimuth, double& elevation, std::string& error) {
    const std::vector<std::string> parts = KOVSplitText(text, ',');
    double angles[2] = {0., 0.};
    bool ok = parts.size() == 2;
    for (size_t i = 0; ok && i < 2; ++i)
        ok = ParseNumber(parts[i], angles[i]);
    if (!ok) {
        error = Quote(text) + " is not AZIMUTH,ELEVATION (two angles in degrees)";
        return false;
    }
    // Exactly 360 either way is still accepted. The outputs are assigned only after both angles
    // pass, so a rejected text leaves the caller's values alone.
    for (double angle : angles)
        if (std::fabs(angle) > 360.) {
            error = Quote(text) + " is out of range (each angle -360 to 360 degrees)";
            return false;
        }
    azimuth = angles[0];
    elevation = angles[1];
    return true;
}
