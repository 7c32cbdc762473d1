"""The view both VTK benchmarks draw, so that they compare like with like: the model in
kovcapture's grey for uncoloured models on white, seen from the iso corner with z up, in an
offscreen window of the benchmark's size."""
import os
import shutil
import subprocess
import sys


def run_with_display(kovcapture):
    """VTK's Debian build draws through GLX: without a display the script runs itself again
    under xvfb-run, and exits with it. Also refuses a --kovcapture that cannot run."""
    if not os.environ.get("DISPLAY") and not os.environ.get("KOV_UNDER_XVFB"):
        if not shutil.which("xvfb-run"):
            sys.exit("no display and no xvfb-run: install xvfb (scripts/install-deps.sh --bench)")
        env = dict(os.environ, KOV_UNDER_XVFB="1")
        sys.exit(subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable] + sys.argv, env=env))
    if not os.access(kovcapture, os.X_OK):
        sys.exit("--kovcapture: '%s' is not an executable (build the project first)" % kovcapture)


def offscreen_view(vtk, port, size, samples=None):
    """Renderer and rendered window of the model at `port`; `samples` sets the window's
    multisampling (None keeps VTK's default)."""
    mapper = vtk.vtkPolyDataMapper()
    mapper.SetInputConnection(port)
    actor = vtk.vtkActor()
    actor.SetMapper(mapper)
    actor.GetProperty().SetColor(0.7, 0.7, 0.75)
    renderer = vtk.vtkRenderer()
    renderer.AddActor(actor)
    renderer.SetBackground(1, 1, 1)
    camera = renderer.GetActiveCamera()
    camera.SetPosition(1, -1, 1)
    camera.SetFocalPoint(0, 0, 0)
    camera.SetViewUp(0, 0, 1)
    renderer.ResetCamera()
    window = vtk.vtkRenderWindow()
    window.SetOffScreenRendering(1)
    if samples is not None:
        window.SetMultiSamples(samples if samples > 1 else 0)
    window.SetSize(*size)
    window.AddRenderer(renderer)
    window.Render()
    return renderer, window
