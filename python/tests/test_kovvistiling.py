"""The Python module as a notebook uses it: a mesh opened, captured to an array and to a TIFF,
pixels equal to kovcapture's; a cancelled capture; the dialogs answered as kovdialog does."""

import gc
import json
import os
import subprocess
import threading

import numpy as np
import pytest
from PIL import Image

import kovvistiling

# A tiled capture (3 x 3 tiles of a 160 x 128 window) small enough for every run of the suite.
OPTIONS = dict(window=(160, 128), size=(480, 384), view="front", samples=1)
OPTION_WORDS = ["--window", "160x128", "--size", "480x384", "--view", "front", "--samples", "1"]


def run_kovcapture(kovcapture, model, out, *words):
    subprocess.run([kovcapture, "--model", model, *OPTION_WORDS, *words, "-o", str(out)], check=True,
                   stdout=subprocess.DEVNULL)
    return np.asarray(Image.open(out))


def test_notebook_capture_equals_kovcapture(torus, kovcapture, tmp_path):
    scene = kovvistiling.open(torus, **OPTIONS)
    picture = scene.capture(background="none")
    pixels = np.asarray(picture)
    assert (picture.width, picture.height, picture.format) == (480, 384, "rgba")
    assert pixels.shape == (384, 480, 4) and pixels.dtype == np.uint8
    # The torus is drawn, and the background left transparent around it.
    assert pixels[0, 0, 3] == 0 and (pixels[..., 3] == 255).sum() > 480 * 384 // 10

    expected = run_kovcapture(kovcapture, torus, tmp_path / "tool.png", "--background", "none")
    np.testing.assert_array_equal(pixels, expected)

    report = scene.write(tmp_path / "module.tif")
    assert (report["width"], report["height"], report["output"]) == (480, 384, str(tmp_path / "module.tif"))
    # The process's peak memory, as kovcapture reports it: at least the picture and the scene.
    assert report["peak_rss_mib"] > 1
    tool_tiff = run_kovcapture(kovcapture, torus, tmp_path / "tool.tif")
    np.testing.assert_array_equal(np.asarray(Image.open(tmp_path / "module.tif")), tool_tiff)


@pytest.mark.parametrize(
    "options, words, shape",
    [
        (dict(format="grey", background=(0.2, 0.4, 0.6)), ["--format", "grey", "--background", "0.2,0.4,0.6"],
         (384, 480)),
        (dict(format="rgb", camera={"eye": (0, -9, 3), "target": (0, 0, 0), "up": (0, 0, 1)}, layout="2x2"),
         ["--format", "rgb", "--camera", "eye=0,-9,3:target=0,0,0:up=0,0,1", "--layout", "2x2"], (384, 480, 3)),
    ],
)
def test_picture_options_equal_kovcapture(torus, kovcapture, tmp_path, options, words, shape):
    pixels = np.asarray(kovvistiling.open(torus, **OPTIONS).capture(**options))
    assert pixels.shape == shape
    np.testing.assert_array_equal(pixels, run_kovcapture(kovcapture, torus, tmp_path / "tool.png", *words))


def test_array_views_the_picture_and_keeps_it_alive(torus):
    picture = kovvistiling.Scene(torus, **OPTIONS).capture()
    first, second = np.asarray(picture), np.asarray(picture)
    assert np.shares_memory(first, second)  # no copy: both view the picture's own pixels
    kept = first.copy()
    del picture, second
    gc.collect()
    np.testing.assert_array_equal(first, kept)


def test_capture_on_another_thread_is_refused_with_the_reason(torus):
    scene = kovvistiling.open(torus, **OPTIONS)
    scene.capture()  # this thread draws (and did already, in the tests before)
    raised = []

    def capture():
        try:
            scene.capture()
        except kovvistiling.Error as error:
            raised.append(str(error))

    thread = threading.Thread(target=capture)
    thread.start()
    thread.join()
    assert raised and "on one thread" in raised[0]
    assert scene.capture().width == 480  # and this one still does


def test_written_file_and_report_name_the_camera_as_kovcapture_does(torus, kovcapture, tmp_path):
    # A turned view has no preset's name: the report and the file give its camera in --camera's
    # words, and those words draw the very same picture.
    scene = kovvistiling.open(torus, **OPTIONS)
    report = scene.write(tmp_path / "turned.png", orbit=(30, 20))
    tool = subprocess.run([kovcapture, "--model", torus, *OPTION_WORDS, "--orbit", "30,20", "--json", "-o",
                           str(tmp_path / "tool.png")], check=True, capture_output=True, text=True)
    assert report.get("camera") == json.loads(tool.stdout)["camera"]
    with Image.open(tmp_path / "turned.png") as written:
        assert written.text.get("View") == report["camera"]
        pixels = np.asarray(written)
    again = np.asarray(scene.capture(camera=report["camera"]))
    difference = np.abs(again.astype(int) - pixels.astype(int))
    if difference.max() > 0:
        Image.fromarray(np.minimum(difference * 8, 255).astype(np.uint8)).save(tmp_path / "camera-diff.png")
    np.testing.assert_array_equal(again, pixels)


