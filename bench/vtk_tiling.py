#!/usr/bin/env python3
"""Tiled rendering of one large picture: kovcapture against VTK's own tiled render.

Both draw the same terrain (a binary STL written here, about 200,000 triangles) from a
1000 x 800 window into a picture of --size pixels, VTK with vtkRenderLargeImage (whole
window-sized tiles, magnification = size / window), kovcapture through the tiling library.
Times are of the grab (kovcapture's grab_seconds, which holds its first draw and the scene's
upload; VTK's first render of the window, which holds its upload, and its
vtkRenderLargeImage.Update): the sides run in turn, --repeat times, min and median; memory is
each process's peak resident size. --samples N draws both
with N samples a pixel (multisampled targets; 1, the default, none), so that running it at 1
and at 4 gives the price of anti-aliasing on each side. kovcapture draws no feature edges
here, as VTK draws none.

VTK's Debian build draws through GLX: without a display the script runs itself again under
xvfb-run (Debian packages python3-vtk9, xvfb, xauth; scripts/install-deps.sh --bench).

    bench/vtk_tiling.py --kovcapture build/bin/kovcapture [--size 8000x6400] [--repeat 3] [--samples 4]
"""
import argparse
import json
import math
import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import time

from vtk_view import offscreen_view, run_with_display

WINDOW = (1000, 800)


def height(x, y):
    return 6.0 * math.sin(0.11 * x) * math.cos(0.07 * y) + 2.0 * math.sin(0.5 * x + 0.3 * y)


def write_terrain_stl(path, triangles):
    """A smooth terrain of about `triangles` triangles, 100 units across, z up."""
    side = max(1, round(math.sqrt(triangles / 2)))
    step = 100.0 / side
    z = [[height(i * step - 50.0, j * step - 50.0) for i in range(side + 1)] for j in range(side + 1)]
    with open(path, "wb") as out:
        out.write(b"terrain".ljust(80, b"\0"))
        out.write(struct.pack("<I", 2 * side * side))
        for j in range(side):
            for i in range(side):
                p = [(i * step - 50.0, j * step - 50.0, z[j][i]),
                     ((i + 1) * step - 50.0, j * step - 50.0, z[j][i + 1]),
                     ((i + 1) * step - 50.0, (j + 1) * step - 50.0, z[j + 1][i + 1]),
                     (i * step - 50.0, (j + 1) * step - 50.0, z[j + 1][i])]
                for a, b, c in ((p[0], p[1], p[2]), (p[0], p[2], p[3])):
                    out.write(struct.pack("<12fH", 0, 0, 0, *a, *b, *c, 0))
    return 2 * side * side


def run_kovcapture(binary, model, size, multithread, samples, workdir):
    args = [binary, "--model", model, "--window", "%dx%d" % WINDOW, "--size", "%dx%d" % size,
            "--samples", str(samples), "--edges", "off", "--json", "-o", os.path.join(workdir, "kovcapture.png")]
    if multithread:
        args.append("--multithread")
    done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("kovcapture failed (%d): %s" % (done.returncode, done.stderr.strip()))
    report = json.loads(done.stdout)
    return report["grab_seconds"], report["peak_rss_mib"], report["columns"] * report["rows"]


def vtk_worker(model, size, samples, keep):
    """Runs in its own process so that its peak resident size is VTK's alone."""
    import vtk

    magnification = size[0] // WINDOW[0]
    if magnification * WINDOW[0] != size[0] or magnification * WINDOW[1] != size[1]:
        sys.exit("vtkRenderLargeImage magnifies by whole factors: --size must be k x %dx%d" % WINDOW)
    reader = vtk.vtkSTLReader()
    reader.SetFileName(model)
    normals = vtk.vtkPolyDataNormals()
    normals.SetInputConnection(reader.GetOutputPort())
    # The window must outlive the grab: the renderer does not keep it alive.
    normals.Update()
    start = time.perf_counter()
    renderer, window = offscreen_view(vtk, normals.GetOutputPort(), WINDOW, samples)
    large = vtk.vtkRenderLargeImage()
    large.SetInput(renderer)
    large.SetMagnification(magnification)
    large.Update()
    seconds = time.perf_counter() - start
    if keep:
        writer = vtk.vtkPNGWriter()
        writer.SetFileName(keep)
        writer.SetInputConnection(large.GetOutputPort())
        writer.Write()
    peak_mib = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    print(json.dumps({"seconds": seconds, "peak_rss_mib": peak_mib, "tiles": magnification * magnification}))


