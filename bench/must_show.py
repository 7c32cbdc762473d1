#!/usr/bin/env python3
"""The grab's speed table: every figure of the speed goals, measured side by side in one run.

    bench/must_show.py [--kovcapture build/bin/kovcapture] [--repeat 3] [--only grab,modes,...]

Rows (each run alternates the two sides; min and median of --repeat runs; ratios are of medians):

grab      the grab alone, 12000 x 9600 from a 1000 x 800 window, at 1 and 4 samples, for the
          knot (1,000,000 triangles) and the bunny (a 70,000-triangle closed blob made here):
          kovcapture's grab_seconds (composed in memory, written as BMP afterwards, outside the
          time) against VTK's first render plus vtkRenderLargeImage.Update. Both sides count
          their first draw of the model, upload included, and nothing else.
modes     the knot grabbed as one tile (1000 x 800) and a 20-triangle scene at 12000 x 9600,
          each through the offscreen support against --mode window.
job       the whole job, knot STL to a 12000 x 9600 RGB PNG, process wall time: kovcapture
          against VTK (vtkSTLReader, vtkRenderLargeImage, vtkPNGWriter), both at 4 samples and
          PNG level 6; then both pinned to two cores (taskset -c 0,1; --cores picks others, for
          a machine whose first cores are busy). Each row's note gives both sides' peak memory.
viewport  a quarter --viewport (500 x 400 of the window) at 6000 x 4800 against the whole
          window at 6000 x 4800 (the same pixels), and the peak memory of a 2 x 2-pixel
          viewport captured at 1000 x 800.

The machine's load is printed with the table: the ratios, not the seconds, are the result.
VTK draws through GLX: without a display the script runs itself again under xvfb-run
(scripts/install-deps.sh --bench).
"""
import argparse
import json
import math
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time

from vtk_view import offscreen_view, run_with_display
from whole_job import knot_stl

WINDOW = (1000, 800)
POSTER = (12000, 9600)


