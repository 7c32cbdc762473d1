#pragma once

#include <stdexcept>
#include <string>

namespace pybind11 {
class module_;
}

// kovvistiling.Error: a job that gave no picture, a model that could not be read, a dialog
// session refused; the message is the tools' own.
class KOVPythonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// kovvistiling.Cancelled (an Error): the progress callback stopped the job; nothing was written.
class KOVPythonCancelled : public KOVPythonError {
public:
    using KOVPythonError::KOVPythonError;
};

// Declares both exceptions in the module and translates the C++ ones into them.
void KOVDeclarePythonErrors(pybind11::module_& module);
