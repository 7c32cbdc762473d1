/*
 * Keeps the shader text of five programs as string constants, joined by name: each stage's outputs
 * must match the next stage's inputs in name and type. Meshes, labels and the background run from
 * a vertex stage straight to a fragment stage. Lines and points share one vertex stage, then part
 * into their own geometry stages, which widen them into window-pixel quads, and fragment stages,
 * which round those quads off. Attribute locations are fixed in the text, so vertex arrays must
 * follow them. An all-zero uEye stands for a 2D view: no face then counts as turned away, and no
 * line is tied to faces.
 */
#pragma once

// GLSL 3.30 core sources of the renderer's programs.
namespace KOVGLShaderSources {

// Triangle meshes: lit by a headlight along the forward axis, both faces, or unlit.
inline const char* MeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModelToClip;
uniform vec3 uLight;
uniform vec2 uViewportSize;
uniform float uDepthPushPixels;
uniform vec4 uEye;
out vec3 vNormal;
out vec4 vColor;
const float kMostPush = 0.01;
// How far, in depth, the face moves away per window pixel: its slope along the direction in
// which it recedes fastest, from the projection itself, so a tile and a direct render of the
// same output pixels push alike.
float DepthPerPixel(vec4 clip, vec3 normal) {
    vec3 along = uLight - dot(uLight, normal) * normal;
    float len = length(along);
    if (len < 1e-6) return 0.0;
    vec4 d = uModelToClip * vec4(along / len, 0.0);
    vec3 ndc = clip.xyz / clip.w;
    vec3 dndc = (d.xyz - ndc * d.w) / clip.w;
    float pixels = length(dndc.xy * 0.5 * uViewportSize);
    return abs(dndc.z) / max(pixels, 1e-3);
}
void main() {
    vec4 clip = uModelToClip * vec4(aPosition, 1.0);
    float normalLength = length(aNormal);
    if (uDepthPushPixels > 0.0 && clip.w > 0.0 && normalLength > 0.0) {
        // Faces step back by the depth they cover in a few pixels, so an edge line lying on a
        // crease stays in front of a face seen at a grazing angle; a constant bias alone leaves
        // such edges dashed. Capped so that a face seen edge-on does not sink behind others.
        // A face turned away from the eye (the eye a point, w = 1, or a direction, w = 0) is
        // hidden by its solid's faces, which near an outline step back by the most: it steps
        // back as far, so that it cannot show through them along the edge where they meet.
        vec3 normal = aNormal / normalLength;
        bool away = dot(normal, uEye.xyz - aPosition * uEye.w) < 0.0;
        float push = away ? kMostPush : min(DepthPerPixel(clip, normal) * uDepthPushPixels, kMostPush);
        clip.z += push * clip.w;
    }
    gl_Position = clip;
    vNormal = aNormal;
    vColor = aColor;
}
)";

// The normal is normalised again because interpolation between vertices shortens it, while uLight
// is used as given and so has to be of unit length. The absolute value lights both sides of a face
// alike: at 60 degrees from the light the cosine is 0.5, giving a shade of 0.25 + 0.75 * 0.5 =
// 0.625, and a face seen edge-on keeps 0.25. A zero normal, which the vertex fill writes for a
// mesh without normals, must not be divided by its length and takes full brightness instead. The
// vertex colour's alpha is dropped: faces are written opaque.
inline const char* MeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uLight;
uniform int uLit;
out vec4 fragColor;
void main() {
    float shade = 1.0;
    if (uLit != 0) {
        float len = length(vNormal);
        float facing = len > 0.0 ? abs(dot(vNormal / len, uLight)) : 1.0;
        shade = 0.25 + 0.75 * facing;
    }
    fragColor = vec4(vColor.rgb * shade, 1.0);
}
)";

// Lines and points: the vertex stage projects, the geometry stage expands in window pixels,
// so widths and sizes are in pixels whatever the zoom, and a primitive crossing the viewport
// border is cut by the rasteriser exactly as a larger picture would show it.
inline const char* ScreenSpaceVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in float aSize;
layout(location = 3) in vec3 aFaceNormalA;
layout(location = 4) in vec3 aFaceNormalB;
uniform mat4 uModelToClip;
uniform vec4 uEye;
out vec4 vColor;
out float vSize;
out float vFacing;
out vec3 vModel;
out vec3 vNormalLeft;
out vec3 vNormalRight;
void main() {
    gl_Position = uModelToClip * vec4(aPosition, 1.0);
    vColor = aColor;
    vSize = aSize;
    // Above zero where one of the faces of a solid's edge turns towards the eye (the eye a
    // point, w = 1, or a direction, w = 0); an edge without faces, or a view without an eye
    // (2D), always faces it.
    vec3 toEye = uEye.xyz - aPosition * uEye.w;
    bool solid = uEye != vec4(0.0) && dot(aFaceNormalA, aFaceNormalA) > 0.0 &&
                 dot(aFaceNormalB, aFaceNormalB) > 0.0;
    vFacing = solid ? max(dot(aFaceNormalA, toEye), dot(aFaceNormalB, toEye)) : 1.0;
    vModel = aPosition;
    vNormalLeft = solid ? aFaceNormalA : vec3(0.0);
    vNormalRight = solid ? aFaceNormalB : vec3(0.0);
}
)";

