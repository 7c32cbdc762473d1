#!/usr/bin/env python3
"""kovcapture --batch against separate runs, on the 1,000,000-triangle knot of whole_job.py.

    bench/batch.py --kovcapture build/bin/kovcapture [--rounds 3] [--size 2000x1600] [--keep DIR]

Five pictures of the knot (five views, PNG): once as one `--batch` of five lines, which reads
the STL once, and once as five runs of their own, which read it five times. The two are
alternated for --rounds rounds (the machine is noisy); the table gives the median wall time of
each, the median read time (read_seconds of the separate runs) and whether the batch is faster
by at least four read times, as it should be: it saves four reads, and the viewer set up per
picture is the same. The pictures of the two ways are compared: they must be equal.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from whole_job import knot_stl  # noqa: E402

VIEWS = ["iso", "front", "top", "right", "back"]


def run(args):
    start = time.perf_counter()
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("%s failed (%d): %s" % (" ".join(args[:3]), done.returncode, done.stderr.strip()[-800:]))
    return seconds, done.stdout


def common(binary, model):
    # No feature edges, as in whole_job.py: the same mesh and window as its knot.
    return [binary, "--model", model, "--window", "1000x800", "--edges", "off"]


def batch_round(binary, model, size, folder):
    lines = os.path.join(folder, "five.jsonl")
    with open(lines, "w") as out:
        for view in VIEWS:
            out.write(json.dumps({"output": os.path.join(folder, "batch-%s.png" % view), "view": view,
                                  "size": size}) + "\n")
    seconds, out = run(common(binary, model) + ["--batch", lines])
    summary = json.loads(out.strip().splitlines()[-1])
    if summary["written"] != len(VIEWS):
        sys.exit("the batch wrote %s of %d pictures: %s" % (summary["written"], len(VIEWS), out))
    return seconds, summary["read_seconds"]


def separate_round(binary, model, size, folder):
    total, reads = 0.0, []
    for view in VIEWS:
        seconds, out = run(common(binary, model) + ["--view", view, "--size", size, "--json", "-o",
                                                    os.path.join(folder, "alone-%s.png" % view)])
        total += seconds
        reads.append(json.loads(out.strip().splitlines()[-1])["read_seconds"])
    return total, reads


def same_pictures(folder):
    """The pixels of the two ways compared (the files differ in their creation time)."""
    from PIL import Image, ImageChops
    for view in VIEWS:
        a = Image.open(os.path.join(folder, "batch-%s.png" % view)).convert("RGBA")
        b = Image.open(os.path.join(folder, "alone-%s.png" % view)).convert("RGBA")
        if a.size != b.size or ImageChops.difference(a, b).getbbox() is not None:
            return False
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kovcapture", required=True)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--size", default="2000x1600")
    parser.add_argument("--keep", help="keep the knot and the pictures in this folder")
    args = parser.parse_args()
    folder = args.keep or tempfile.mkdtemp(prefix="kov-batch-bench-")
    os.makedirs(folder, exist_ok=True)
    model = os.path.join(folder, "knot.stl")
    if not os.path.exists(model):
        triangles = knot_stl(model, 1000000)
        print("knot: %d triangles, %.1f MiB" % (triangles, os.path.getsize(model) / 2**20))
    batch, separate, reads, batch_reads = [], [], [], []
    try:
        for r in range(args.rounds):
            # Alternated, the batch first in one round and last in the next.
            order = [batch_round, separate_round] if r % 2 == 0 else [separate_round, batch_round]
            for step in order:
                seconds, read = step(args.kovcapture, model, args.size, folder)
                if step is batch_round:
                    batch.append(seconds)
                    batch_reads.append(read)
                else:
                    separate.append(seconds)
                    reads.extend(read)
        equal = same_pictures(folder)
    finally:
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)
    b, s, read = statistics.median(batch), statistics.median(separate), statistics.median(reads)
    print("5 pictures of %s from the 1M-triangle knot, %d rounds alternated, medians:" % (args.size, args.rounds))
    print("  --batch of 5 lines    %7.2f s  (read_seconds %.2f, once)" % (b, statistics.median(batch_reads)))
    print("  5 separate runs       %7.2f s  (read_seconds %.2f each)" % (s, read))
    print("  saved                 %7.2f s  = %.1f read times (at least 4 wanted)" % (s - b, (s - b) / read))
    print("  pictures equal        %s" % ("yes" if equal else "NO"))
    ok = s - b >= 4 * read and equal
    print("  verdict               %s" % ("pass" if ok else "FAIL"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