def test_repr_png_and_save(torus, tmp_path):
    picture = kovvistiling.open(torus, **OPTIONS).capture(dpi=(300, 150))
    png = picture._repr_png_()
    assert png.startswith(b"\x89PNG\r\n\x1a\n")
    (tmp_path / "repr.png").write_bytes(png)
    np.testing.assert_array_equal(np.asarray(Image.open(tmp_path / "repr.png")), np.asarray(picture))
    picture.save(tmp_path / "saved.tif")
    with Image.open(tmp_path / "saved.tif") as saved:
        assert saved.info["dpi"] == pytest.approx((300, 150), abs=0.01)


def test_cancel_at_ten_percent_raises_and_leaves_no_file(torus, tmp_path):
    scene = kovvistiling.open(torus, **OPTIONS)
    seen = []

    def progress(phase, fraction):
        seen.append((phase, fraction))
        return not (phase == "capturing" and fraction >= 0.1)

    target = tmp_path / "poster.tif"
    with pytest.raises(kovvistiling.Cancelled, match="stopped"):
        scene.write(target, progress=progress)
    assert ("capturing", 0.0) in seen and max(f for p, f in seen if p == "capturing") < 0.5
    assert os.listdir(tmp_path) == []
    # A callback's own exception stops the capture and reaches the caller as it is.
    def failing(phase, fraction):
        if fraction > 0.2:
            raise KeyError("from the callback")

    with pytest.raises(KeyError, match="from the callback"):
        scene.capture(progress=failing)
    with pytest.raises(kovvistiling.Cancelled):
        scene.capture(progress=lambda phase, fraction: False)


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda s: s.capture(size="12x"), ValueError, "--size: '12x'"),
        (lambda s: s.capture(format="rgb", background="none"), ValueError, "needs --format rgba"),
        (lambda s: s.capture(view="sideways"), ValueError, "--view"),
        (lambda s: s.capture(camera="eye=1,2"), ValueError, "--camera"),
        (lambda s: s.capture(no_such_option=1), ValueError, "no-such-option"),
        (lambda s: s.capture(output="x.png"), ValueError, "give the file as the path"),
        (lambda s: s.capture(edges=10), ValueError, "when the scene is opened"),
        (lambda s: s.set(samples=3), ValueError, "--samples"),
        (lambda s: s.write("/proc/no/such/dir/x.png"), kovvistiling.Error, "/proc/no"),
    ],
)
def test_errors_carry_the_tools_messages(call, error, message):
    scene = kovvistiling.open(window=(160, 128), size=(160, 128))
    with pytest.raises(error, match=message.replace("'", ".").replace("(", ".")):
        call(scene)
    assert scene.options == {"window": (160, 128), "size": (160, 128)}


def test_unreadable_model(tmp_path):
    bad = tmp_path / "bad.stl"
    bad.write_bytes(b"solid nothing\nthis is not an STL\n")
    with pytest.raises(kovvistiling.Error):
        kovvistiling.open(bad)
    with pytest.raises(kovvistiling.Error, match="missing.stl"):
        kovvistiling.open(tmp_path / "missing.stl")


SESSIONS = [
    ("size", {"iXPixel": 1000, "iYPixel": 500, "iDpi": 100, "iMaxPixel": 4000},
     [{"type": "XpixelEdt", "text": "3000"}, {"press": "OK"}]),
    ("selection", {"iXPixel": 800, "iYPixel": 600, "iDpi": 96, "iMaxPixel": 10000, "ioPercent": 100},
     [{"select": "DpiUnit", "line": 1}, {"press": "Cancel"}]),
    ("tabarea", {"iXPixel": 1200, "iYPixel": 900, "iDefaultDpi": 96, "ioXDpi": 300, "ioYDpi": 150,
                 "iMaxPixel": 20000}, [{"type": "XpixelEdt", "text": "2400"}, {"press": "OK"}]),
]


@pytest.mark.parametrize("name, args, actions", SESSIONS)
def test_dialog_answers_equal_kovdialog(kovdialog, tmp_path, monkeypatch, name, args, actions):
    # The tabarea dialog saves its defaults: each side starts from an empty store of its own.
    monkeypatch.setenv("XDG_CONFIG_HOME", str(tmp_path / "tool-config"))
    script = tmp_path / "session.jsonl"
    script.write_text("".join(json.dumps(a) + "\n" for a in actions))
    printed = subprocess.run([kovdialog, name, "--args", json.dumps(args), "--script", str(script)],
                             check=True, capture_output=True, text=True).stdout
    expected = [json.loads(line) for line in printed.splitlines()]
    monkeypatch.setenv("XDG_CONFIG_HOME", str(tmp_path / "module-config"))
    states = kovvistiling.run_dialog(name, args, actions)
    assert states == expected
    assert states[-1]["destroyed"] is True


def test_dialog_errors():
    with pytest.raises(ValueError, match="unknown dialog"):
        kovvistiling.run_dialog("colour", {})
    with pytest.raises(ValueError, match="script line 1"):
        kovvistiling.run_dialog("size", SESSIONS[0][1], [{"press": "Nowhere"}])