// Each cut moves one end only, since two negative ends have already returned: with fa = -1 and fb
// = 3 the start moves -1 / -4 = 0.25 of the way. The model points move with the clip points
// because FaceSide needs both. FaceSide solves gradient . along = dz and gradient . off = dzOff,
// and gives up when the two directions are nearly parallel in the window. A rise is never
// positive, so a face can only bring its side nearer: a depth change of -0.002 per pixel along
// `normal`, on side +1 with half width 2, gives -0.004. Width and colour come from the first
// vertex.
inline const char* LineGeometry = R"(#version 330 core
layout(lines) in;
layout(triangle_strip, max_vertices = 6) out;
in vec4 vColor[];
in float vSize[];
in float vFacing[];
in vec3 vModel[];
in vec3 vNormalLeft[];
in vec3 vNormalRight[];
uniform mat4 uModelToClip;
uniform vec4 uEye;
uniform vec2 uViewportSize;
uniform vec2 uViewportOrigin;
uniform float uDepthBias;
uniform float uSizeScale;
out vec4 gColor;
flat out vec2 gA;
flat out vec2 gB;
flat out float gHalfWidth;
vec2 ToWindow(vec4 p) { return (p.xy / p.w * 0.5 + 0.5) * uViewportSize; }
void Emit(vec2 window, float ndcZ) {
    gl_Position = vec4(window / uViewportSize * 2.0 - 1.0, ndcZ + uDepthBias, 1.0);
    EmitVertex();
}
// A face of a solid's edge that turns towards the eye, as its plane's depth over the window:
// the depth at the segment's start plus gradient . (window - start). Gives the side of the
// line (+1 along `across`, -1 against it) the face lies on, 0 for a face turned away or seen
// edge-on. `inward` points from the edge into the face; `along` and `dz` are the segment's
// extent in the window and in depth.
float FaceSide(vec3 normal, vec3 inward, vec3 at, vec4 a, vec2 wa, vec2 along, float dz, vec2 across,
               out vec2 gradient) {
    gradient = vec2(0.0);
    float reach = length(inward);
    if (reach == 0.0 || dot(normal, uEye.xyz - at * uEye.w) <= 0.0) return 0.0;
    // A point of the plane off the edge, in front of the eye, about as far from it as the
    // segment is long.
    float distance = reach / length(normal);
    if (uEye.w > 0.0) distance = min(distance, 0.25 * a.w);
    vec4 q = a + uModelToClip * vec4(inward * (distance / reach), 0.0);
    if (q.w <= 0.0) return 0.0;
    vec2 off = ToWindow(q) - wa;
    float dzOff = q.z / q.w - a.z / a.w;
    float det = along.x * off.y - along.y * off.x;
    if (abs(det) <= 1e-4 * length(along) * length(off)) return 0.0;
    gradient = vec2(dz * off.y - dzOff * along.y, along.x * dzOff - off.x * dz) / det;
    return sign(dot(off, across));
}
void main() {
    vec4 a = gl_in[0].gl_Position;
    vec4 b = gl_in[1].gl_Position;
    vec3 ma = vModel[0], mb = vModel[1];
    // Keep the part of a solid's edge where a face of it turns towards the eye: clip
    // coordinates are linear along the segment, so the cut is the same for every tile.
    float fa = vFacing[0], fb = vFacing[1];
    if (fa <= 0.0 && fb <= 0.0) return;
    if (fa < 0.0) { a = mix(a, b, fa / (fa - fb)); ma = mix(ma, mb, fa / (fa - fb)); }
    if (fb < 0.0) { b = mix(b, a, fb / (fb - fa)); mb = mix(mb, ma, fb / (fb - fa)); }
    // Cut the segment at the near plane (z = -w) before dividing by w.
    float da = a.z + a.w, db = b.z + b.w;
    if (da < 0.0 && db < 0.0) return;
    if (da < 0.0) { a = mix(a, b, da / (da - db)); ma = mix(ma, mb, da / (da - db)); }
    if (db < 0.0) { b = mix(b, a, db / (db - da)); mb = mix(mb, ma, db / (db - da)); }
    vec2 wa = ToWindow(a), wb = ToWindow(b);
    vec2 direction = wb - wa;
    float len = length(direction);
    direction = len > 1e-6 ? direction / len : vec2(1.0, 0.0);
    vec2 normal = vec2(-direction.y, direction.x);
    float halfWidth = 0.5 * vSize[0] * uSizeScale;
    // A quad wholly outside the viewport has no fragments (a tile of a large picture sees a
    // few of the lines): it is not worked out.
    vec2 reach = vec2(halfWidth + 1.0);
    if (any(lessThan(max(wa, wb) + reach, vec2(0.0))) || any(greaterThan(min(wa, wb) - reach, uViewportSize)))
        return;
    gColor = vColor[0];
    gA = wa + uViewportOrigin;
    gB = wb + uViewportOrigin;
    gHalfWidth = halfWidth;
    float za = a.z / a.w, zb = b.z / b.w;
    // The line lies on its faces: across its width it keeps the depth of the edge, or of a face
    // turned towards the eye on that side where the face is nearer (it rises from the edge), so
    // that the face cannot hide the half of the line lying on it.
    vec3 edge = mb - ma;
    vec3 left = vNormalLeft[0] + vNormalLeft[1], right = vNormalRight[0] + vNormalRight[1];
    vec2 gradientLeft, gradientRight;
    float sideLeft = 0.0, sideRight = 0.0;
    if (len > 1e-3) {
        sideLeft = FaceSide(left, cross(left, edge), ma, a, wa, wb - wa, zb - za, normal, gradientLeft);
        sideRight = FaceSide(right, cross(edge, right), ma, a, wa, wb - wa, zb - za, normal, gradientRight);
    }
    // How much nearer than the edge a face on each side (against, along `normal`) comes at the
    // line's border.
    float rise[2] = float[2](0.0, 0.0);
    if (sideLeft != 0.0) {
        int k = sideLeft > 0.0 ? 1 : 0;
        rise[k] = min(rise[k], dot(gradientLeft, normal) * sideLeft * halfWidth);
    }
    if (sideRight != 0.0) {
        int k = sideRight > 0.0 ? 1 : 0;
        rise[k] = min(rise[k], dot(gradientRight, normal) * sideRight * halfWidth);
    }
    // The quad reaches half the width past both ends; the fragments keep the round caps
    // within it, so the segments of a polyline join round, without notches at any width. It is
    // drawn in two halves, one each side of the line, when a face brings a side nearer.
    vec2 corners[4] = vec2[4](wa - (direction + normal) * halfWidth, wa - (direction - normal) * halfWidth,
                              wb + (direction - normal) * halfWidth, wb + (direction + normal) * halfWidth);
    if (rise[0] == 0.0 && rise[1] == 0.0) {
        for (int k = 0; k < 4; ++k)
            Emit(corners[k], k < 2 ? za : zb);
        EndPrimitive();
        return;
    }
    // One strip: the side against `normal`, the line's middle, the side along it.
    Emit(corners[0], za + rise[0]);
    Emit(corners[2], zb + rise[0]);
    Emit(wa - direction * halfWidth, za);
    Emit(wb + direction * halfWidth, zb);
    Emit(corners[1], za + rise[1]);
    Emit(corners[3], zb + rise[1]);
    EndPrimitive();
}
)";