def run_vtk(model, size, samples, keep):
    args = [sys.executable, os.path.abspath(__file__), "--vtk-worker", model, "--size", "%dx%d" % size,
            "--samples", str(samples)]
    if keep:
        args += ["--keep", keep]
    done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("the VTK render failed (%d): %s" % (done.returncode, done.stderr.strip()[-800:]))
    report = json.loads(done.stdout.strip().splitlines()[-1])
    return report["seconds"], report["peak_rss_mib"], report["tiles"]


def parse_size(text):
    try:
        w, h = (int(v) for v in text.split("x"))
    except ValueError:
        raise argparse.ArgumentTypeError("'%s' is not WIDTHxHEIGHT" % text)
    if w < 1 or h < 1:
        raise argparse.ArgumentTypeError("'%s' has a side below 1" % text)
    return (w, h)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kovcapture", default=os.path.join(os.path.dirname(__file__), "..", "build", "bin", "kovcapture"))
    parser.add_argument("--size", type=parse_size, default=(8000, 6400))
    parser.add_argument("--triangles", type=int, default=200000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--samples", type=int, choices=(1, 2, 4, 8), default=1)
    parser.add_argument("--keep", metavar="DIR", help="keep both pictures in DIR")
    parser.add_argument("--vtk-worker", metavar="STL", help=argparse.SUPPRESS)
    args = parser.parse_args()

    if args.vtk_worker:
        vtk_worker(args.vtk_worker, args.size, args.samples, args.keep)
        return
    run_with_display(args.kovcapture)

    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="vtk-tiling-") as workdir:
        model = os.path.join(workdir, "terrain.stl")
        count = write_terrain_stl(model, args.triangles)
        sides = (
            ("kovcapture", lambda: run_kovcapture(args.kovcapture, model, args.size, False, args.samples, workdir)),
            ("kovcapture --multithread",
             lambda: run_kovcapture(args.kovcapture, model, args.size, True, args.samples, workdir)),
            ("VTK vtkRenderLargeImage", lambda: run_vtk(model, args.size, args.samples,
                                                        os.path.join(args.keep, "vtk.png") if args.keep else None)),
        )
        runs = [[] for _ in sides]
        for _ in range(max(1, args.repeat)):
            for i, (_, runner) in enumerate(sides):
                runs[i].append(runner())
        rows = []
        for (name, _), side in zip(sides, runs):
            seconds = sorted(r[0] for r in side)
            rows.append((name, seconds[0], seconds[len(seconds) // 2], max(r[1] for r in side), side[0][2]))
        if args.keep:
            shutil.copy(os.path.join(workdir, "kovcapture.png"), os.path.join(args.keep, "kovcapture.png"))

    megapixels = args.size[0] * args.size[1] / 1e6
    print("%d triangles, %dx%d from a %dx%d window (%.1f Mpix), %d sample(s) a pixel, %d runs of each in turn" %
          (count, args.size[0], args.size[1], WINDOW[0], WINDOW[1], megapixels, args.samples, args.repeat))
    print("%-26s %10s %10s %10s %8s %14s %12s" %
          ("renderer", "min s", "median s", "Mpix/s", "tiles", "peak RSS MiB", "vs VTK"))
    vtk_median = rows[-1][2]
    for name, fastest, median, peak, tiles in rows:
        print("%-26s %10.3f %10.3f %10.1f %8d %14.1f %12.3f" %
              (name, fastest, median, megapixels / median, tiles, peak, median / vtk_median))


if __name__ == "__main__":
    main()
