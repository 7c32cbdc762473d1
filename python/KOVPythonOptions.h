#pragma once

#include "KOVCaptureOptions.h"

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

// The module's keyword options are kovcapture's command-line options under Python names: the
// keyword is the long option without its dashes, '-' written '_' (no_uniform_background=True is
// --no-uniform-background), and its value the option's text, or a number, a tuple or a dict
// that stands for it (size=(3000, 2400) is --size 3000x2400, background=(1, 1, 1) is
// --background 1,1,1, camera={"eye": (0, 0, 5), ...} is --camera eye=0,0,5:...). A flag is
// given by True and left out by False; None leaves an option out.

// The command-line words of `options`, in their order. Throws ValueError for a keyword that
// the module takes otherwise (output, batch, ...) or a value of no option's form.
std::vector<std::string> KOVPythonOptionWords(const pybind11::dict& options);

// A path given as str or os.PathLike.
std::string KOVPythonPathText(const pybind11::handle& path);

// The options of `words` checked as kovcapture checks its command line, with `output` as -o
// (an array is checked as a PNG, which keeps every format and alpha). Throws ValueError with
// kovcapture's message, which names the option and the offending value.
KOVCaptureOptions KOVPythonParseOptions(const std::vector<std::string>& words, const std::string& output);
