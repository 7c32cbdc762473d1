"""Captures a 3D model's picture at any size, tile by tile (type stub of the compiled module)."""

import os
from typing import Any, Callable, Iterable, Mapping, Optional, Sequence, Union

__version__: str

# progress(phase, fraction): phase is "reading", "meshing", "capturing" or "writing", fraction
# 0 to 1; returning False stops the job (kovvistiling.Cancelled is raised).
Progress = Callable[[str, float], Optional[bool]]
# A keyword option: kovcapture's option of that name, as text, number, tuple, dict (camera) or
# flag (True); None leaves it out.
OptionValue = Union[str, int, float, bool, Sequence[Union[int, float, str]], Mapping[str, Any], None]

class Error(RuntimeError):
    """A capture, a model's reading or a dialog session failed; the message says why."""

class Cancelled(Error):
    """The progress callback stopped the capture; no file was written."""

class Picture:
    """A captured picture in memory; numpy.asarray(picture) views it without a copy."""

    @property
    def width(self) -> int: ...
    @property
    def height(self) -> int: ...
    @property
    def channels(self) -> int:
        """Bytes per pixel: 1 (grey), 3 (rgb) or 4 (rgba)."""
    @property
    def format(self) -> str:
        """'grey', 'rgb' or 'rgba'."""
    def save(self, path: Union[str, os.PathLike[str]], *, compression: int = 6, quality: int = 90) -> None: ...
    def _repr_png_(self) -> bytes: ...
    def __buffer__(self, flags: int) -> memoryview: ...

class Scene:
    """A model read once, captured as often as asked, with kovcapture's options as keywords."""

    def __init__(
        self,
        model: Union[str, os.PathLike[str], None] = None,
        *,
        progress: Optional[Progress] = None,
        **options: OptionValue,
    ) -> None: ...
    @property
    def options(self) -> dict[str, OptionValue]: ...
    def set(self, **options: OptionValue) -> None: ...
    def set_view(self, view: str) -> None: ...
    def set_camera(self, camera: Union[str, Mapping[str, Any], None]) -> None: ...
    def set_layout(self, layout: str) -> None: ...
    def capture(self, *, progress: Optional[Progress] = None, **options: OptionValue) -> Picture: ...
    def write(
        self, path: Union[str, os.PathLike[str]], *, progress: Optional[Progress] = None, **options: OptionValue
    ) -> dict[str, Any]: ...

def open(
    model: Union[str, os.PathLike[str], None] = None,
    *,
    progress: Optional[Progress] = None,
    **options: OptionValue,
) -> Scene: ...
def run_dialog(
    name: str, args: Mapping[str, Any], actions: Iterable[Union[Mapping[str, Any], str]] = ...
) -> list[dict[str, Any]]: ...
