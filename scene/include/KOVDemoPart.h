#pragma once

class KOVMeshedModel;
class KOVScene;

// The built-in demo part: a machined flange (hub, bore, six bolt holes, chamfered edges) made
// in code, with its feature edges as lines and a few dimension labels, in millimetres, z up.
// Its circles have `segmentFactor` times the segments of the window's mesh. The caller owns
// the reference.
KOVScene* KOVCreateDemoPart(int segmentFactor = 1);

// The demo part as a model meshed for the picture: its circles get as many segments as keep
// each within half an output pixel of the true circle (and within the angular deflection of
// the part's size), never fewer than the window's mesh.
KOVMeshedModel* KOVCreateDemoPartModel();

// The same part as a top-view drawing for 2D viewpoints: outlines, centre lines and dimensions
// in the x-y plane.
KOVScene* KOVCreateDemoDrawing();

// A smooth terrain of about `triangles` triangles (at least 2), for benchmarks that need a
// heavy scene.
KOVScene* KOVCreateDemoTerrain(long triangles);
