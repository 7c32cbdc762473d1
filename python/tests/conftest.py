"""Fixtures of the module's tests: a small generated mesh and the tools beside the module."""

import math
import os
import struct

import pytest


def write_torus_stl(path, rings=48, sides=24, major=2.0, minor=0.6):
    """A binary STL torus of rings x sides x 2 triangles (small: the suite stays lean)."""

    def point(i, j):
        u = 2 * math.pi * (i % rings) / rings
        v = 2 * math.pi * (j % sides) / sides
        r = major + minor * math.cos(v)
        return (r * math.cos(u), r * math.sin(u), minor * math.sin(v))

    triangles = []
    for i in range(rings):
        for j in range(sides):
            a, b, c, d = point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1)
            triangles += [(a, b, c), (a, c, d)]
    with open(path, "wb") as out:
        out.write(b"torus".ljust(80, b" "))
        out.write(struct.pack("<I", len(triangles)))
        for triangle in triangles:
            out.write(struct.pack("<3f", 0.0, 0.0, 0.0))
            for corner in triangle:
                out.write(struct.pack("<3f", *corner))
            out.write(b"\0\0")
    return len(triangles)


@pytest.fixture(scope="session")
def torus(tmp_path_factory):
    path = tmp_path_factory.mktemp("model") / "torus.stl"
    write_torus_stl(path)
    return str(path)


@pytest.fixture(scope="session")
def kovcapture():
    return os.environ.get("KOVCAPTURE", "kovcapture")


@pytest.fixture(scope="session")
def kovdialog():
    return os.environ.get("KOVDIALOG", "kovdialog")
