#!/usr/bin/env python3
"""The whole job, from a model file to a picture file: kovcapture against VTK in the same run.

    bench/whole_job.py --kovcapture build/bin/kovcapture [--only knot,png-bmp,poster] [--keep DIR]

knot      a 1,000,000-triangle knot (binary STL) at 12000 x 9600 to PNG, whole process: kovcapture
          against VTK (vtkSTLReader, vtkWindowToImageFilter with SetScale(12), vtkPNGWriter), same
          1000 x 800 window and mesh. Wall time and peak resident memory of each process, both
          at 4 samples a pixel and PNG level 6, the two run in turn --repeat times (min and
          median); kovcapture draws no feature edges, as VTK draws none.
png-bmp   30000 x 24000 RGB: the whole kovcapture process writing PNG against writing BMP.
poster    60000 x 48000 RGB written as one BigTIFF as the tiles come: wall time, peak memory,
          tiffinfo's verdict, and a region read back (through libtiff) against a capture of
          that area alone.

The big runs take minutes and gigabytes of disk in the system's temporary directory (or
--workdir); png-bmp and poster are run once. VTK draws through GLX: without a display the script runs
itself again under xvfb-run (scripts/install-deps.sh --bench).
"""
import argparse
import ctypes
import ctypes.util
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

from vtk_view import offscreen_view, run_with_display

WINDOW = (1000, 800)


def knot_stl(path, triangles, p=2, q=3):
    """A (2, 3) torus knot tube of about `triangles` triangles, zero facet normals."""
    around = 200
    along = max(3, triangles // (2 * around))

    def centre(t):
        r = 2.0 + math.cos(q * t)
        return (r * math.cos(p * t), r * math.sin(p * t), -math.sin(q * t))

    rings = []
    for i in range(along):
        t = 2 * math.pi * i / along
        c, d = centre(t), centre(t + 1e-4)
        tx, ty, tz = (d[0] - c[0], d[1] - c[1], d[2] - c[2])
        n = math.sqrt(tx * tx + ty * ty + tz * tz)
        tx, ty, tz = tx / n, ty / n, tz / n
        ax, ay = ty, -tx
        n = math.sqrt(ax * ax + ay * ay)
        ax, ay, az = ax / n, ay / n, 0.0
        bx, by, bz = (ty * az - tz * ay, tz * ax - tx * az, tx * ay - ty * ax)
        ring = []
        for j in range(around):
            s = 2 * math.pi * j / around
            cs, sn = 0.4 * math.cos(s), 0.4 * math.sin(s)
            ring.append((c[0] + cs * ax + sn * bx, c[1] + cs * ay + sn * by, c[2] + cs * az + sn * bz))
        rings.append(ring)
    pack = struct.Struct("<12fH").pack
    with open(path, "wb") as out:
        out.write(b"knot".ljust(80, b"\0"))
        out.write(struct.pack("<I", 2 * along * around))
        for i in range(along):
            a, b = rings[i], rings[(i + 1) % along]
            chunk = []
            for j in range(around):
                k = (j + 1) % around
                chunk.append(pack(0, 0, 0, *a[j], *b[j], *b[k], 0))
                chunk.append(pack(0, 0, 0, *a[j], *b[k], *a[k], 0))
            out.write(b"".join(chunk))
    return 2 * along * around


def timed(args, env=None):
    """Runs a process; returns (seconds, stdout)."""
    start = time.perf_counter()
    child = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
    out, err = child.communicate()
    seconds = time.perf_counter() - start
    if child.returncode != 0:
        sys.exit("%s failed (%d): %s" % (args[0], child.returncode, err.strip()[-800:]))
    return seconds, out


def kovcapture(binary, model, size, fmt, output, extra=()):
    # No feature edges: VTK draws none, and the pictures compared are the same.
    args = [binary, "--model", model, "--window", "%dx%d" % WINDOW, "--size", "%dx%d" % size,
            "--format", fmt, "--edges", "off", "--json", "-o", output] + list(extra)
    seconds, out = timed(args)
    report = json.loads(out.strip().splitlines()[-1])
    return seconds, report


def vtk_worker(model, output, scale, samples=4, level=6):
    """VTK's whole job in its own process, so that its peak resident size is VTK's alone."""
    import resource
    import vtk

    start = time.perf_counter()
    reader = vtk.vtkSTLReader()
    reader.SetFileName(model)
    reader.Update()
    read = time.perf_counter() - start
    _, window = offscreen_view(vtk, reader.GetOutputPort(), WINDOW, samples)
    grab_start = time.perf_counter()
    grab = vtk.vtkWindowToImageFilter()
    grab.SetInput(window)
    grab.SetScale(scale)
    grab.SetInputBufferTypeToRGB()
    grab.ReadFrontBufferOff()
    grab.Update()
    grabbed = time.perf_counter() - grab_start
    write_start = time.perf_counter()
    writer = vtk.vtkPNGWriter()
    writer.SetCompressionLevel(level)
    writer.SetFileName(output)
    writer.SetInputConnection(grab.GetOutputPort())
    writer.Write()
    written = time.perf_counter() - write_start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    print(json.dumps({"read": read, "grab": grabbed, "write": written, "peak_rss_mib": peak}))


def run_vtk(model, output, scale):
    args = [sys.executable, os.path.abspath(__file__), "--vtk-worker", model, "--output", output,
            "--scale", str(scale)]
    seconds, out = timed(args)
    return seconds, json.loads(out.strip().splitlines()[-1])


class Tiff:
    """Strips of a TIFF read through libtiff itself (ctypes): a region of a poster far larger
    than memory without reading the rest."""

    def __init__(self, path):
        name = ctypes.util.find_library("tiff") or "libtiff.so.6"
        self.lib = ctypes.CDLL(name)
        self.lib.TIFFOpen.restype = ctypes.c_void_p
        self.lib.TIFFOpen.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self.lib.TIFFStripSize.restype = ctypes.c_int64
        self.lib.TIFFStripSize.argtypes = [ctypes.c_void_p]
        self.lib.TIFFReadEncodedStrip.restype = ctypes.c_int64
        self.lib.TIFFReadEncodedStrip.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p, ctypes.c_int64]
        self.lib.TIFFGetField.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p]
        self.lib.TIFFClose.argtypes = [ctypes.c_void_p]
        self.handle = self.lib.TIFFOpen(path.encode(), b"r")
        if not self.handle:
            sys.exit("libtiff cannot open " + path)
        self.width = self._u32(256)
        self.height = self._u32(257)
        self.rows = self._u32(278)
        self.channels = self._u16(277)

    def _u32(self, tag):
        v = ctypes.c_uint32(0)
        self.lib.TIFFGetField(self.handle, tag, ctypes.byref(v))
        return v.value

    def _u16(self, tag):
        v = ctypes.c_uint16(0)
        self.lib.TIFFGetField(self.handle, tag, ctypes.byref(v))
        return v.value

    def region(self, x0, y0, w, h):
        """Rows y0..y0+h (top first) and columns x0..x0+w as bytes."""
        size = self.lib.TIFFStripSize(self.handle)
        buffer = ctypes.create_string_buffer(size)
        row_bytes = self.width * self.channels
        out = []
        strip = -1
        for y in range(y0, y0 + h):
            if y // self.rows != strip:
                strip = y // self.rows
                if self.lib.TIFFReadEncodedStrip(self.handle, strip, buffer, size) < 0:
                    sys.exit("libtiff cannot read strip %d" % strip)
            at = (y % self.rows) * row_bytes
            out.append(buffer.raw[at + x0 * self.channels: at + (x0 + w) * self.channels])
        return b"".join(out)

    def close(self):
        self.lib.TIFFClose(self.handle)


