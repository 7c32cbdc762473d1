#!/usr/bin/env python3
"""The Python module's whole job against kovcapture's, in the same run.

    /usr/bin/python3 bench/python_whole_job.py --kovcapture build/bin/kovcapture \
        --module-dir build/python [--rounds 5] [--size 12000x9600] [--keep DIR]

The 1,000,000-triangle knot of whole_job.py (binary STL) to a 12000 x 9600 TIFF, streamed,
in the same 1000 x 800 window without feature edges, 4 samples a pixel, deflate level 6:
- kovcapture --model knot.stl ... -o tool.tif, a process of its own;
- python3 -c "import kovvistiling; kovvistiling.open(...).write(...)", a process of its own
  (the interpreter's start and the module's import counted).
The two run in turn, --rounds times (the first in one round last in the next); the table gives
the median wall time of each and their ratio, which must stay within 1.1 (and, less troubled by
the other work of a shared machine, the median CPU time of each and their ratio). Then once: the same
picture captured into a NumPy array by the module, and both files and the array compared pixel
for pixel (they must be equal).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from whole_job import knot_stl  # noqa: E402

WINDOW = (1000, 800)
LIMIT = 1.1


def timed(args, env=None):
    """Wall and CPU seconds (user + system) of one process."""
    start = time.perf_counter()
    with tempfile.TemporaryFile() as errors:
        process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=errors, env=env)
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        if process.returncode != 0:
            errors.seek(0)
            sys.exit("%s failed (%d): %s" % (" ".join(args[:3]), process.returncode,
                                             errors.read().decode(errors="replace").strip()[-800:]))
    return seconds, usage.ru_utime + usage.ru_stime


def python_job(model, size, out):
    return ("import kovvistiling\n"
            "scene = kovvistiling.open(%r, window=%r, edges='off', samples=4, compression=6)\n"
            "scene.write(%r, size=%r)\n" % (model, WINDOW, out, size))


def pixels(path):
    from PIL import Image
    import numpy
    Image.MAX_IMAGE_PIXELS = None
    with Image.open(path) as image:
        return numpy.asarray(image)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kovcapture", required=True)
    parser.add_argument("--module-dir", required=True, help="the folder of the built module (build/python)")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--size", default="12000x9600")
    parser.add_argument("--keep", help="keep the knot and the pictures in this folder")
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))
    folder = args.keep or tempfile.mkdtemp(prefix="kov-python-bench-")
    os.makedirs(folder, exist_ok=True)
    model = os.path.join(folder, "knot.stl")
    if not os.path.exists(model):
        triangles = knot_stl(model, 1000000)
        print("knot: %d triangles, %.1f MiB" % (triangles, os.path.getsize(model) / 2**20))
    env = dict(os.environ, PYTHONPATH=os.path.abspath(args.module_dir))
    tool_out, module_out = os.path.join(folder, "tool.tif"), os.path.join(folder, "module.tif")
    tool = [args.kovcapture, "--model", model, "--window", "%dx%d" % WINDOW, "--edges", "off", "--samples", "4",
            "--compression", "6", "--size", args.size, "-o", tool_out]
    module = [sys.executable, "-c", python_job(model, (width, height), module_out)]
    tool_times, module_times, tool_cpu, module_cpu = [], [], [], []
    try:
        for r in range(args.rounds):
            order = [(tool, tool_times, tool_cpu), (module, module_times, module_cpu)]
            for command, times, cpu in order if r % 2 == 0 else reversed(order):
                wall, used = timed(command, env)
                times.append(wall)
                cpu.append(used)
        sys.path.insert(0, env["PYTHONPATH"])
        import numpy
        import kovvistiling
        scene = kovvistiling.open(model, window=WINDOW, edges="off", samples=4)
        array = numpy.asarray(scene.capture(size=(width, height)))
        expected = pixels(tool_out)
        equal = numpy.array_equal(expected, pixels(module_out)) and numpy.array_equal(expected, array)
    finally:
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)
    t, m = statistics.median(tool_times), statistics.median(module_times)
    print("knot to a %s TIFF, %d rounds alternated, wall time of each process:" % (args.size, args.rounds))
    tc, mc = statistics.median(tool_cpu), statistics.median(module_cpu)
    print("  kovcapture      median %6.2f s  (min %.2f), CPU median %6.2f s" % (t, min(tool_times), tc))
    print("  python module   median %6.2f s  (min %.2f), CPU median %6.2f s" % (m, min(module_times), mc))
    print("  ratio           %6.3f  (at most %.1f wanted), CPU %.3f" % (m / t, LIMIT, mc / tc))
    print("  pixels equal    %s (both TIFFs and the NumPy array)" % ("yes" if equal else "NO"))
    ok = m / t <= LIMIT and equal
    print("  verdict         %s" % ("pass" if ok else "FAIL"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
