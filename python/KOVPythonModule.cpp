// kovvistiling: the capture of a model's picture at any size, tile by tile, from Python, and
// the capture size dialogs answered headless.

#include "KOVPythonDialog.h"
#include "KOVPythonErrors.h"
#include "KOVPythonPicture.h"
#include "KOVPythonScene.h"
#include "KOVVisTilingVersion.h"

#include <pybind11/pybind11.h>

namespace py = pybind11;

PYBIND11_MODULE(kovvistiling, module) {
    module.doc() = R"(Captures a 3D model's picture at any size, tile by tile.

    scene = kovvistiling.open("part.stl", view="front")
    picture = scene.capture(size=(3000, 2400), background="none")
    pixels = numpy.asarray(picture)           # no copy
    scene.write("poster.tif", size=(30000, 20000), progress=lambda phase, f: print(phase, f))

Options are kovcapture's, as keywords (see Scene).)";
    module.attr("__version__") = KOVVisTilingVersion();
    KOVDeclarePythonErrors(module);
    // Picture is declared before Scene because pybind11 writes a method's signature when it is
    // defined: capture() would otherwise show the C++ name of its return type.
    KOVDeclarePythonPicture(module);
    KOVDeclarePythonScene(module);
    KOVDeclarePythonDialog(module);
    module.def(
        "open",
        [](const py::object& model, const py::object& progress, const py::kwargs& options) {
            // KOVPythonScene cannot be copied, so it is returned by pointer and the Python object
            // takes ownership. `progress` is a named argument, which keeps it out of `options`,
            // where it would be turned into a command-line word.
            return std::make_unique<KOVPythonScene>(model, options, progress);
        },
        py::arg("model") = py::none(), py::kw_only(), py::arg("progress") = py::none(),
        "Reads a model into a Scene (None: the built-in demo part); the same as Scene(...).");
}