def png_pixels(path):
    from PIL import Image
    Image.MAX_IMAGE_PIXELS = None
    with Image.open(path) as im:
        return im.size, im.tobytes()


def bench_knot(args, work, report):
    model = os.path.join(work, "knot.stl")
    triangles = knot_stl(model, 1000000)
    scale = 12
    size = (WINDOW[0] * scale, WINDOW[1] * scale)
    ours, theirs = [], []
    for _ in range(max(1, args.repeat)):
        ours.append(kovcapture(args.kovcapture, model, size, "rgb", os.path.join(work, "knot.png"),
                               ["--samples", "4", "--compression", "6"]))
        theirs.append(run_vtk(model, os.path.join(work, "knot-vtk.png"), scale))
    # The run of the median wall time on each side.
    k_seconds, k = sorted(ours, key=lambda r: r[0])[len(ours) // 2]
    v_seconds, v = sorted(theirs, key=lambda r: r[0])[len(theirs) // 2]
    report.append("knot: %d triangles, binary STL, %dx%d RGB to PNG, whole process" % (triangles, size[0], size[1]))
    report.append("  %-12s %8s %8s %8s %8s %10s" % ("", "wall s", "read s", "grab s", "write s", "peak MiB"))
    report.append("  %-12s %8.2f %8.2f %8.2f %8.2f %10.0f" % ("kovcapture", k_seconds, k["read_seconds"],
                                                            k["grab_seconds"], k["write_seconds"], k["peak_rss_mib"]))
    report.append("  %-12s %8.2f %8.2f %8.2f %8.2f %10.0f" % ("VTK 9.1", v_seconds, v["read"], v["grab"],
                                                            v["write"], v["peak_rss_mib"]))
    report.append("  wall min kovcapture %.2f, VTK %.2f; medians above (%d runs each, in turn)" %
                  (min(r[0] for r in ours), min(r[0] for r in theirs), len(ours)))
    report.append("  time ratio of medians kovcapture/VTK %.3f (goal <= 0.15), memory ratio %.2f (goal <= 1)" %
                  (k_seconds / v_seconds, k["peak_rss_mib"] / v["peak_rss_mib"]))
    if args.keep:
        for name in ("knot.png", "knot-vtk.png"):
            shutil.copy(os.path.join(work, name), os.path.join(args.keep, name))
    for name in ("knot.png", "knot-vtk.png"):
        os.remove(os.path.join(work, name))
    return model


def bench_png_bmp(args, work, model, report):
    size = (30000, 24000)
    rows = []
    for extension in ("bmp", "png"):
        out = os.path.join(work, "big." + extension)
        seconds, k = kovcapture(args.kovcapture, model, size, "rgb", out)
        rows.append((extension, seconds, k, os.path.getsize(out)))
        os.remove(out)
    report.append("png-bmp: %dx%d RGB, whole process" % size)
    for extension, seconds, k, size_bytes in rows:
        report.append("  %-4s wall %7.2f s  grab %6.2f s  write %6.2f s  peak %6.0f MiB  file %8.1f MiB" %
                      (extension, seconds, k["grab_seconds"], k["write_seconds"], k["peak_rss_mib"],
                       size_bytes / 2.0 ** 20))
    report.append("  PNG / BMP whole-process time %.3f (goal <= 1.3)" % (rows[1][1] / rows[0][1]))


def bench_poster(args, work, model, report):
    size = (60000, 48000)
    out = os.path.join(work, "poster.tif")
    seconds, k = kovcapture(args.kovcapture, model, size, "rgb", out)
    info = subprocess.run(["tiffinfo", out], capture_output=True, text=True)
    with open(out, "rb") as f:
        big = f.read(4) in (b"II+\0", b"MM\0+")  # BigTIFF's version 43
    report.append("poster: %dx%d RGB (%.1f GB of pixels) to TIFF as the tiles come" %
                  (size[0], size[1], size[0] * size[1] * 3 / 1e9))
    report.append("  wall %.1f s, grab %.1f s, write %.1f s, peak %.0f MiB (goal <= 1536), file %.1f MiB" %
                  (seconds, k["grab_seconds"], k["write_seconds"], k["peak_rss_mib"], os.path.getsize(out) / 2.0 ** 20))
    report.append("  tiffinfo exit %d%s" % (info.returncode, ", BigTIFF" if big else ""))
    # A 10 x 10 window-pixel area of the middle, captured alone at the same scale (60 x).
    area = (500, 400, 510, 410)
    scale = size[0] // WINDOW[0]
    w, h = (area[2] - area[0]) * scale, (area[3] - area[1]) * scale
    part = os.path.join(work, "area.png")
    kovcapture(args.kovcapture, model, (w, h), "rgb", part, ["--viewport", "%d,%d,%d,%d" % area])
    tiff = Tiff(out)
    region = tiff.region(area[0] * scale, area[1] * scale, w, h)
    tiff.close()
    (pw, ph), pixels = png_pixels(part)
    assert (pw, ph) == (w, h)
    differences = [abs(a - b) for a, b in zip(region, pixels)]
    equal = sum(1 for d in differences if d == 0) / len(differences)
    report.append("  region %dx%d at (%d, %d) against a capture of that area: %.4f%% of samples equal, "
                  "mean difference %.4f, largest %d" % (w, h, area[0] * scale, area[1] * scale, 100 * equal,
                                                      sum(differences) / len(differences), max(differences)))
    os.remove(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kovcapture", default=os.path.join(os.path.dirname(__file__), "..", "build", "bin", "kovcapture"))
    parser.add_argument("--only", default="knot,png-bmp,poster")
    parser.add_argument("--workdir", default=None)
    parser.add_argument("--keep", metavar="DIR")
    parser.add_argument("--repeat", type=int, default=3, help="runs of each side of knot, in turn")
    parser.add_argument("--vtk-worker", metavar="STL", help=argparse.SUPPRESS)
    parser.add_argument("--output", help=argparse.SUPPRESS)
    parser.add_argument("--scale", type=int, default=12, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.vtk_worker:
        vtk_worker(args.vtk_worker, args.output, args.scale)
        return
    run_with_display(args.kovcapture)
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
    only = set(args.only.split(","))
    report = []
    with tempfile.TemporaryDirectory(prefix="whole-job-", dir=args.workdir) as work:
        model = os.path.join(work, "knot.stl")
        if "knot" in only:
            bench_knot(args, work, report)
        else:
            knot_stl(model, 1000000)
        if "png-bmp" in only:
            bench_png_bmp(args, work, model, report)
        if "poster" in only:
            bench_poster(args, work, model, report)
    print("\n".join(report))


if __name__ == "__main__":
    main()
