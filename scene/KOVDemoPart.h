#pragma once

class KOVScene;

// The built-in demo part: a machined flange (hub, bore, six bolt holes, chamfered edges) made
// in code, with its feature edges as lines and a few dimension labels, in millimetres, z up.
// The caller owns the reference.
KOVScene* KOVCreateDemoPart();

// The same part as a top-view drawing for 2D viewpoints: outlines, centre lines and dimensions
// in the x-y plane.
KOVScene* KOVCreateDemoDrawing();

// A smooth terrain of about `triangles` triangles (at least 2), for benchmarks that need a
// heavy scene.
KOVScene* KOVCreateDemoTerrain(long triangles);
