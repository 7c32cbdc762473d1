#!/usr/bin/env python3
"""A STEP assembly of about 2 MB read, meshed and drawn as a 12000x9600 poster: kovcapture against
OCCT's own viewer harness, DRAWEXE (Debian's occt-draw), in the same run.

    bench/cad_vs_drawexe.py --kovcapture build/bin/kovcapture --fixture build/bin/kov_cad_fixture \
        [--rounds 3] [--size 12000x9600] [--parts 54] [--keep DIR] [--cpus 0-7]

The assembly is made first with the fixture tool (OCCT's modelling API and STEP writer): `--parts`
parts of their own (holed plates with rounded edges, rings, housings), each placed twice, in
their colours. Each round runs both, in turns (the machine is noisy), as whole processes:

- kovcapture --model rack.stp --size WxH -o kov.png: reading, meshing for the poster's
  magnification (chordal deflection half an output pixel), the tiled grab and the PNG written
  as the tiles come;
- DRAWEXE: ReadStep into an XCAF document, XDisplay shaded (meshed with the default
  deflection of its presentations), vfit, vdump at the same size into a PNG, under an X server
  of the script's own (Xvfb), which DRAWEXE needs for its view.

DRAWEXE's default picture has one sample per pixel and no edge lines, where kovcapture's has four
samples and the parts' B-rep edges; so each round also runs kovcapture with `--samples 1 --edges
off`, the same kind of picture (like with like). Both sides keep their own meshing rule:
kovcapture's chordal deflection of half an output pixel at the poster's magnification, DRAWEXE's
default (a deviation coefficient of 0.001 of the shape's size and 20 degrees), far coarser.

The table gives the median wall time, CPU time and peak resident memory of each and the time
ratios; the goal is kovcapture at most half DRAWEXE's time. Needs occt-draw and libocct-draw-dev
(`scripts/install-deps.sh --bench`) and Xvfb.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

DRAW_SCRIPT = """pload XDE VISUALIZATION MODELING
ReadStep D {model}
vinit View1 -width 1000 -height 800
XDisplay -dispMode 1 D
vfit
vdump {output} -width {width} -height {height}
exit
"""


def timed(args, env=None):
    """Wall seconds, CPU seconds (user and system) and peak resident MiB of a whole process (its
    own rusage)."""
    start = time.perf_counter()
    child = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    out, err = child.stdout.read().decode(errors="replace"), child.stderr.read().decode(errors="replace")
    child.stdout.close()
    child.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed: %s" % (args[0], (err or out).strip()[-800:]))
    return seconds, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0, out + err


def start_display():
    for number in range(90, 140):
        if os.path.exists("/tmp/.X%d-lock" % number):
            continue
        server = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        if server.poll() is None:
            return server, ":%d" % number
    sys.exit("no free X display for DRAWEXE")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kovcapture", required=True)
    parser.add_argument("--fixture", required=True, help="kov_cad_fixture, built with the tests")
    parser.add_argument("--drawexe", default=shutil.which("occt-draw") or "occt-draw")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--size", default="12000x9600")
    parser.add_argument("--parts", type=int, default=54)
    parser.add_argument("--keep", help="leave the STEP file and the pictures in this folder")
    parser.add_argument("--cpus", help="run both sides on these cores only (taskset -c LIST), e.g. 0-7")
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))

    folder = args.keep or tempfile.mkdtemp(prefix="cad-bench-")
    os.makedirs(folder, exist_ok=True)
    model = os.path.join(folder, "rack.stp")
    subprocess.run([args.fixture, "big", model, "MM", str(args.parts)], check=True)
    script = os.path.join(folder, "draw.tcl")
    with open(script, "w") as out:
        out.write(DRAW_SCRIPT.format(model=model, output=os.path.join(folder, "draw.png"), width=width,
                                     height=height))
    server, display = start_display()
    env = dict(os.environ, DISPLAY=display)
    ours = [args.kovcapture, "--model", model, "--size", args.size, "-o", os.path.join(folder, "kov.png")]
    commands = [("kovcapture", ours), ("kov plain", ours + ["--samples", "1", "--edges", "off"]),
                ("DRAWEXE", [args.drawexe, "-b", "-f", script])]
    if args.cpus:
        commands = [(name, ["taskset", "-c", args.cpus] + command) for name, command in commands]
    runs = {name: [] for name, _ in commands}
    try:
        for round_ in range(args.rounds):
            order = commands if round_ % 2 == 0 else commands[::-1]
            for name, command in order:
                seconds, cpu, mib, _ = timed(command, env)
                runs[name].append((seconds, cpu, mib))
                print("round %d %-10s %7.2f s %7.2f s CPU %8.0f MiB" % (round_ + 1, name, seconds, cpu, mib),
                      flush=True)
    finally:
        server.terminate()
        server.wait()
    print("\n%s: %.2f MB, %d parts each placed twice, %s poster, %d rounds alternated, load average %.1f"
          % (os.path.basename(model), os.path.getsize(model) / 1e6, args.parts, args.size, args.rounds,
             os.getloadavg()[0]))
    print("%-10s %10s %12s %16s" % ("", "median s", "median CPU s", "median peak MiB"))
    medians = {}
    for name, values in runs.items():
        medians[name] = [statistics.median(v[k] for v in values) for k in range(3)]
        print("%-10s %10.2f %12.2f %16.0f" % (name, medians[name][0], medians[name][1], medians[name][2]))
    theirs = medians["DRAWEXE"]
    print("time ratio kovcapture / DRAWEXE: %.2f (goal: at most 0.5); memory ratio %.2f"
          % (medians["kovcapture"][0] / theirs[0], medians["kovcapture"][2] / theirs[2]))
    print("like with like (one sample, no edge lines, as DRAWEXE draws): time ratio %.2f; memory ratio %.2f"
          % (medians["kov plain"][0] / theirs[0], medians["kov plain"][2] / theirs[2]))
    if not args.keep:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