// A point is dropped whole when its centre lies behind the eye or beyond the near or far plane, as
// the quad built here has w = 1 and one depth throughout. Nothing is dropped for lying off to the
// side, because the disc may still reach into the viewport. A size of 6 at scale 1 gives a radius
// of 3 and a square 6 pixels wide. Bit 0 of the index picks left or right and bit 1 bottom or top,
// which is the order a strip needs. Corners stay relative to the viewport, while gCenter gets the
// origin added to compare with gl_FragCoord.
inline const char* PointGeometry = R"(#version 330 core
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;
in vec4 vColor[];
in float vSize[];
uniform vec2 uViewportSize;
uniform vec2 uViewportOrigin;
uniform float uDepthBias;
uniform float uSizeScale;
out vec4 gColor;
flat out vec2 gCenter;
flat out float gRadius;
void main() {
    vec4 p = gl_in[0].gl_Position;
    if (p.w <= 0.0 || p.z < -p.w || p.z > p.w) return;
    vec2 center = (p.xy / p.w * 0.5 + 0.5) * uViewportSize;
    float radius = 0.5 * vSize[0] * uSizeScale;
    gColor = vColor[0];
    gCenter = center + uViewportOrigin;
    gRadius = radius;
    float z = p.z / p.w + uDepthBias;
    for (int i = 0; i < 4; ++i) {
        vec2 corner = center + vec2((i & 1) != 0 ? radius : -radius, (i & 2) != 0 ? radius : -radius);
        gl_Position = vec4(corner / uViewportSize * 2.0 - 1.0, z, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
)";

// Lines: a sample belongs to the line when it lies within half the width of the segment (a
// capsule), measured in window coordinates as the points' discs are. The capsule is a 64th of
// a pixel wider than the quad: samples on the quad's own edges, where a tile and the whole
// picture round their window coordinates differently, are left to the rasteriser's rule,
// which decides them alike.
inline const char* LineFragment = R"(#version 330 core
#extension GL_ARB_sample_shading : enable
in vec4 gColor;
flat in vec2 gA;
flat in vec2 gB;
flat in float gHalfWidth;
out vec4 fragColor;
void main() {
#ifdef GL_ARB_sample_shading
    vec2 position = floor(gl_FragCoord.xy) + gl_SamplePosition;
#else
    vec2 position = gl_FragCoord.xy;
#endif
    vec2 ab = gB - gA;
    float len2 = dot(ab, ab);
    float t = len2 > 0.0 ? clamp(dot(position - gA, ab) / len2, 0.0, 1.0) : 0.0;
    if (distance(position, gA + t * ab) > gHalfWidth + 1.0 / 64.0) discard;
    fragColor = vec4(gColor.rgb, 1.0);
}
)";

// Round points: a sample belongs to the disc when its position (in window coordinates, which
// every tile shares up to an integer offset) lies within the radius. Reading the sample
// position shades every sample of a multisampled target on its own, so discs get soft edges
// as faces do; a single-sampled target has one sample at the pixel centre.
inline const char* PointFragment = R"(#version 330 core
#extension GL_ARB_sample_shading : enable
in vec4 gColor;
flat in vec2 gCenter;
flat in float gRadius;
out vec4 fragColor;
void main() {
#ifdef GL_ARB_sample_shading
    vec2 position = floor(gl_FragCoord.xy) + gl_SamplePosition;
#else
    vec2 position = gl_FragCoord.xy;
#endif
    if (distance(position, gCenter) > gRadius) discard;
    fragColor = vec4(gColor.rgb, 1.0);
}
)";

