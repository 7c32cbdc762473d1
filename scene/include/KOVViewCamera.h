#pragma once

#include "KOVMath.h"

#include <optional>
#include <string>

class KOV3DViewpoint;

// A 3D viewpoint's camera as text, the form of --camera:
//   eye=X,Y,Z:target=X,Y,Z:up=X,Y,Z[:projection=perspective|parallel][:field=DEG][:zoom=Z]
// or, with the direction instead of the point looked at,
//   eye=X,Y,Z:sight=X,Y,Z:focus=F:up=X,Y,Z[...]
// The target is the focus point: the sight runs from the eye to it and the focus distance is
// theirs. Keys may come in any order, each once. The unset ones keep the viewpoint's own.
//
// Printed (KOVFormatViewCamera) in the sight form, every number with the fewest digits that
// give back its float (the field angle through its radians), so that parsing the text gives
// back the very same camera, bit for bit: a picture of the parsed camera equals one of the
// printed camera.
struct KOVViewCamera {
    KOVMathPointf eye;
    KOVMathDirectionf sight;
    KOVMathDirectionf up;
    float focus = 1.f;
    std::optional<bool> perspective;
    std::optional<float> fieldAngle; // radians, the vertical field at zoom 1
    std::optional<float> zoom;
};

// False with a message that names the offending part of `text` (without the option's name).
bool KOVParseViewCamera(const std::string& text, KOVViewCamera& camera, std::string& error);
std::string KOVFormatViewCamera(const KOVViewCamera& camera);

// The camera of a viewpoint, every key set.
KOVViewCamera KOVViewCameraOf(const KOV3DViewpoint& viewpoint);
void KOVApplyViewCamera(const KOVViewCamera& camera, KOV3DViewpoint& viewpoint);

// --orbit: turns the camera about the point it looks at (eye + focus x sight), first by
// `azimuth` degrees about the model's up axis `vertical` (right-handed: counter-clockwise seen
// from above, so the eye goes round to the model's right), then by `elevation` degrees about
// the picture's horizontal axis, raising the eye for a positive angle. Zoom, focus and
// projection stay.
void KOVOrbitViewpoint(KOV3DViewpoint& viewpoint, const KOVMathDirectionf& vertical, double azimuth,
                       double elevation);

// "AZ,EL" in degrees, each from -360 to 360.
bool KOVParseOrbit(const std::string& text, double& azimuth, double& elevation, std::string& error);