def blob_stl(path, triangles):
    """A closed, bumpy sphere of about `triangles` triangles (zero facet normals)."""
    rings = max(4, int(math.sqrt(triangles / 2)))
    around = max(4, triangles // (2 * rings))

    def point(i, j):
        theta = math.pi * i / rings
        phi = 2 * math.pi * j / around
        r = 1.0 + 0.08 * math.sin(5 * theta) * math.cos(7 * phi) + 0.03 * math.sin(17 * phi + 3 * theta)
        return (r * math.sin(theta) * math.cos(phi), r * math.sin(theta) * math.sin(phi), r * math.cos(theta))

    grid = [[point(i, j) for j in range(around)] for i in range(rings + 1)]
    pack = struct.Struct("<12fH").pack
    count = 0
    with open(path, "wb") as out:
        out.write(b"blob".ljust(80, b"\0"))
        out.write(struct.pack("<I", 0))
        for i in range(rings):
            chunk = []
            for j in range(around):
                k = (j + 1) % around
                a, b, c, d = grid[i][j], grid[i + 1][j], grid[i + 1][k], grid[i][k]
                if i > 0:
                    chunk.append(pack(0, 0, 0, *a, *b, *c, 0))
                    count += 1
                if i < rings - 1:
                    chunk.append(pack(0, 0, 0, *a, *c, *d, 0))
                    count += 1
            out.write(b"".join(chunk))
        out.seek(80)
        out.write(struct.pack("<I", count))
    return count


def run(args, env=None):
    """Runs a process; returns (wall seconds, its last stdout line as JSON)."""
    start = time.perf_counter()
    done = subprocess.run(args, capture_output=True, text=True, env=env)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("%s failed (%d): %s" % (" ".join(args[:3]), done.returncode, done.stderr.strip()[-800:]))
    lines = done.stdout.strip().splitlines()
    return seconds, json.loads(lines[-1]) if lines else {}


def kovcapture(binary, model, size, output, samples, extra=(), pin=None):
    args = ([] if not pin else ["taskset", "-c", pin]) + [
        binary, "--window", "%dx%d" % WINDOW, "--size", "%dx%d" % size, "--samples", str(samples),
        "--edges", "off", "--json", "-o", output] + list(extra)
    if model:
        args += ["--model", model]
    seconds, report = run(args)
    if os.path.exists(output):
        os.remove(output)
    return seconds, report


def vtk_worker(args):
    """VTK in a process of its own: the grab (first render counted) or the whole job."""
    import resource
    import vtk

    start = time.perf_counter()
    reader = vtk.vtkSTLReader()
    reader.SetFileName(args.vtk_worker)
    port = reader.GetOutputPort()
    if not args.output:
        # Smooth normals for the grab, made before its time starts; the whole job draws the
        # facets as read, which VTK shades flat by itself, and counts nothing it need not do.
        normals = vtk.vtkPolyDataNormals()
        normals.SetInputConnection(port)
        normals.Update()
        port = normals.GetOutputPort()
    reader.Update()
    grab_start = time.perf_counter()
    # The window must outlive the grab: the renderer does not keep it alive.
    renderer, window = offscreen_view(vtk, port, WINDOW, args.samples)
    large = vtk.vtkRenderLargeImage()
    large.SetInput(renderer)
    large.SetMagnification(POSTER[0] // WINDOW[0])
    large.Update()
    grab = time.perf_counter() - grab_start
    if args.output:
        writer = vtk.vtkPNGWriter()
        writer.SetCompressionLevel(args.level)
        writer.SetFileName(args.output)
        writer.SetInputConnection(large.GetOutputPort())
        writer.Write()
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    print(json.dumps({"grab": grab, "total": time.perf_counter() - start, "peak_rss_mib": peak}))


def vtk(model, samples, output=None, level=6, pin=None):
    args = ([] if not pin else ["taskset", "-c", pin]) + [
        sys.executable, os.path.abspath(__file__), "--vtk-worker", model, "--samples", str(samples),
        "--level", str(level)]
    if output:
        args += ["--output", output]
    seconds, report = run(args)
    if output and os.path.exists(output):
        os.remove(output)
    return seconds, report


def alternate(repeat, sides):
    """Runs each side once per round, in turn; returns the lists of figures."""
    figures = [[] for _ in sides]
    for _ in range(repeat):
        for i, side in enumerate(sides):
            figures[i].append(side())
    return figures


class Table:
    def __init__(self):
        self.rows = []

    def add(self, name, ours, theirs, goal, against):
        mine, other = statistics.median(ours), statistics.median(theirs)
        ratio = mine / other
        met = "yes" if ratio <= goal else "NO"
        self.rows.append((name, min(ours), mine, min(theirs), other, ratio, goal, against, met))
        print("  %-44s %7.3f %7.3f | %7.3f %7.3f | %6.3f <= %.2f %s" % (self.rows[-1][:7] + (met,)), flush=True)

    def note(self, text):
        self.rows.append((text,))
        print("  " + text, flush=True)

    def print(self):
        print()
        print("%-46s %15s   %15s   %6s %6s %4s" % ("", "ours min  med", "other min  med", "ratio", "goal", "met"))
        for row in self.rows:
            if len(row) == 1:
                print(row[0])
                continue
            name, omin, omed, tmin, tmed, ratio, goal, against, met = row
            print("%-46s %7.3f %7.3f   %7.3f %7.3f   %6.3f %6.2f %4s   (against %s)" %
                  (name, omin, omed, tmin, tmed, ratio, goal, met, against))


def bench_grab(args, work, models, table):
    out = os.path.join(work, "grab.bmp")
    for name, model in models:
        for samples in (1, 4):
            ours, theirs = alternate(args.repeat, (
                lambda: kovcapture(args.kovcapture, model, POSTER, out, samples)[1]["grab_seconds"],
                lambda: vtk(model, samples)[1]["grab"]))
            table.add("grab %s 12000x9600, %d sample%s" % (name, samples, "s" if samples > 1 else ""),
                      ours, theirs, 0.35, "VTK")


def bench_modes(args, work, knot, table):
    out = os.path.join(work, "mode.bmp")

    def grab(model, size, mode, extra=()):
        return lambda: kovcapture(args.kovcapture, model, size, out, 4,
                                  ["--mode", mode] + list(extra))[1]["grab_seconds"]

    for name, model, size, extra, goal in (("one-tile grab knot 1000x800", knot, WINDOW, (), 1.1),
                                           ("20 triangles 12000x9600", None, POSTER,
                                            ("--demo-mesh", "20"), 1.2)):
        offscreen, window = alternate(args.repeat, (grab(model, size, "offscreen", extra),
                                                    grab(model, size, "window", extra)))
        table.add(name + ", offscreen", offscreen, window, goal, "--mode window")


def bench_job(args, work, knot, table):
    out = os.path.join(work, "job.png")
    for pin in (None, args.cores):
        peaks = ([], [])

        def side(run, peak):
            seconds, report = run()
            peak.append(report["peak_rss_mib"])
            return seconds

        ours, theirs = alternate(args.repeat, (
            lambda: side(lambda: kovcapture(args.kovcapture, knot, POSTER, out, 4,
                                            ["--format", "rgb", "--compression", "6"], pin), peaks[0]),
            lambda: side(lambda: vtk(knot, 4, out, 6, pin), peaks[1])))
        name = "whole job knot to PNG" + (", taskset -c " + pin if pin else "")
        table.add(name, ours, theirs, 0.30 if pin else 0.15, "VTK")
        table.note("%s: peak %.0f MiB against VTK's %.0f (medians)" %
                   (name, statistics.median(peaks[0]), statistics.median(peaks[1])))


def bench_viewport(args, work, knot, table):
    out = os.path.join(work, "viewport.bmp")
    size = (6000, 4800)
    quarter, whole = alternate(args.repeat, (
        lambda: kovcapture(args.kovcapture, knot, size, out, 4, ["--viewport", "250,200,750,600"])[1]["grab_seconds"],
        lambda: kovcapture(args.kovcapture, knot, size, out, 4)[1]["grab_seconds"]))
    table.add("quarter viewport 6000x4800", quarter, whole, 1.1, "whole window 6000x4800")
    _, tiny = kovcapture(args.kovcapture, knot, WINDOW, out, 4, ["--viewport", "499,399,501,401"])
    table.note("2x2-pixel viewport at 1000x800: peak %.0f MiB (goal < 400), %d tiles" %
               (tiny["peak_rss_mib"], tiny["columns"] * tiny["rows"]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kovcapture", default=os.path.join(os.path.dirname(__file__), "..", "build", "bin", "kovcapture"))
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--only", default="grab,modes,job,viewport")
    parser.add_argument("--cores", default="0,1", help="the two cores of the pinned whole job (taskset -c)")
    parser.add_argument("--workdir", default=None)
    parser.add_argument("--vtk-worker", metavar="STL", help=argparse.SUPPRESS)
    parser.add_argument("--samples", type=int, default=4, help=argparse.SUPPRESS)
    parser.add_argument("--level", type=int, default=6, help=argparse.SUPPRESS)
    parser.add_argument("--output", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.vtk_worker:
        vtk_worker(args)
        return
    run_with_display(args.kovcapture)
    args.kovcapture = os.path.abspath(args.kovcapture)
    only = set(args.only.split(","))
    table = Table()
    load = os.getloadavg()
    with tempfile.TemporaryDirectory(prefix="must-show-", dir=args.workdir) as work:
        knot = os.path.join(work, "knot.stl")
        bunny = os.path.join(work, "bunny.stl")
        table.note("knot %d triangles, bunny %d triangles; %d cores, load %.1f %.1f %.1f at the start" %
                   (knot_stl(knot, 1000000), blob_stl(bunny, 70000), os.cpu_count(), *load))
        if "grab" in only:
            bench_grab(args, work, (("knot", knot), ("bunny", bunny)), table)
        if "modes" in only:
            bench_modes(args, work, knot, table)
        if "job" in only:
            bench_job(args, work, knot, table)
        if "viewport" in only:
            bench_viewport(args, work, knot, table)
    table.note("load %.1f %.1f %.1f at the end" % os.getloadavg())
    table.print()


if __name__ == "__main__":
    main()
