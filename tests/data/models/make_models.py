#!/usr/bin/env python3
"""Writes the small house model the capture tests frame and view, in three files of two up
axes: house_yup.gltf and house_yup.obj (y up, the front facing +z, as glTF defines and most
OBJ exporters write) and house_zup.stl (z up, the front facing -y, as CAD files are).

The house tells up from down and front from back at a glance: a gabled roof on top, a chimney
on the right half of the roof, a door on the front. Run from this directory to rewrite them."""
import base64
import struct

# Parts in house coordinates: (right, up, out of the front), boxes as (min, max).
BOXES = {
    "body": ((-1.0, 0.0, -0.75), (1.0, 2.0, 0.75)),
    "chimney": ((0.45, 2.2, -0.2), (0.8, 3.3, 0.2)),
    "door": ((-0.3, 0.0, 0.75), (0.3, 1.2, 0.9)),
}
COLOURS = {"body": (0.82, 0.80, 0.74), "roof": (0.70, 0.18, 0.14), "chimney": (0.45, 0.40, 0.38),
           "door": (0.40, 0.25, 0.12)}


def box_faces(lo, hi):
    x0, y0, z0 = lo
    x1, y1, z1 = hi
    quads = [((x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)),  # front
             ((x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0)),  # back
             ((x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1)),  # right
             ((x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)),  # left
             ((x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0)),  # top
             ((x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1))]  # bottom
    tris = []
    for a, b, c, d in quads:
        tris += [(a, b, c), (a, c, d)]
    return tris


def roof_faces():
    x0, x1, z0, z1, base, ridge = -1.1, 1.1, -0.9, 0.9, 2.0, 3.0
    fl, fr, bl, br = (x0, base, z1), (x1, base, z1), (x0, base, z0), (x1, base, z0)
    rl, rr = (x0, ridge, 0.0), (x1, ridge, 0.0)
    return [(fl, fr, rr), (fl, rr, rl),          # front slope
            (br, bl, rl), (br, rl, rr),          # back slope
            (fr, br, rr), (bl, fl, rl),          # gable ends
            (fl, bl, br), (fl, br, fr)]          # underside


def parts():
    yield "body", box_faces(*BOXES["body"])
    yield "roof", roof_faces()
    yield "chimney", box_faces(*BOXES["chimney"])
    yield "door", box_faces(*BOXES["door"])


def normal(t):
    a, b, c = t
    u = [b[i] - a[i] for i in range(3)]
    v = [c[i] - a[i] for i in range(3)]
    n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    length = sum(x * x for x in n) ** 0.5
    return tuple(x / length for x in n)


def y_up(p):
    return p


def z_up(p):
    right, up, out = p
    return (right, -out, up)


def write_obj(path):
    lines = ["# house, y up, front facing +z"]
    vertex = 0
    for name, tris in parts():
        lines.append("o " + name)
        for t in tris:
            n = normal(t)
            for p in t:
                lines.append("v %g %g %g" % y_up(p))
            lines.append("vn %g %g %g" % n)
        for k, _ in enumerate(tris):
            base = vertex + 3 * k
            normal_index = vertex // 3 + k + 1
            lines.append("f %d//%d %d//%d %d//%d" % (base + 1, normal_index, base + 2, normal_index, base + 3,
                                                     normal_index))
        vertex += 3 * len(tris)
    open(path, "w").write("\n".join(lines) + "\n")


def write_stl(path):
    lines = ["solid house"]
    for _, tris in parts():
        for t in tris:
            q = [z_up(p) for p in t]
            lines.append("facet normal %g %g %g" % normal(q))
            lines.append("outer loop")
            lines += ["vertex %g %g %g" % p for p in q]
            lines += ["endloop", "endfacet"]
    lines.append("endsolid house")
    open(path, "w").write("\n".join(lines) + "\n")


def write_gltf(path):
    blob = b""
    accessors, views, meshes, materials, nodes = [], [], [], [], []
    for name, tris in parts():
        positions, normals = [], []
        for t in tris:
            n = normal(t)
            for p in t:
                positions += y_up(p)
                normals += n
        count = len(positions) // 3
        for data, kind in ((positions, "POSITION"), (normals, "NORMAL")):
            chunk = struct.pack("<%df" % len(data), *data)
            views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(chunk)})
            blob += chunk
            accessor = {"bufferView": len(views) - 1, "componentType": 5126, "count": count, "type": "VEC3"}
            if kind == "POSITION":
                accessor["min"] = [min(positions[i::3]) for i in range(3)]
                accessor["max"] = [max(positions[i::3]) for i in range(3)]
            accessors.append(accessor)
        materials.append({"name": name, "pbrMetallicRoughness": {
            "baseColorFactor": list(COLOURS[name]) + [1.0], "metallicFactor": 0.0}})
        meshes.append({"name": name, "primitives": [{"attributes": {
            "POSITION": len(accessors) - 2, "NORMAL": len(accessors) - 1}, "material": len(materials) - 1}]})
        nodes.append({"name": name, "mesh": len(meshes) - 1})
    import json
    document = {"asset": {"version": "2.0", "generator": "make_models.py"}, "scene": 0,
                "scenes": [{"nodes": list(range(len(nodes)))}], "nodes": nodes, "meshes": meshes,
                "materials": materials, "accessors": accessors, "bufferViews": views,
                "buffers": [{"byteLength": len(blob),
                             "uri": "data:application/octet-stream;base64," + base64.b64encode(blob).decode()}]}
    open(path, "w").write(json.dumps(document, indent=1) + "\n")


if __name__ == "__main__":
    write_obj("house_yup.obj")
    write_stl("house_zup.stl")
    write_gltf("house_yup.gltf")