// Labels: quads in viewport pixels; glyphs read texel by texel from the atlas, boxes solid.
inline const char* TextVertex = R"(#version 330 core
layout(location = 0) in vec2 aPixel;
layout(location = 1) in vec2 aTexel;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aGlyph;
uniform vec2 uViewportSize;
out vec2 vTexel;
out vec4 vColor;
out float vGlyph;
void main() {
    gl_Position = vec4(aPixel / uViewportSize * 2.0 - 1.0, 0.0, 1.0);
    vTexel = aTexel;
    vColor = aColor;
    vGlyph = aGlyph;
}
)";

// The glyph flag arrives as an interpolated float, so it is tested against 0.5 rather than for
// equality. texelFetch takes whole texel indices and does no filtering: a coordinate of 12.7 reads
// texel 12, so glyphs stay sharp only where a texel covers a pixel. Boxes keep a coverage of 1 and
// never read the atlas. Empty texels are discarded so that they touch neither colour nor depth.
// The coverage goes out as alpha, in place of the vertex colour's own alpha, and needs blending to
// give soft glyph edges.
inline const char* TextFragment = R"(#version 330 core
in vec2 vTexel;
in vec4 vColor;
in float vGlyph;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float coverage = 1.0;
    if (vGlyph > 0.5) coverage = texelFetch(uAtlas, ivec2(floor(vTexel)), 0).r;
    if (coverage <= 0.0) discard;
    fragColor = vec4(vColor.rgb, coverage);
}
)";

// One triangle covering the whole viewport: the background's.
inline const char* FullScreenVertex = R"(#version 330 core
void main() {
    vec2 corner = vec2((gl_VertexID & 1) != 0 ? 3.0 : -1.0, (gl_VertexID & 2) != 0 ? 3.0 : -1.0);
    gl_Position = vec4(corner, 1.0, 1.0);
}
)";

// The background's colour depends on the window y only.
inline const char* GradientFragment = R"(#version 330 core
uniform float uBase;
uniform float uSlope;
uniform float uViewportY;
uniform vec3 uBottom;
uniform vec3 uTop;
out vec4 fragColor;
void main() {
    float s = clamp(uBase + uSlope * (gl_FragCoord.y - uViewportY), 0.0, 1.0);
    fragColor = vec4(mix(uBottom, uTop, s), 1.0);
}
)";

} // namespace KOVGLShaderSources
