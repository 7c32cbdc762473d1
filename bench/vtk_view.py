"""The view both VTK benchmarks draw, so that they compare like with like: the model in
kovcapture's grey for uncoloured models on white, seen from the iso corner with z up, in an
offscreen window of the benchmark's size."""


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
