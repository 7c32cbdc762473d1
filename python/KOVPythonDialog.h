#pragma once

#include <pybind11/pybind11.h>

// kovvistiling.run_dialog: one of the capture size dialogs built headless and driven by a user
// session, through kovdialog's own session code, so that the answers are kovdialog's.
void KOVDeclarePythonDialog(pybind11::module_& module);
