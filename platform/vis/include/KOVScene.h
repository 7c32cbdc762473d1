#pragma once

#include "KOVBaseUnknown.h"
#include "KOVMath.h"

#include <cstdint>
#include <string>
#include <vector>

struct KOVColor {
    float r = 0.f, g = 0.f, b = 0.f, a = 1.f;
};

// Triangle mesh: positions and normals (x, y, z per vertex), one colour per vertex (or one for
// all when `colors` is empty), three indices per triangle. 2D viewpoints draw it unlit in the
// x-y plane (filled polygons).
struct KOVSceneMesh {
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<KOVColor> colors;
    KOVColor color{0.7f, 0.7f, 0.75f, 1.f};
    std::vector<uint32_t> indices;
    bool lit = true;
};

// Polyline of constant width in pixels (feature edges, 2D lines).
//
// An edge of a closed solid may carry, for each point, the outward normals of the two faces it
// bounds (`faceNormals[2 * i]` and `[2 * i + 1]` for `points[i]`), first the face that lies on
// the left of the points' order seen from outside (towards cross(normal, direction)), then the
// one on the right. A 3D viewpoint then leaves out the stretch where both faces turn away from
// the eye: the solid hides it, and its width would otherwise show past the solid's outline
// where the edge runs behind it. Across its width the line keeps in front of each face that
// turns towards the eye, on that face's side: where a face rises towards the eye from the edge
// (an inside corner), the half of the line lying on it would otherwise sink behind it.
struct KOVScenePolyline {
    std::vector<KOVMathPointf> points;
    std::vector<KOVMathPointf> faceNormals; // empty, or two per point
    float widthPixels = 1.f;
    KOVColor color;
    bool closed = false;
};

// Round point of constant size in pixels.
struct KOVScenePoint {
    KOVMathPointf position;
    float sizePixels = 1.f;
    KOVColor color;
};

// Text anchored at a model point, of constant height in pixels, its lower-left corner at the
// anchor's projection. With the support's blanking mode on a filled box is drawn behind it.
struct KOVSceneLabel {
    KOVMathPointf anchor;
    std::string text;
    float pixelHeight = 14.f;
    KOVColor color;
    KOVColor blankingColor{1.f, 1.f, 1.f, 1.f};
};

// What a viewpoint shows. Built by the host, then drawn unchanged: the GL layer uploads it
// once per context, on first draw, and every support and tile reuses that upload.
class KOV_PLATFORM_API KOVScene : public KOVBaseUnknown {
public:
    KOVScene();

    std::vector<KOVSceneMesh> meshes;
    std::vector<KOVScenePolyline> polylines;
    std::vector<KOVScenePoint> points;
    std::vector<KOVSceneLabel> labels;

    // Axis-aligned bounds of every primitive's model positions; false when the scene is empty.
    bool GetBounds(KOVMathPointf& min, KOVMathPointf& max) const;
    // Unique for the process's lifetime: the GL layer's cache key.
    uint64_t GetId() const { return _id; }

    // Called with the id of every scene destroyed, so that the GL layer can drop its upload.
    // May be called on any thread that releases the last reference.
    using DestroyObserver = void (*)(uint64_t id);
    static void SetDestroyObserver(DestroyObserver observer);

protected:
    ~KOVScene() override;

private:
    uint64_t _id;
};
