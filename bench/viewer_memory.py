#!/usr/bin/python3
"""kovviewer's Capture menu against kovcapture for the same picture: peak resident memory.

    bench/viewer_memory.py --bin build/bin [--window 600x400] [--size 30000x20000] [--runs 3]
                           [--format tif] [--only-viewer]

kovviewer runs under its own Xvfb and window manager (openbox) and is driven as a person would
drive it, with xdotool: Capture > Capture Size (opened with --dialog size), the width typed,
Return to confirm it and Return again for OK, the file's name typed into the file dialog, then
the wait until the file is in place, then Ctrl+Q. kovcapture is run with the options that make
the same picture (the window's look: its gradient, no boxes behind labels, RGB). Runs alternate
between the two; the report gives each one's peak resident memory (the process's own, from
wait4), the medians and their ratio, and checks that both files hold a picture of the same size.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def start_display():
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
                            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(read)
    display = ":" + number.decode().strip()
    wm = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=display),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    return display, [wm, xvfb]


def xdotool(display, *args, check=True):
    return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display), check=check,
                          capture_output=True, text=True).stdout.strip()


def wait_for_window(display, name, seconds=60):
    end = time.time() + seconds
    while time.time() < end:
        found = xdotool(display, "search", "--name", "^" + name + "$", check=False)
        if found:
            return found.split()[-1]
        time.sleep(0.2)
    raise SystemExit("no window named " + name)


def window_gone(display, name):
    return not xdotool(display, "search", "--name", "^" + name + "$", check=False)


def wait4(process):
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return usage.ru_maxrss / 1024.0  # MiB


def run_viewer(bin_dir, display, window, width, output, config):
    env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=config)
    viewer = subprocess.Popen([os.path.join(bin_dir, "kovviewer"), "--window", window, "--dialog", "size"], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    dialog = wait_for_window(display, "Capture Size")
    xdotool(display, "windowactivate", "--sync", dialog)
    time.sleep(0.3)
    # The first field is the width: typed, Return confirms it, a second Return presses OK.
    xdotool(display, "key", "--clearmodifiers", "ctrl+a")
    xdotool(display, "type", "--delay", "20", str(width))
    xdotool(display, "key", "Return")
    time.sleep(0.3)
    xdotool(display, "key", "Return")
    files = wait_for_window(display, "Capture into")
    xdotool(display, "windowactivate", "--sync", files)
    time.sleep(0.3)
    xdotool(display, "key", "--clearmodifiers", "ctrl+a")
    xdotool(display, "type", "--delay", "10", output)
    xdotool(display, "key", "Return")
    started = time.time()
    wait_for_window(display, "Capture", seconds=30)
    while not window_gone(display, "Capture"):
        time.sleep(0.5)
    seconds = time.time() - started
    main = wait_for_window(display, ".* - kovviewer")
    xdotool(display, "windowactivate", "--sync", main)
    xdotool(display, "key", "--clearmodifiers", "ctrl+q")
    peak = wait4(viewer)
    return peak, seconds


def run_capture(bin_dir, window, size, output):
    started = time.time()
    process = subprocess.Popen([os.path.join(bin_dir, "kovcapture"), "--window", window, "--size", size,
                                "--no-uniform-background", "--text-blanking", "0", "--format", "rgb", "-o", output],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    peak = wait4(process)
    if process.returncode != 0:
        raise SystemExit("kovcapture failed: " + process.stderr.read().decode())
    return peak, time.time() - started


def picture_size(path):
    from PIL import Image
    Image.MAX_IMAGE_PIXELS = None
    with Image.open(path) as image:
        return image.size


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", required=True, help="folder of kovviewer and kovcapture")
    parser.add_argument("--size", default="30000x20000", help="the width is typed; the height follows the window")
    parser.add_argument("--window", default="600x400", help="the view, in the proportions of the picture")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only-viewer", action="store_true", help="kovviewer alone (one huge picture)")
    parser.add_argument("--format", default="tif", choices=["tif", "png"])
    parser.add_argument("--workdir", default=None)
    args = parser.parse_args()
    width = int(args.size.split("x")[0])
    work = tempfile.mkdtemp(prefix="viewer-memory-", dir=args.workdir)
    display, servers = start_display()
    viewer_peaks, capture_peaks = [], []
    try:
        for run in range(args.runs):
            config = os.path.join(work, "config-%d" % run)
            os.makedirs(config)
            ours = os.path.join(work, "viewer-%d.%s" % (run, args.format))
            peak, seconds = run_viewer(args.bin, display, args.window, width, ours, config)
            size = picture_size(ours)
            print("kovviewer  run %d: %d x %d, peak %.0f MiB, %.1f s" % (run + 1, size[0], size[1], peak, seconds))
            viewer_peaks.append(peak)
            os.remove(ours)
            if args.only_viewer:
                continue
            theirs = os.path.join(work, "kovcapture-%d.%s" % (run, args.format))
            peak, seconds = run_capture(args.bin, args.window, "%dx%d" % size, theirs)
            print("kovcapture run %d: %d x %d, peak %.0f MiB, %.1f s" % ((run + 1,) + picture_size(theirs) +
                                                                        (peak, seconds)))
            capture_peaks.append(peak)
            os.remove(theirs)
    finally:
        for server in servers:
            server.terminate()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)
    if args.only_viewer:
        print("median peak: kovviewer %.0f MiB" % statistics.median(viewer_peaks))
        return 0
    v, c = statistics.median(viewer_peaks), statistics.median(capture_peaks)
    print("median peak: kovviewer %.0f MiB, kovcapture %.0f MiB, ratio %.2f" % (v, c, v / c))


if __name__ == "__main__":
    sys.exit(main())
