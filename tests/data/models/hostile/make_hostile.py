#!/usr/bin/env python3
"""Writes the hostile model fixtures of this folder (see README.md) and ../triangle-buffer.bin."""
import base64
import json
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
pos = struct.pack('<9f', 0, 0, 0, 40, 0, 0, 0, 30, 0)
idx = struct.pack('<3H', 0, 1, 2) + b'\0\0'


def write(name, text, mode='w'):
    with open(os.path.join(here, name), mode) as f:
        f.write(text)


def gltf(buffer_uri, image_uri=None):
    g = {"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
         "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
         "buffers": [{"byteLength": 44, "uri": buffer_uri}],
         "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                         {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
         "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                        "min": [0, 0, 0], "max": [40, 30, 0]},
                       {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}]}
    if image_uri:
        g["images"] = [{"uri": image_uri}]
        g["textures"] = [{"source": 0}]
        g["materials"] = [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}]
        g["meshes"][0]["primitives"][0]["material"] = 0
    return json.dumps(g, indent=1) + "\n"


write('../triangle-buffer.bin', pos + idx, 'wb')
write('buffer-outside-folder.gltf', gltf('../triangle-buffer.bin'))
write('image-outside-folder.gltf', gltf('data:application/octet-stream;base64,' +
                                        base64.b64encode(pos + idx).decode(),
                                        '../../../../../../../../../../etc/passwd'))
write('mtllib-outside-folder.obj',
      'mtllib ../../../../../../../../../../etc/passwd\nv 0 0 0\nv 40 0 0\nv 0 30 0\nf 1 2 3\n')
ply = ('ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n'
       'element face 2\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n40 0 0\n0 30 0\n3 0 1 2\n')
write('negative-index.ply', ply + '3 0 1 -5\n')
write('index-past-end.ply', ply + '3 0 1 70000000\n')
# Another element before the vertices and faces shifts what the importer reads: an abort in its
# triangulation, or no triangles; one after them is skipped.
vertex = 'element vertex 3\nproperty float x\nproperty float y\nproperty float z\n'
face = 'element face 1\nproperty list uchar int vertex_indices\n'
other = 'element e0 1\nproperty float a\n'
write('element-before-vertex.ply', 'ply\nformat ascii 1.0\n' + other + vertex + face +
      'end_header\n5\n0 0 0\n40 0 0\n0 30 0\n3 0 1 2\n')
write('element-between-vertex-and-face.ply', 'ply\nformat ascii 1.0\n' + vertex + other + face +
      'end_header\n0 0 0\n40 0 0\n0 30 0\n5\n3 0 1 2\n')
write('element-after-face.ply', 'ply\nformat ascii 1.0\n' + vertex + face + other +
      'end_header\n0 0 0\n40 0 0\n0 30 0\n3 0 1 2\n5\n')
write('index-past-end.obj', 'v 0 0 0\nv 40 0 0\nv 0 30 0\nf 1 2 3\nf 1 2 9\n')
# Two triangles apart: the second has one corner that cannot be drawn.
base = 'v 0 0 0\nv 40 0 0\nv 0 30 0\nv 20 15 10\nv 60 40 10\n'
for name, bad in [('nan', 'nan 0 0'), ('infinite', 'inf 0 0'), ('near-float-limit', '3e38 0 0')]:
    write('%s-vertex.obj' % name, base + 'v %s\nf 1 2 3\nf 4 5 6\n' % bad)
write('triangle-of-the-others.obj', 'v 0 0 0\nv 40 0 0\nv 0 30 0\nf 1 2 3\n')
write('only-non-finite.obj', 'v nan 0 0\nv 40 0 0\nv 0 30 0\nv 1 inf 0\nf 1 2 3\nf 4 2 3\n')
# 2.6e5 wide at 1e12 from the origin: four steps of single precision.
write('tiny-far-away.obj', 'v 1000000000000 1000000000000 0\nv 1000000262144 1000000000000 0\n'
                           'v 1000000000000 1000000262144 0\nf 1 2 3\n')
