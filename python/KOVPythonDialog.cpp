/*
 * Replays a list of user actions on a headless dialog and gathers its state after each step. The
 * name picks a command, the arguments build a session, and the actions are applied in turn to that
 * one session, so later states depend on earlier actions. Values cross between Python and the
 * session as JSON text, through Python's own json module, and the session's errors come out as
 * ValueError.
 */
#include "KOVPythonDialog.h"

#include "KOVDialogToolArgs.h"
#include "KOVDialogToolCommand.h"
#include "KOVDialogToolError.h"
#include "KOVDialogToolSession.h"
#include "KOVPythonErrors.h"

#include <string>

namespace py = pybind11;

namespace {

std::string DialogNames() {
    std::string names;
    for (const KOVDialogToolCommand* command : KOVDialogToolCommand::All())
        names += (names.empty() ? "" : ", ") + command->name;
    return names;
}

// A script line from an action: a dict in JSON, or a line of kovdialog's script as it is.
std::string ActionLine(const py::handle& action, const py::object& dumps) {
    // A text goes through without a check here; any other object must be something json.dumps
    // takes, else its TypeError reaches the caller.
    if (py::isinstance<py::str>(action))
        return py::str(action);
    return py::str(dumps(action));
}

py::list RunDialog(const std::string& name, const py::dict& args, const py::iterable& actions) {
    const KOVDialogToolCommand* command = KOVDialogToolCommand::Find(name);
    if (!command)
        throw py::value_error("unknown dialog \"" + name + "\" (" + DialogNames() + ")");
    const py::module_ json = py::module_::import("json");
    const py::object dumps = json.attr("dumps");
    const py::object loads = json.attr("loads");
    py::list states;
    try {
        const KOVDialogToolArgs parsed(py::str(dumps(args)));
        KOVDialogToolSession session(*command, parsed);
        // The state is dumped and parsed again into plain Python objects, so an entry keeps its
        // moment when later actions change the session.
        states.append(loads(session.State().dump()));
        int number = 0;
        for (const py::handle action : actions) {
            // Actions are numbered from 1, and two actions give three states, the first being the
            // one from construction.
            session.Apply(ActionLine(action, dumps), ++number);
            states.append(loads(session.State().dump()));
            if (session.TakeDefaultsRefusal())
                PyErr_WarnEx(PyExc_UserWarning, "the defaults could not be saved", 1);
        }
    } catch (const KOVDialogToolError& e) {
        throw py::value_error(e.what());
    } catch (const nlohmann::json::exception& e) {
        throw py::value_error(std::string("bad input: ") + e.what());
    }
    return states;
}

} // namespace

void KOVDeclarePythonDialog(py::module_& module) {
    module.def("run_dialog", &RunDialog, py::arg("name"), py::arg("args"), py::arg("actions") = py::list(),
               R"(Builds a capture size dialog headless and replays a user session on it.

name is "size", "selection" or "tabarea"; args the constructor's inputs as kovdialog's --args
(e.g. {"iXPixel": 1000, "iYPixel": 500, "iDpi": 100, "iMaxPixel": 4000}); actions the session,
each a dict (or a JSON line) of kovdialog's script: {"type": "XpixelEdt", "text": "300"},
{"drag": ...}, {"select": ...}, {"check": ...}, {"press": "OK"}. Returns the dialog's state
after construction and after each action, as kovdialog prints them: {"step", "controls",
"outputs", "destroyed"}. A bad input or action raises ValueError with kovdialog's message.)");
}
