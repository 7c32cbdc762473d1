/*
 * Turns Python keyword arguments into the command line that the capture's parser reads, so that
 * values are checked by one set of rules. KOVPythonOptionWords writes the words, rendering tuples,
 * lists and the camera's dict as option text; KOVPythonParseOptions adds the output and runs the
 * parser. The first step looks at reserved keywords and the form of values; whether an option
 * exists is left to the second.
 */
#include "KOVPythonOptions.h"

#include "KOVCaptureArgs.h"

#include <algorithm>

namespace py = pybind11;

namespace {

// What the module does through its own arguments, or does not do: a picture is one call.
constexpr const char* kTakenOtherwise[] = {"output",   "batch",      "help",     "version",
                                           "help_man", "completion", "json",     "list_parts",
                                           "tiles",    "tile_dir",   "reference"};

std::string OptionName(const std::string& keyword) {
    std::string name = "--" + keyword;
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

// The separator of a tuple's items: sizes read WxH, everything else is a comma list.
char SeparatorOf(const std::string& keyword) {
    return keyword == "size" || keyword == "window" || keyword == "dpi" ? 'x' : ',';
}

// Python's bool is a kind of int, so True would pass here as the text "True"; an option's flag has
// to be dealt with before this is called.
std::string ScalarText(const std::string& keyword, const py::handle& value) {
    if (py::isinstance<py::str>(value) || py::isinstance<py::int_>(value) ||
        py::isinstance<py::float_>(value))
        return py::str(value);
    throw py::value_error(keyword + ": " + std::string(py::repr(value)) + " is neither a text nor a number");
}

// Items must be scalars, so a tuple inside a tuple raises; (300, 150) with 'x' gives "300x150".
std::string ListText(const std::string& keyword, const py::handle& items, char separator) {
    std::string text;
    for (const py::handle item : items) {
        if (!text.empty())
            text += separator;
        text += ScalarText(keyword, item);
    }
    return text;
}

// A camera as a dict of --camera's keys: {"eye": (x, y, z), "target": (...), "zoom": 2}.
std::string CameraText(const py::dict& camera) {
    // {"eye": (0, 0, 5), "zoom": 2} becomes "eye=0,0,5:zoom=2".
    std::string text;
    for (const auto& [key, value] : camera) {
        if (!text.empty())
            text += ':';
        text += std::string(py::str(key)) + "=";
        text += py::isinstance<py::tuple>(value) || py::isinstance<py::list>(value)
                    ? ListText("camera", value, ',')
                    : ScalarText("camera", value);
    }
    return text;
}

} // namespace

std::vector<std::string> KOVPythonOptionWords(const py::dict& options) {
    std::vector<std::string> words;
    for (const auto& [key, value] : options) {
        const std::string keyword = py::str(key);
        // Tested before the value is looked at, so output=None is refused too.
        for (const char* taken : kTakenOtherwise)
            if (keyword == taken)
                throw py::value_error(keyword + ": not an option of this call (" +
                                      (keyword == "output" ? std::string("give the file as the path")
                                                           : std::string("kovcapture's own")) +
                                      ")");
        // Besides None, only False itself leaves an option out: 0 is a number and is passed on as
        // "0".
        if (value.is_none() || (py::isinstance<py::bool_>(value) && !value.cast<bool>()))
            continue;
        words.push_back(OptionName(keyword));
        if (py::isinstance<py::bool_>(value))
            continue;
        // A dict for any other option falls through to ScalarText, which refuses it.
        if (py::isinstance<py::dict>(value) && keyword == "camera")
            words.push_back(CameraText(value.cast<py::dict>()));
        else if (py::isinstance<py::tuple>(value) || py::isinstance<py::list>(value))
            words.push_back(ListText(keyword, value, SeparatorOf(keyword)));
        else
            words.push_back(ScalarText(keyword, value));
    }
    return words;
}

std::string KOVPythonPathText(const py::handle& path) {
    return py::str(py::module_::import("os").attr("fspath")(path));
}

KOVCaptureOptions KOVPythonParseOptions(const std::vector<std::string>& words, const std::string& output) {
    // The pointers lead into `words` and `output`, which must stay unchanged until the parser
    // returns; the first entry fills the program name's place.
    std::vector<const char*> argv{"kovvistiling"};
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    argv.push_back("--output");
    argv.push_back(output.c_str());
    KOVCaptureOptions options;
    std::string error;
    if (!KOVParseCaptureOptions(static_cast<int>(argv.size()), argv.data(), options, error))
        throw py::value_error(error);
    return options;
}
