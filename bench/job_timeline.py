#!/usr/bin/python3
"""The time line of one kovcapture process: the knot STL to a 12000 x 9600 RGB PNG.

Runs kovcapture under strace, which stops it only at the few system calls that mark a phase
(--seccomp-bpf: the model's and the driver's opening, the file's rename into place, the exit),
and lays them beside the process's own --json figures (read, grab and write seconds) and the
wall time its parent sees. Phases, each from the end of the one before:

  start      exec to the model's opening: loading the libraries (the dynamic loader's
             relocations), the options, the checks before reading
  read       the model read and checked (read_seconds)
  set-up     the viewer, the framing, the GL device and its shaders, until the grab starts
  grab       the scene's upload and every tile, strips encoded as tile rows complete
             (grab_seconds)
  tail       the strips after the last tile and the file's end (write_seconds)
  teardown   the file in place to the process's last system call
  exit       the kernel's end of the process (its memory given back) until the parent sees it

strace's stops add a few milliseconds to "start" (a few hundred library openings), nothing
measurable elsewhere. Rounds are alternated with --baseline when given, medians printed.
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from whole_job import knot_stl  # noqa: E402

PHASES = ("start", "read", "set-up", "grab", "tail", "teardown", "exit")


def timeline(binary, model, work, pin):
    out = os.path.join(work, "timeline.png")
    trace = os.path.join(work, "strace.txt")
    args = (["taskset", "-c", pin] if pin else []) + [
        "strace", "-f", "--seccomp-bpf", "-ttt", "-o", trace,
        "-e", "trace=execve,openat,rename,renameat,renameat2,exit_group",
        binary, "--window", "1000x800", "--size", "12000x9600", "--samples", "4", "--edges", "off",
        "--format", "rgb", "--compression", "6", "--json", "-o", out, "--model", model]
    begun = time.time()
    done = subprocess.run(args, capture_output=True, text=True)
    ended = time.time()
    if done.returncode != 0:
        sys.exit("kovcapture failed (%d): %s" % (done.returncode, done.stderr.strip()[-800:]))
    report = json.loads(done.stdout.strip().splitlines()[-1])
    marks = {}
    pid = None
    with open(trace) as lines:
        for line in lines:
            fields = line.split(None, 2)
            if len(fields) < 3:
                continue
            tid, stamp, call = int(fields[0]), float(fields[1]), fields[2]
            if call.startswith("execve(") and "model" not in marks:
                marks["exec"] = stamp  # the last: a wrapper script may exec the program
                pid = tid
            elif call.startswith("openat(") and os.path.basename(model) in call:
                marks.setdefault("model", stamp)
            elif call.startswith("rename") and "timeline.png" in call:
                marks["renamed"] = stamp
            elif call.startswith("exit_group(") and tid == pid:
                marks["exit_group"] = stamp
    os.remove(out)
    missing = [m for m in ("exec", "model", "renamed", "exit_group") if m not in marks]
    if missing:
        sys.exit("the trace has no %s" % ", ".join(missing))
    grab_end = marks["renamed"] - report["write_seconds"]
    grab_start = grab_end - report["grab_seconds"]
    read_end = marks["model"] + report["read_seconds"]
    return {
        "start": marks["model"] - marks["exec"],
        "read": report["read_seconds"],
        "set-up": grab_start - read_end,
        "grab": report["grab_seconds"],
        "tail": report["write_seconds"],
        "teardown": marks["exit_group"] - marks["renamed"],
        "exit": ended - marks["exit_group"],
        "wall": ended - begun,
        "peak MiB": report["peak_rss_mib"],
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kovcapture", default=os.path.join(os.path.dirname(__file__), "..", "build", "bin",
                                                             "kovcapture"))
    parser.add_argument("--baseline", help="another kovcapture, run in turn with the first")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--cpus", help="taskset -c list for both, e.g. 0,1")
    parser.add_argument("--workdir", default=None)
    args = parser.parse_args()
    if not shutil.which("strace"):
        sys.exit("strace is needed (Debian: strace)")
    sides = [("kovcapture", os.path.abspath(args.kovcapture))]
    if args.baseline:
        sides.insert(0, ("baseline", os.path.abspath(args.baseline)))
    with tempfile.TemporaryDirectory(prefix="job-timeline-", dir=args.workdir) as work:
        model = os.path.join(work, "knot.stl")
        knot_stl(model, 1000000)
        rows = {name: [] for name, _ in sides}
        load = os.getloadavg()
        for _ in range(args.rounds):
            for name, binary in sides:
                rows[name].append(timeline(binary, model, work, args.cpus))
    print("knot STL (1M triangles) to a 12000x9600 RGB PNG, 4 samples, level 6%s; %d rounds, "
          "load %.1f at the start, %.1f at the end; medians, seconds" %
          (", taskset -c " + args.cpus if args.cpus else "", args.rounds, load[0], os.getloadavg()[0]))
    columns = PHASES + ("wall", "peak MiB")
    print("%-12s" % "" + "".join("%10s" % c for c in columns))
    for name, _ in sides:
        print("%-12s" % name + "".join("%10.3f" % statistics.median(r[c] for r in rows[name]) for c in columns))


if __name__ == "__main__":
    main()
