#include "KOVPythonErrors.h"

#include <pybind11/pybind11.h>

namespace py = pybind11;

void KOVDeclarePythonErrors(py::module_& module) {
    // The translators are tried last registered first: Cancelled before the Error it is.
    const py::exception<KOVPythonError> error =
        py::register_exception<KOVPythonError>(module, "Error", PyExc_RuntimeError);
    error.attr("__doc__") = "A capture, a model's reading or a dialog session failed; the message says why.";
    const py::exception<KOVPythonCancelled> cancelled =
        py::register_exception<KOVPythonCancelled>(module, "Cancelled", error.ptr());
    cancelled.attr("__doc__") = "The progress callback stopped the capture; no file was written.";
}
